/*
 * Implements the folder chooser. One QFileSystemModel of folders feeds the tree, a second one of
 * files feeds the optional list, and the history combo holds the path that OK returns. Execute
 * navigates to the start folder, runs the dialog modally and then saves the settings. Tree moves
 * reach the combo, the free-space label and the file list through SelectionChanged, while typing
 * in the combo only re-checks OK. m_active keeps the model and selection handlers quiet outside
 * the modal run; m_selecting and m_userInput let SelectionChanged react only to the dialog's own
 * selections and the user's moves, and m_keepInView re-centres the chosen folder while background
 * reading shifts rows.
 */
#include "common/ui/ShellDirDialog.h"

#include "common/FileUtils.h"
#include "common/IniFileUtils.h"
#include "common/SystemErrors.h"
#include "common/Translation.h"
#include "common/ui/GuiUserMessages.h"
#include "common/ui/HistoryCombo.h"
#include "common/ui/ListDialogs.h"
#include "platform/FileSystem.h"
#include "platform/KnownFolders.h"
#include "platform/Environment.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace sl {
namespace {

// Appends one '/' unless one is already there, so "/" stays "/" and an empty string becomes "/".
QString WithDelimiter(const QString& folder) { return folder.endsWith(u'/') ? folder : folder + u'/'; }

// Strips every trailing '/' but keeps at least one character: "/home//" becomes "/home" and "//"
// becomes "/".
QString WithoutDelimiter(QString folder) {
  while (folder.size() > 1 && folder.endsWith(u'/')) folder.chop(1);
  return folder;
}

// Both the backslash form and the double-slash form count as a share path.
bool IsNetworkPath(const QString& folder) {
  return folder.startsWith(QStringLiteral("\\\\")) || folder.startsWith(QStringLiteral("//"));
}

// Wraps type and text into a request for the window message service; the request's other fields
// keep their defaults.
void Message(TMsgType type, const QString& text) {
  TMsgRequest request;
  request.type = type;
  request.text = text;
  WindowMessages().ShowMessage(request);
}

}  // namespace

QIcon TShellDirDialog::TIconProvider::icon(const QFileInfo& info) const {
  QIcon icon = QFileIconProvider::icon(info);
  if (!icon.isNull()) return icon;
  // Without an icon theme (a bare desktop) the style's glyphs keep the tree readable.
  return QApplication::style()->standardIcon(info.isDir() ? QStyle::SP_DirIcon : QStyle::SP_FileIcon);
}

TShellDirDialog::TShellDirDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("ShellDirDialog"));
  setWindowTitle(DialogsTr("Select directory"));
  setSizeGripEnabled(true);
  auto* layout = new QVBoxLayout(this);

  // Quick roots.
  auto* rootRow = new QHBoxLayout;
  // Button ids are the TRoot values, so the id from idClicked casts straight to TRoot and Root()
  // reads checkedId back the same way.
  m_roots = new QButtonGroup(this);
  m_roots->setExclusive(true);
  const struct {
    const char* caption;
    QStyle::StandardPixmap icon;
    const char* shortcut;
  } roots[] = {{DialogsN("Desktop"), QStyle::SP_DesktopIcon, "Ctrl+T"},
               {DialogsN("Documents"), QStyle::SP_DirHomeIcon, "Ctrl+D"},
               {DialogsN("Computer"), QStyle::SP_ComputerIcon, "Ctrl+C"},
               {DialogsN("Network"), QStyle::SP_DriveNetIcon, "Ctrl+W"}};
  for (int i = 0; i < 4; ++i) {
    auto* button = new QToolButton(this);
    button->setText(DialogsTr(roots[i].caption));
    button->setIcon(style()->standardIcon(roots[i].icon));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setCheckable(true);
    button->setAutoRaise(true);
    // The shortcut only appears in the tooltip; the keys themselves are bound by the actions at
    // the end of the constructor.
    button->setToolTip(DialogsTr(roots[i].caption) + QStringLiteral(" (") +
                       QKeySequence(QString::fromLatin1(roots[i].shortcut)).toString(QKeySequence::NativeText) + u')');
    m_roots->addButton(button, i);
    rootRow->addWidget(button);
  }
  rootRow->addStretch(1);
  // Computer is checked at start; NavigateTo in Execute then sets the root that fits the start
  // folder.
  m_roots->button(rtComputer)->setChecked(true);
  connect(m_roots, &QButtonGroup::idClicked, this, [this](int id) { SetRoot(static_cast<TRoot>(id)); });
  layout->addLayout(rootRow);

  // Tree and file list.
  m_dirModel = new QFileSystemModel(this);
  // Both models share one provider, so folders and files get the same fallback icons.
  m_dirModel->setIconProvider(&m_icons);
  // Execute replaces these filters on each run, adding hidden and system entries when asked.
  m_dirModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
  m_dirModel->setReadOnly(true);
  // The model stays rooted at "/" so index(path) resolves any absolute folder; SetRoot changes
  // only the view's root index.
  m_dirModel->setRootPath(QStringLiteral("/"));
  m_fileModel = new QFileSystemModel(this);
  m_fileModel->setIconProvider(&m_icons);
  // No root path yet: the file model is first pointed at a folder by ShowFiles or
  // SelectionChanged.
  m_fileModel->setFilter(QDir::Files | QDir::NoDotAndDotDot);
  m_fileModel->setReadOnly(true);

  m_splitter = new QSplitter(Qt::Horizontal, this);
  m_tree = new QTreeView(m_splitter);
  m_tree->setModel(m_dirModel);
  // Only the name column is shown in the tree; size, type and date stay in the model.
  for (int column = 1; column < m_dirModel->columnCount(); ++column) m_tree->hideColumn(column);
  m_tree->setHeaderHidden(true);
  m_tree->setMinimumWidth(200);
  m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
  // The viewport gets mouse events and the tree gets keys; eventFilter uses both to flag user
  // input and end the keep-in-view phase.
  m_tree->viewport()->installEventFilter(this);
  m_tree->installEventFilter(this);
  m_tree->setToolTip(DialogsTr("Directory"));
  m_files = new QTreeView(m_splitter);
  m_files->setModel(m_fileModel);
  m_files->setRootIsDecorated(false);
  m_files->setSortingEnabled(true);
  m_files->sortByColumn(0, Qt::AscendingOrder);
  m_files->setSelectionMode(QAbstractItemView::NoSelection);
  m_files->hideColumn(2);  // the type says little here
  m_splitter->addWidget(m_tree);
  m_splitter->addWidget(m_files);
  m_splitter->setChildrenCollapsible(false);
  // The list starts hidden; ShowFiles shows it and widens the dialog by m_fileWidth.
  m_files->hide();
  layout->addWidget(m_splitter, 1);
  // currentChanged also fires when the model moves rows itself; SelectionChanged filters those
  // out.
  connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { SelectionChanged(); });
  // The chosen folder is selected again once its parent has been read.
  connect(m_dirModel, &QFileSystemModel::directoryLoaded, this, [this](const QString& loaded) {
    // Runs each time a folder finishes loading, so a typed folder whose parent was not yet read
    // gets selected once it is. The combo's signals stay blocked while the selection moves.
    if (!m_active) return;
    const QString wanted = WithoutDelimiter(m_combo->Text());
    if (!wanted.isEmpty() && wanted != SelectedFolder() && QFileInfo(wanted).isDir()) {
      const QSignalBlocker block(m_combo);
      SelectInTree(wanted);
    } else if (m_keepInView && SelectedFolder().startsWith(loaded)) {
      m_tree->scrollTo(m_tree->currentIndex(), QAbstractItemView::PositionAtCenter);
    }
  });
  // Folders read and sorted in the background move rows; until the user takes over, the
  // chosen folder stays in view.
  connect(m_dirModel, &QAbstractItemModel::layoutChanged, this, [this] {
    if (m_active && m_keepInView) m_tree->scrollTo(m_tree->currentIndex(), QAbstractItemView::PositionAtCenter);
  });
  // Inserted rows shift the current row just as a relayout does, so the same re-centring applies.
  connect(m_dirModel, &QAbstractItemModel::rowsInserted, this, [this] {
    if (m_active && m_keepInView) m_tree->scrollTo(m_tree->currentIndex(), QAbstractItemView::PositionAtCenter);
  });
  connect(m_tree, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    // The menu runs modally; its Cancel entry has no slot and only closes it.
    QMenu menu(this);
    menu.addAction(DialogsTr("Create folder"), this, &TShellDirDialog::CreateFolderClick);
    menu.addAction(DialogsTr("Delete folder"), this, &TShellDirDialog::DeleteFolderClick);
    menu.addAction(DialogsTr("Update"), this, &TShellDirDialog::RefreshSelected);
    menu.addSeparator();
    menu.addAction(DialogsTr("Cancel"));
    menu.exec(m_tree->viewport()->mapToGlobal(at));
  });

  // Directory line.
  auto* dirRow = new QHBoxLayout;
  auto* dirLabel = new QLabel(DialogsTr("Directory:"), this);
  m_combo = new THistoryCombo(this);
  m_combo->SetMaxItems(kMaxHistory);
  m_combo->SetAutoUpdate(false);
  m_combo->setToolTip(DialogsTr("Directory"));
  m_combo->setMinimumContentsLength(30);
  dirLabel->setBuddy(m_combo);
  // Makes icon-only buttons parented to the dialog; the caller places them in the row.
  auto tool = [this](QStyle::StandardPixmap icon, const QString& hint) {
    auto* button = new QToolButton(this);
    button->setIcon(style()->standardIcon(icon));
    button->setToolTip(hint);
    return button;
  };
  m_default = tool(QStyle::SP_DirHomeIcon, DialogsTr("Go to default folder"));
  m_up = tool(QStyle::SP_FileDialogToParent, DialogsTr("One folder up"));
  m_new = tool(QStyle::SP_FileDialogNewFolder, DialogsTr("Create new folder"));
  dirRow->addWidget(dirLabel);
  dirRow->addWidget(m_combo, 1);
  dirRow->addWidget(m_default);
  dirRow->addWidget(m_up);
  dirRow->addWidget(m_new);
  layout->addLayout(dirRow);
  connect(m_default, &QToolButton::clicked, this, &TShellDirDialog::GoToDefaultFolder);
  connect(m_up, &QToolButton::clicked, this, &TShellDirDialog::OneFolderUp);
  connect(m_new, &QToolButton::clicked, this, &TShellDirDialog::CreateFolderClick);
  // Editing the text only re-checks OK; picking a history entry (activated) moves the tree as
  // well.
  connect(m_combo, &QComboBox::editTextChanged, this, &TShellDirDialog::DirectoryEdited);
  connect(m_combo, &QComboBox::activated, this, [this](int index) { NavigateTo(m_combo->itemText(index)); });

  // Bottom line.
  auto* bottom = new QHBoxLayout;
  m_showFiles = new QCheckBox(DialogsTr("Show files"), this);
  m_free = new QLabel(this);
  m_free->setObjectName(QStringLiteral("freeSpace"));
  m_ok = new QPushButton(DialogsTr("OK"), this);
  // Plain Return and Enter are taken by keyPressEvent, which calls Confirm rather than accepting
  // directly.
  m_ok->setDefault(true);
  auto* cancel = new QPushButton(DialogsTr("Cancel"), this);
  bottom->addWidget(m_showFiles);
  bottom->addSpacing(12);
  bottom->addWidget(m_free, 1);
  bottom->addWidget(m_ok);
  bottom->addWidget(cancel);
  layout->addLayout(bottom);
  connect(m_showFiles, &QCheckBox::toggled, this, &TShellDirDialog::ShowFiles);
  // Confirm leaves the dialog open when the text is not an existing folder.
  connect(m_ok, &QPushButton::clicked, this, &TShellDirDialog::Confirm);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  // Window-wide shortcuts, so they fire whichever child has the focus.
  const struct {
    const char* keys;
    std::function<void()> action;
  } keys[] = {{"Ctrl+C", [this] { SetRoot(rtComputer); }}, {"Ctrl+D", [this] { SetRoot(rtDocuments); }},
              {"Ctrl+H", [this] { GoToDefaultFolder(); }}, {"Ctrl+N", [this] { CreateFolderClick(); }},
              {"Ctrl+T", [this] { SetRoot(rtDesktop); }},  {"Ctrl+U", [this] { OneFolderUp(); }},
              {"Ctrl+W", [this] { SetRoot(rtNetwork); }},  {"F5", [this] { RefreshSelected(); }}};
  for (const auto& key : keys) {
    auto* action = new QAction(this);
    action->setShortcut(QKeySequence(QString::fromLatin1(key.keys)));
    action->setShortcutContext(Qt::WindowShortcut);
    connect(action, &QAction::triggered, this, key.action);
    addAction(action);
  }
  InstallHintKey(this);
  // LoadFromIni resizes again with stored values when it finds them.
  resize(m_dirWidth + 40, 460);
}

TShellDirDialog::~TShellDirDialog() = default;

// Desktop and Documents fall back to the profile folder when the known folder is empty; Computer
// and any other value give "/".
QString TShellDirDialog::RootPathOf(TRoot root) const {
  const platform::KnownFolders& known = platform::knownFolders();
  switch (root) {
    case rtDesktop: return known.Desktop().isEmpty() ? known.Profile() : known.Desktop();
    case rtDocuments: return known.Documents().isEmpty() ? known.Profile() : known.Documents();
    case rtNetwork: {
      // Network shares appear below the desktop's virtual file system mounts.
      const QString runtime = platform::RuntimeFolder();
      // An empty runtime folder is rejected first, so "/gvfs" at the file-system root is never
      // taken.
      const QString gvfs = runtime + QStringLiteral("/gvfs");
      if (!runtime.isEmpty() && QFileInfo(gvfs).isDir()) return gvfs;
      return QStringLiteral("/");
    }
    default: return QStringLiteral("/");
  }
}

// File and section are stored even when reading is skipped, so SaveToIni can create the section
// later. A Top of 0 counts as never saved and leaves centring to Execute. Widths and height are
// raised to their minimums: a stored DirWidth of 120 becomes 200, a Height of 250 becomes 300.
void TShellDirDialog::LoadFromIni(const QString& iniName, const QString& section) {
  m_iniName = iniName;
  m_section = section;
  if (iniName.isEmpty() || section.isEmpty() || !QFileInfo::exists(iniName)) return;
  try {
    const TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(iniName);
    m_combo->LoadFromIni(ini, section);
    const int top = ini.ReadInteger(section, QStringLiteral("Top"), 0);
    m_centreOnScreen = top == 0;
    const int left = ini.ReadInteger(section, QStringLiteral("Left"), 0);
    const int height = ini.ReadInteger(section, QStringLiteral("Height"), 460);
    m_dirWidth = qMax(200, ini.ReadInteger(section, QStringLiteral("DirWidth"), m_dirWidth));
    m_fileWidth = qMax(150, ini.ReadInteger(section, QStringLiteral("FileWidth"), m_fileWidth));
    const bool files = ini.ReadBool(section, QStringLiteral("Fileview"), false);
    resize(m_dirWidth + 40, qMax(300, height));
    if (!m_centreOnScreen) move(left, top);
    // Blocked so the ShowFiles slot does not run here; Execute applies the checkbox state by
    // calling ShowFiles.
    const QSignalBlocker block(m_showFiles);
    m_showFiles->setChecked(files);
  } catch (const ESlError&) {
    // Unreadable settings: start with the defaults.
  }
}

// Tree width is saved only when the tree is visible and wider than 0, file width only when the
// list is visible; otherwise the remembered widths are written.
void TShellDirDialog::SaveToIni() const {
  if (m_iniName.isEmpty() || m_section.isEmpty()) return;
  try {
    TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(m_iniName);
    m_combo->SaveToIni(ini, m_section, true);
    ini.WriteInteger(m_section, QStringLiteral("Top"), y());
    ini.WriteInteger(m_section, QStringLiteral("Left"), x());
    ini.WriteInteger(m_section, QStringLiteral("Height"), height());
    ini.WriteInteger(m_section, QStringLiteral("DirWidth"),
                     m_tree->width() > 0 && m_tree->isVisible() ? m_tree->width() : m_dirWidth);
    ini.WriteInteger(m_section, QStringLiteral("FileWidth"), m_files->isVisible() ? m_files->width() : m_fileWidth);
    ini.WriteBool(m_section, QStringLiteral("Fileview"), m_showFiles->isChecked());
    ini.UpdateFile();
  } catch (const ESlError&) {
    // Losing the dialog's history is no reason to bother the user.
  }
}

// Order matters: m_active stays false while NavigateTo, SetText and ShowFiles set things up, so
// the model and selection handlers ignore it, and turns true just before OK is checked and the
// modal loop starts.
bool TShellDirDialog::Execute(const QString& title, bool showHidden, QString& folder, const QString& defaultFolder,
                              bool zipAsFiles, bool showFilesOffered) {
  Q_UNUSED(zipAsFiles);  // archives are never opened as folders here
  setWindowTitle(title.isEmpty() ? DialogsTr("Select directory") : title);
  m_defaultFolder = defaultFolder;
  QDir::Filters dirs = QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives;
  QDir::Filters files = QDir::Files | QDir::NoDotAndDotDot;
  // Hidden and system entries are added to the folder and file filters together.
  if (showHidden) dirs |= QDir::Hidden | QDir::System, files |= QDir::Hidden | QDir::System;
  m_dirModel->setFilter(dirs);
  m_fileModel->setFilter(files);
  m_showFiles->setVisible(showFilesOffered);
  // A checkbox that is not offered is also unchecked, with its signal blocked, so the list stays
  // closed.
  if (!showFilesOffered) {
    const QSignalBlocker block(m_showFiles);
    m_showFiles->setChecked(false);
  }
  m_active = false;
  NavigateTo(folder);
  // The combo shows where NavigateTo settled: the Documents or current folder when the given one
  // does not exist, or empty when neither a folder nor a default was given.
  m_combo->SetText(m_navigated);
  // The list starts hidden, so a checked box opens it here and an unchecked one leaves it closed.
  ShowFiles(m_showFiles->isChecked());
  m_default->setVisible(!defaultFolder.isEmpty());
  m_default->setToolTip(DialogsTr("Default: ") + defaultFolder);
  // Centred only when LoadFromIni found no stored Top; otherwise the stored position holds.
  if (m_centreOnScreen) PlaceDialog(this, kScreenCentrePos);
  m_active = true;
  // With m_active set, this enables OK only if the combo text names an existing folder.
  DirectoryEdited(m_combo->Text());
  UpdateFreeSpace(m_combo->Text());
  const bool ok = exec() == QDialog::Accepted;
  m_active = false;
  SaveToIni();
  if (!ok) return false;
  // The result always ends in '/': a typed "/home/a" returns "/home/a/".
  folder = WithDelimiter(m_combo->Text());
  return true;
}

// Runs once the dialog is laid out: sets the splitter sizes and reselects the combo's folder. The
// zero timer re-centres after pending layout work, and the keep-in-view phase lasts two seconds
// unless a mouse press or wheel on the tree ends it sooner.
void TShellDirDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  m_splitter->setSizes({m_dirWidth, m_files->isVisible() ? m_fileWidth : 0});
  const QString text = m_combo->Text();
  if (!text.isEmpty() && QFileInfo(text).isDir()) SelectInTree(text);
  m_keepInView = true;
  QTimer::singleShot(0, this,
                     [this] { m_tree->scrollTo(m_tree->currentIndex(), QAbstractItemView::PositionAtCenter); });
  QTimer::singleShot(2000, this, [this] { m_keepInView = false; });
}

QStringList TShellDirDialog::History() const { return m_combo->History().Strings(); }

// checkedId is -1 when no button is checked; clamped to 0, that reads as rtDesktop.
TShellDirDialog::TRoot TShellDirDialog::Root() const { return static_cast<TRoot>(qMax(0, m_roots->checkedId())); }

QString TShellDirDialog::RootPath() const { return m_dirModel->filePath(m_tree->rootIndex()); }

QString TShellDirDialog::SelectedFolder() const {
  const QModelIndex current = m_tree->currentIndex();
  return current.isValid() ? m_dirModel->filePath(current) : QString();
}

QString TShellDirDialog::DirectoryText() const { return m_combo->Text(); }
QString TShellDirDialog::FreeSpaceText() const { return m_free->text(); }
bool TShellDirDialog::OkEnabled() const { return m_ok->isEnabled(); }
// isHidden rather than isVisible, so the answer holds before the dialog itself is shown.
bool TShellDirDialog::FilesShown() const { return !m_files->isHidden(); }

// Checks the matching button too, so keys and code keep the button row in step with the view.
void TShellDirDialog::SetRoot(TRoot root) {
  m_roots->button(root)->setChecked(true);
  const QString path = RootPathOf(root);
  m_tree->setRootIndex(m_dirModel->index(path));
}

// m_selecting marks this as the dialog's own move, so SelectionChanged acts on it without user
// input. A folder the model cannot index is ignored.
void TShellDirDialog::SelectInTree(const QString& folder) {
  const QModelIndex index = m_dirModel->index(WithoutDelimiter(folder));
  if (!index.isValid()) return;
  m_selecting = true;
  m_tree->setCurrentIndex(index);
  m_selecting = false;
  m_tree->expand(index);
  m_tree->scrollTo(index);
}

// An empty folder takes the default; with neither, the desktop root is shown with no selection and
// m_navigated left empty. A folder that is not a directory falls back to Documents, then the
// current folder: "/gone" ends up on Documents under the Computer root.
void TShellDirDialog::NavigateTo(const QString& folder) {
  QString target = folder.isEmpty() ? m_defaultFolder : folder;
  m_navigated.clear();
  if (target.isEmpty()) {
    SetRoot(rtDesktop);
    m_tree->setCurrentIndex(QModelIndex());
    return;
  }
  // Set before the share branch, so a share path is kept even when it is not mounted.
  m_navigated = WithoutDelimiter(target);
  if (IsNetworkPath(target)) {
    // A share path: the network root; the share itself is selected when mounted there.
    SetRoot(rtNetwork);
    if (QFileInfo(target).isDir()) SelectInTree(target);
    return;
  }
  if (!QFileInfo(target).isDir()) {
    target = platform::knownFolders().Documents();
    if (target.isEmpty() || !QFileInfo(target).isDir()) target = QDir::currentPath();
  }
  m_navigated = WithoutDelimiter(target);
  SetRoot(rtComputer);
  SelectInTree(target);
}

void TShellDirDialog::SelectionChanged() {
  // Only the user's moves and our own count: the model also moves the current row while
  // it reads folders in the background, whether or not the tree has the focus.
  if (!m_active || (!m_selecting && !m_userInput)) return;
  const QString folder = SelectedFolder();
  const bool isFolder = !folder.isEmpty() && QFileInfo(folder).isDir();
  // OK follows whether the selection is an existing folder; a cleared selection disables it and
  // stops here.
  m_ok->setEnabled(isFolder);
  if (folder.isEmpty()) return;
  QString shown = folder;
  // A folder shortcut: show where it leads.
  const QFileInfo link(folder + QStringLiteral("/target.lnk"));
  if (link.isSymLink()) shown = link.symLinkTarget();
  {
    // Blocked so DirectoryEdited does not run again; OK was already set above.
    const QSignalBlocker block(m_combo);
    m_combo->SetText(shown);
  }
  UpdateFreeSpace(folder);
  // The list is re-rooted only while shown; ShowFiles does it when the list opens.
  if (FilesShown()) m_files->setRootIndex(m_fileModel->setRootPath(folder));
}

// Ignored outside the modal run; Execute calls it once right after m_active turns true.
void TShellDirDialog::DirectoryEdited(const QString& text) {
  if (!m_active) return;
  m_ok->setEnabled(!text.isEmpty() && QFileInfo(text).isDir());
}

// Empty for an empty folder or a nonzero status from DiskFreeSpace, so the label clears rather
// than showing old numbers.
QString TShellDirDialog::FreeSpaceOf(const QString& folder) {
  std::int64_t available = 0, total = 0;
  if (folder.isEmpty() || platform::DiskFreeSpace(WithDelimiter(folder), available, total) != 0) return QString();
  return FormatSize(available) + DialogsTr(" free of ") + FormatSize(total);
}

void TShellDirDialog::UpdateFreeSpace(const QString& folder) { m_free->setText(FreeSpaceOf(folder)); }

// Unchanged state: an open list is just re-rooted at the selection. Opening stores the tree width
// (ignored at 50 px or less, as before first layout), widens the dialog by m_fileWidth and first
// moves the selection to a typed folder. Closing stores the list width and shrinks the dialog,
// never below m_dirWidth + 40.
void TShellDirDialog::ShowFiles(bool show) {
  if (show == FilesShown()) {
    if (show) m_files->setRootIndex(m_fileModel->setRootPath(SelectedFolder()));
    return;
  }
  if (show) {
    m_dirWidth = m_tree->width() > 50 ? m_tree->width() : m_dirWidth;
    m_files->show();
    resize(width() + m_fileWidth, height());
    m_splitter->setSizes({m_dirWidth, m_fileWidth});
    const QString typed = m_combo->Text();
    if (!typed.isEmpty() && QFileInfo(typed).isDir()) SelectInTree(typed);
    m_files->setRootIndex(m_fileModel->setRootPath(SelectedFolder()));
    FitFileColumns();
  } else {
    m_fileWidth = m_files->width() > 50 ? m_files->width() : m_fileWidth;
    m_files->hide();
    resize(qMax(m_dirWidth + 40, width() - m_fileWidth), height());
  }
}

void TShellDirDialog::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // Column widths follow the viewport, so the list fills its width after each resize.
  if (FilesShown()) FitFileColumns();
}

// Splits the viewport 50/20/30 between name, size and date; column 2 is hidden. A width of 400
// gives 200, 80 and 116.
void TShellDirDialog::FitFileColumns() {
  const int width = m_files->viewport()->width();
  if (width <= 0) return;
  m_files->setColumnWidth(0, width * 50 / 100);
  m_files->setColumnWidth(1, width * 20 / 100);
  m_files->setColumnWidth(3, width * 30 / 100 - 4);
}

// At a top node (no selection, a child of the view's root, or "/") the view only widens to
// Computer and keeps the selection. Under Documents the parent is selected in place while it still
// starts with the root path: root /home/u/Documents and selection .../a/b select .../a. Any other
// case switches to Computer first.
void TShellDirDialog::OneFolderUp() {
  const QModelIndex current = m_tree->currentIndex();
  const QString folder = SelectedFolder();
  if (!current.isValid() || current.parent() == m_tree->rootIndex() || folder == QStringLiteral("/")) {
    // At a top node: widen the view to the whole computer.
    SetRoot(rtComputer);
    if (!folder.isEmpty()) SelectInTree(folder);
    return;
  }
  const QString parent = QFileInfo(folder).absolutePath();
  if (Root() == rtDocuments && parent.startsWith(RootPath())) {
    SelectInTree(parent);
    return;
  }
  SetRoot(rtComputer);
  SelectInTree(parent);
}

// A missing default is reported and removed from the history. For "/" or a network view only the
// view's root moves to it, with no selection; any other folder switches to Computer and selects
// it.
void TShellDirDialog::GoToDefaultFolder() {
  if (m_defaultFolder.isEmpty()) return;
  if (!QFileInfo(m_defaultFolder).isDir()) {
    Message(mtError, DialogsTr("Directory not found:\n%1!").arg(m_defaultFolder));
    m_combo->DeleteItem(WithoutDelimiter(m_defaultFolder));
    return;
  }
  if (WithoutDelimiter(m_defaultFolder) == QStringLiteral("/") || Root() == rtNetwork) {
    m_tree->setRootIndex(m_dirModel->index(WithoutDelimiter(m_defaultFolder)));
    return;
  }
  SetRoot(rtComputer);
  SelectInTree(m_defaultFolder);
}

// The input box pops up under the new-folder button; cancelled or blank input does nothing, and
// the name is trimmed.
void TShellDirDialog::CreateFolderClick() {
  QString name;
  TInputStringDialog input(this);
  const QPoint at = m_new->mapToGlobal(QPoint(0, m_new->height()));
  if (!input.Execute(at, SelectedFolder(), DialogsTr("New subdirectory:"), name) || name.trimmed().isEmpty()) return;
  CreateSubfolder(name.trimmed());
}

// Created below the selection, or below the view's root when nothing is selected. mkpath makes any
// missing levels: base /home/u with name "x/y" creates /home/u/x/y.
bool TShellDirDialog::CreateSubfolder(const QString& name) {
  const QString base = SelectedFolder().isEmpty() ? RootPath() : SelectedFolder();
  const QString folder = QDir::cleanPath(WithDelimiter(base) + name);
  if (!QDir().mkpath(folder)) {
    Message(mtError, DialogsTr("Could not create directory:\n%1!").arg(folder));
    return false;
  }
  SetRoot(rtComputer);
  SelectInTree(folder);
  return true;
}

// Nothing happens with no selection or on "/". Choice 1, the recycle bin, is the default and a
// negative choice means cancelled. The selection moves to the parent before deleting, so the tree
// is not left on the removed folder.
void TShellDirDialog::DeleteFolderClick() {
  const QString folder = SelectedFolder();
  if (folder.isEmpty() || folder == QStringLiteral("/")) return;
  const int choice = WindowMessages().Choice(DialogsTr("Delete directory"), DialogsTr("Delete \"%1\"").arg(folder),
                                             {DialogsTr("Definitely"), DialogsTr("To recycle bin")}, 1);
  if (choice < 0) return;
  OneFolderUp();
  if (choice == 1) {
    const std::uint32_t error = platform::MoveToTrash(folder);
    if (error == 0)
      Message(mtInformation, DialogsTr("%1 moved to Recycle Bin!").arg(folder));
    else
      Message(mtError, DialogsTr("Error deleting directory:\n%1!").arg(folder) + u'\n' + SystemErrorText(error));
  } else {
    const platform::DeleteTreeResult result = platform::DeleteDirectoryTree(folder);
    if (result.failures == 0)
      Message(mtInformation, DialogsTr("%1 directories with %2 files deleted!").arg(result.folders).arg(result.files));
    else
      Message(mtError, DialogsTr("Error deleting directory:\n%1!").arg(folder));
  }
  RefreshSelected();
}

void TShellDirDialog::RefreshSelected() {
  // The model watches the folders; a fresh root path makes it read them again.
  const QString folder = SelectedFolder();
  m_dirModel->setRootPath(QString());
  m_dirModel->setRootPath(QStringLiteral("/"));
  if (!folder.isEmpty() && QFileInfo(folder).isDir()) SelectInTree(folder);
  SelectionChanged();
}

// Invalid text leaves the dialog open with no message; the path goes into the history without its
// trailing delimiter.
void TShellDirDialog::Confirm() {
  const QString text = m_combo->Text();
  if (text.isEmpty() || !QFileInfo(text).isDir()) return;
  m_combo->AddItem(WithoutDelimiter(text));
  accept();
}

// Never consumes events; it only sets flags. A key on the tree or a mouse click on its viewport
// marks user input for the current event-loop turn.
bool TShellDirDialog::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (watched == m_tree->viewport() && (type == QEvent::MouseButtonPress || type == QEvent::Wheel))
    m_keepInView = false;
  const bool userInput = (watched == m_tree && (type == QEvent::KeyPress || type == QEvent::ShortcutOverride)) ||
                         (watched == m_tree->viewport() &&
                          (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
                           type == QEvent::MouseButtonDblClick));
  if (userInput && !m_userInput) {
    // The event is delivered right after this filter; the flag ends with it.
    m_userInput = true;
    QTimer::singleShot(0, this, [this] { m_userInput = false; });
  }
  return QDialog::eventFilter(watched, event);
}

void TShellDirDialog::keyPressEvent(QKeyEvent* event) {
  // Plain Return or Enter goes through Confirm; with modifiers the key falls through to QDialog.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
    Confirm();
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace sl
