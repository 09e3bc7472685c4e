/*
 * Shows the main window: a device list, a lazily filled folder tree with a file list, the copy
 * settings, the log and the task buttons. ShowConfig copies the core's configuration into the
 * controls with m_loading set. The control handlers write each change back into the core's
 * configuration and then call ConfigControlChanged, which marks the task changed. The tree and the
 * session's folder selection are mirrored both ways, with m_treeSync keeping the two directions
 * apart. A copy run is synchronous and reports progress through a callback. One second after the
 * first show, TimerStep runs the core's timer task, and close is refused while any run is active.
 */
#include "devstow/ui/MainForm.h"

#include "common/FileUtils.h"
#include "common/Histories.h"
#include "common/IniFileUtils.h"
#include "common/InitProg.h"
#include "common/PlaceHolders.h"
#include "common/SlUtils.h"
#include "common/Translation.h"
#include "common/ui/IconButtons.h"
#include "common/ui/EventLoopIdle.h"
#include "common/ui/GuiUserMessages.h"
#include "common/ui/HistoryCombo.h"
#include "common/ui/NumberEdit.h"
#include "common/ui/PlaceHolderDialog.h"
#include "common/ui/ShellDirDialog.h"
#include "devstow/ui/FilterDialog.h"
#include "platform/Clock.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStyle>
#include <QTextBlock>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace devstow {
namespace {

QString Tr(const char* text) { return SL_TR("devstow", text); }

constexpr int kObjectRole = Qt::UserRole;  // object index of a node or file
constexpr int kPlaceholderNode = -2;       // the empty child that makes a node expandable

// The icon of a file by the image index of its content type.
QIcon ContentIcon(const QStyle* style, int imageIndex) {
  // A theme icon is used when available, with the style's standard icon as fallback.
  auto themed = [&](const char* name, QStyle::StandardPixmap fallback) {
    return QIcon::fromTheme(QString::fromLatin1(name), style->standardIcon(fallback));
  };
  switch (imageIndex) {
    case 8: return themed("image-x-generic", QStyle::SP_FileIcon);
    case 3: return themed("x-office-document", QStyle::SP_FileDialogDetailedView);
    case 7: return themed("x-office-address-book", QStyle::SP_FileDialogContentsView);
    case 9: return themed("audio-x-generic", QStyle::SP_DriveCDIcon);
    case 10: return themed("video-x-generic", QStyle::SP_DriveDVDIcon);
    case 11: return themed("video-display", QStyle::SP_DesktopIcon);
    case 12: return themed("audio-x-generic", QStyle::SP_FileDialogListView);
    case 17: return themed("application-rss+xml", QStyle::SP_DriveNetIcon);
    case 5: return themed("text-x-generic", QStyle::SP_FileDialogInfoView);
    case 13: return themed("mail-message", QStyle::SP_DialogOpenButton);
    case 14: return themed("application-x-executable", QStyle::SP_ComputerIcon);
    case 15: return themed("text-x-generic", QStyle::SP_FileIcon);
    case 16: return themed("x-office-calendar", QStyle::SP_FileDialogListView);
    case 4: return themed("mail-message", QStyle::SP_MessageBoxInformation);
    case 6: return themed("application-certificate", QStyle::SP_DialogApplyButton);
    // An image index without a case gets an empty icon.
    default: return QIcon();
  }
}

// The locale's short date with a four-digit year: a two-digit one would read back in
// another century.
QString DateFormat() {
  QString format = QLocale().dateFormat(QLocale::ShortFormat);
  // "dd.MM.yy" becomes "dd.MM.yyyy"; a format that already has "yyyy" is left as it is.
  if (!format.contains(QStringLiteral("yyyy"))) format.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
  return format;
}

}  // namespace

TMainForm::TMainForm(const TDevstowPaths& paths, const QStringList& arguments, sl::TDeviceBackendPtr backend,
                     sl::UserMessages* messages, QWidget* parent)
    : QMainWindow(parent) {
  setObjectName(QStringLiteral("MainForm"));
  // Without supplied messages the form creates and owns a GUI implementation; otherwise the
  // caller's object is used.
  if (!messages) {
    m_ownMessages = std::make_unique<sl::GuiUserMessages>(this);
    messages = m_ownMessages.get();
  }
  m_messages = messages;
  // The core is created before any widget, because every Build and Show step reads from it.
  m_core = std::make_unique<TDevstowCore>(*m_messages, paths, std::move(backend));
  m_core->ReadCommandLine(arguments);
  ReadSettings();

  BuildWindow();
  ConnectButtons();
  FollowLog();
  // Handlers are connected before ShowConfig; m_loading keeps them from writing back while
  // ShowConfig fills the controls.
  ConnectConfigControls();
  ShowConfig();
  setWindowTitle(m_core->Caption());
  // The stored position is used only when both coordinates are non-negative.
  if (m_windowLeft >= 0 && m_windowTop >= 0) move(m_windowLeft, m_windowTop);
  resize(1180, 780);
  // SetRunning(false) hides the progress widgets and sets the task buttons from the task state.
  SetRunning(false);
}

// The watcher's callbacks write to meProgress, so they are detached before the form's widgets go
// away.
TMainForm::~TMainForm() { m_core->Log().SetWatcher({}); }

// --- building ---------------------------------------------------------------------------

void TMainForm::BuildWindow() {
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(8, 8, 8, 8);
  auto* top = new QSplitter(Qt::Horizontal, central);
  top->addWidget(BuildDevicePanel());
  top->addWidget(BuildTreePanel());
  top->addWidget(BuildSettingsPanel());
  top->setStretchFactor(0, 0);
  // Only the tree panel takes extra width; the device and settings panels keep their size.
  top->setStretchFactor(1, 1);
  top->setStretchFactor(2, 0);
  top->setChildrenCollapsible(false);
  auto* vertical = new QSplitter(Qt::Vertical, central);
  vertical->addWidget(top);
  vertical->addWidget(BuildLogPanel());
  // Extra height is shared 3:1 between the panels and the log.
  vertical->setStretchFactor(0, 3);
  vertical->setStretchFactor(1, 1);
  vertical->setChildrenCollapsible(false);
  layout->addWidget(vertical, 1);

  // Buttons along the bottom.
  auto* buttons = new QHBoxLayout;
  bbStart =
      sl::IconButton(central, Tr("Start backup"), QStyle::SP_DialogApplyButton, Tr("Copy the selected directories"));
  bbOpenTask = sl::IconButton(central, Tr("Open task"), QStyle::SP_DialogOpenButton, Tr("Open backup task"));
  bbSaveTask = sl::IconButton(central, Tr("Save task"), QStyle::SP_DialogSaveButton, Tr("Save configuration as task"));
  bbSaveNewTask = sl::IconButton(central, Tr("Save as new"), QStyle::SP_FileDialogNewFolder, Tr("Save as new task"));
  bbReset = sl::IconButton(central, Tr("Defaults"), QStyle::SP_DialogResetButton, Tr("Reset to default configuration"));
  bbShortcut = sl::IconButton(central, Tr("Shortcut"), QStyle::SP_DesktopIcon, Tr("Create Desktop shortcut"));
  bbHelp = sl::IconButton(central, Tr("Help"), QStyle::SP_DialogHelpButton, Tr("Program help"));
  bbInfo = sl::IconButton(central, Tr("Info"), QStyle::SP_FileDialogInfoView, Tr("Version info"));
  bbQuit = sl::IconButton(central, Tr("Quit"), QStyle::SP_DialogCloseButton, Tr("Quit program and save settings"));
  for (QPushButton* button : {bbStart, bbOpenTask, bbSaveTask, bbSaveNewTask, bbReset, bbShortcut})
    buttons->addWidget(button);
  buttons->addStretch(1);
  for (QPushButton* button : {bbHelp, bbInfo, bbQuit}) buttons->addWidget(button);
  layout->addLayout(buttons);
  setCentralWidget(central);
}

void TMainForm::ConnectButtons() {
  connect(bbStart, &QPushButton::clicked, this, &TMainForm::StartCopyClick);
  connect(bbOpenTask, &QPushButton::clicked, this, [this] {
    const QString file = QFileDialog::getOpenFileName(
        this, Tr("Load backup configuration for portable device"), m_core->Paths().TaskFolder,
        Tr("Backup tasks") + QStringLiteral(" (*.%1);;").arg(kTaskExtension) + Tr("all") + QStringLiteral(" (*)"));
    if (!file.isEmpty()) OpenTaskFile(file);
  });
  connect(bbSaveTask, &QPushButton::clicked, this, &TMainForm::SaveTaskClick);
  connect(bbSaveNewTask, &QPushButton::clicked, this, [this] { SaveTaskAs(QString()); });
  connect(bbReset, &QPushButton::clicked, this, &TMainForm::ResetClick);
  connect(bbShortcut, &QPushButton::clicked, this, [this] { m_core->CreateDesktopShortcut(); });
  connect(bbHelp, &QPushButton::clicked, this, [this] { sl::ShowHelp(QStringLiteral("sl-device.html"), Messages()); });
  connect(bbInfo, &QPushButton::clicked, this, [this] {
    // The part of the title before " - " is joined to the about text with "|".
    Messages().InfoMsg(windowTitle().section(QStringLiteral(" - "), 0, 0) + u'|' +
                       sl::AboutText(QString(), QString(), 3));
  });
  connect(bbQuit, &QPushButton::clicked, this, &QWidget::close);
}

// The log follows the core's.
void TMainForm::FollowLog() {
  TDevstowLog::TWatcher watcher;
  watcher.Added = [this](const QString& line) { meProgress->appendPlainText(line); };
  watcher.LastReplaced = [this](const QString& line) {
    // With an empty log the replacement is appended, because there is no last line to overwrite.
    if (meProgress->document()->isEmpty()) return meProgress->appendPlainText(line);
    QTextCursor cursor(meProgress->document()->lastBlock());
    // The last block is selected from its start to its end, so inserting text overwrites that line
    // in place.
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(line);
  };
  watcher.Cleared = [this] { meProgress->clear(); };
  m_core->Log().SetWatcher(watcher);
}

void TMainForm::ReadSettings() {
  try {
    m_core->Settings().Read([this](const sl::TUnicodeIniFile& ini) {
      // The current values are passed as defaults, so missing keys keep them.
      m_windowTop = ini.ReadInteger(kSectConfig, kKeyTop, m_windowTop);
      m_windowLeft = ini.ReadInteger(kSectConfig, kKeyLeft, m_windowLeft);
    });
  } catch (const sl::ESlError& error) {
    // A read failure is reported; the window still opens with the default position.
    Messages().ErrorMsg(error.Message());
  }
}

void TMainForm::WriteSettings() {
  try {
    m_core->Settings().Write([this](sl::TUnicodeIniFile& ini) {
      ini.WriteInteger(kSectConfig, kKeyTop, y());
      ini.WriteInteger(kSectConfig, kKeyLeft, x());
    });
  } catch (const sl::ESlError& error) {
    Messages().ErrorMsg(error.Message());
  }
}

QWidget* TMainForm::BuildDevicePanel() {
  auto* panel = new QWidget(this);
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* devices = new QGroupBox(Tr("Portable devices"), panel);
  auto* list = new QVBoxLayout(devices);
  lbDevices = new QListWidget(devices);
  lbDevices->setSelectionMode(QAbstractItemView::SingleSelection);
  lbDevices->setMinimumWidth(220);
  lbDevices->setToolTip(Tr("Connected portable devices"));
  list->addWidget(lbDevices, 1);
  bbRefresh = new QToolButton(devices);
  bbRefresh->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
  bbRefresh->setText(Tr("Reload"));
  bbRefresh->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  bbRefresh->setToolTip(Tr("Reload device list"));
  list->addWidget(bbRefresh, 0, Qt::AlignRight);
  layout->addWidget(devices, 1);

  gbDevice = new QGroupBox(Tr("Device"), panel);
  auto* info = new QGridLayout(gbDevice);
  info->setVerticalSpacing(4);
  // SL_N marks the captions for translation; Tr translates them when the labels are built.
  const char* captions[] = {SL_N("devstow", "Manufacturer:"), SL_N("devstow", "Description:"),
                            SL_N("devstow", "Power:"), SL_N("devstow", "Type:"), SL_N("devstow", "Firmware:")};
  // The pointer table fills the five value labels in caption order.
  QLabel** values[] = {&laManu, &laDesc, &laPower, &laType, &laFirmware};
  for (int i = 0; i < 5; ++i) {
    auto* caption = new QLabel(Tr(captions[i]), gbDevice);
    *values[i] = new QLabel(gbDevice);
    (*values[i])->setTextInteractionFlags(Qt::TextSelectableByMouse);
    info->addWidget(caption, i, 0, Qt::AlignLeft | Qt::AlignTop);
    info->addWidget(*values[i], i, 1);
  }
  info->setColumnStretch(1, 1);
  layout->addWidget(gbDevice);

  connect(lbDevices, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { DeviceClick(lbDevices->row(item)); });
  connect(bbRefresh, &QToolButton::clicked, this, &TMainForm::RefreshDevices);
  return panel;
}

QWidget* TMainForm::BuildTreePanel() {
  auto* split = new QSplitter(Qt::Vertical, this);
  auto* treeBox = new QGroupBox(Tr("Directories"), split);
  auto* treeLayout = new QVBoxLayout(treeBox);
  tvObjects = new QTreeWidget(treeBox);
  tvObjects->setHeaderHidden(true);
  tvObjects->setRootIsDecorated(false);  // the device node stays open
  tvObjects->setSelectionMode(QAbstractItemView::ExtendedSelection);
  tvObjects->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tvObjects->setToolTip(Tr("Select the directories to be backed up"));
  tvObjects->setMinimumWidth(260);
  treeLayout->addWidget(tvObjects, 1);
  imgWarning = new QLabel(treeBox);
  imgWarning->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(16, 16));
  imgWarning->setToolTip(Tr("Errors occurred when reading the directory structure"));
  imgWarning->hide();
  treeLayout->addWidget(imgWarning);

  auto* fileBox = new QGroupBox(Tr("Files"), split);
  auto* fileLayout = new QVBoxLayout(fileBox);
  lvFiles = new QTreeWidget(fileBox);
  lvFiles->setRootIsDecorated(false);
  lvFiles->setHeaderLabels({Tr("Filename"), Tr("Date"), Tr("Size")});
  lvFiles->setColumnWidth(fcName, 200);
  lvFiles->setColumnWidth(fcDate, 130);
  lvFiles->setColumnWidth(fcSize, 80);
  lvFiles->header()->setSectionsClickable(true);
  lvFiles->header()->setSortIndicatorShown(true);
  lvFiles->header()->setStretchLastSection(false);
  lvFiles->header()->setSectionResizeMode(fcName, QHeaderView::Stretch);
  lvFiles->header()->setSectionResizeMode(fcDate, QHeaderView::ResizeToContents);
  lvFiles->header()->setSectionResizeMode(fcSize, QHeaderView::ResizeToContents);
  lvFiles->setSelectionMode(QAbstractItemView::ExtendedSelection);
  fileLayout->addWidget(lvFiles);
  split->setStretchFactor(0, 3);
  split->setStretchFactor(1, 2);

  connect(tvObjects, &QTreeWidget::itemExpanded, this, &TMainForm::NodeExpanded);
  connect(tvObjects, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node) { ShowFiles(node); });
  connect(tvObjects, &QTreeWidget::itemSelectionChanged, this, &TMainForm::TreeSelectionChanged);
  connect(lvFiles->header(), &QHeaderView::sectionClicked, this, &TMainForm::FileColumnClick);
  tvObjects->installEventFilter(this);  // the space key shows the files
  return split;
}

QWidget* TMainForm::BuildSettingsPanel() {
  auto* panel = new QWidget(this);
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(BuildDestinationBox(panel));
  layout->addWidget(BuildOverwriteBox(panel));
  layout->addWidget(BuildOptionsBox(panel));
  layout->addWidget(BuildFilterBox(panel));
  layout->addWidget(BuildTimeSlotBox(panel));
  layout->addStretch(1);
  panel->setMinimumWidth(330);
  return panel;
}

QGroupBox* TMainForm::BuildDestinationBox(QWidget* parent) {
  auto* dest = new QGroupBox(Tr("Destination directory"), parent);
  auto* destLayout = new QGridLayout(dest);
  edDestDir = new sl::THistoryCombo(dest);
  edDestDir->SetMaxItems(kMaxHistory);
  edDestDir->SetAutoUpdate(false);
  edDestDir->setMinimumContentsLength(28);
  edDestDir->setToolTip(Tr("Destination directory (may contain placeholders)"));
  destLayout->addWidget(edDestDir, 0, 0, 1, 3);
  auto* selectDir = sl::IconButton(dest, Tr("Select"), QStyle::SP_DirOpenIcon, Tr("Select backup directory"));
  auto* placeholder =
      sl::IconButton(dest, Tr("Insert placeholder"), QStyle::SP_FileDialogInfoView, Tr("Insert placeholder"));
  destLayout->addWidget(selectDir, 1, 1);
  destLayout->addWidget(placeholder, 1, 2);
  destLayout->setColumnStretch(0, 1);
  connect(selectDir, &QPushButton::clicked, this, &TMainForm::SelectDirClick);
  connect(placeholder, &QPushButton::clicked, this, &TMainForm::InsertPlaceholderClick);
  return dest;
}

QGroupBox* TMainForm::BuildOverwriteBox(QWidget* parent) {
  auto* overwrite = new QGroupBox(Tr("Overwrite"), parent);
  auto* overwriteLayout = new QVBoxLayout(overwrite);
  const char* policies[] = {SL_N("devstow", "existing files when older"), SL_N("devstow", "all existing files"),
                            SL_N("devstow", "no existing files")};
  for (int i = 0; i < 3; ++i) {
    rgOverwrite[i] = new QRadioButton(Tr(policies[i]), overwrite);
    overwriteLayout->addWidget(rgOverwrite[i]);
  }
  return overwrite;
}

QGroupBox* TMainForm::BuildOptionsBox(QWidget* parent) {
  auto* options = new QGroupBox(Tr("Options"), parent);
  auto* optionLayout = new QGridLayout(options);
  cbArchive = new QCheckBox(Tr("Set archive bit"), options);
  cbComp = new QCheckBox(Tr("Compress files"), options);
  cbZipComp = new QCheckBox(Tr("as zip"), options);
  NoCompList = new QLineEdit(options);
  NoCompList->setToolTip(Tr("File types that are not compressed"));
  auto* noCompLabel = new QLabel(Tr("Not compressed:"), options);
  noCompLabel->setBuddy(NoCompList);
  optionLayout->addWidget(cbArchive, 0, 0, 1, 2);
  optionLayout->addWidget(cbComp, 1, 0);
  optionLayout->addWidget(cbZipComp, 1, 1);
  optionLayout->addWidget(noCompLabel, 2, 0, 1, 2);
  optionLayout->addWidget(NoCompList, 3, 0, 1, 2);
  optionLayout->setColumnStretch(1, 1);
  return options;
}

QGroupBox* TMainForm::BuildFilterBox(QWidget* parent) {
  auto* filter = new QGroupBox(Tr("Filter"), parent);
  auto* filterLayout = new QGridLayout(filter);
  edFilterMask = new QLineEdit(filter);
  edFilterMask->setReadOnly(true);
  bbFilter = sl::IconButton(filter, Tr("Settings"), QStyle::SP_FileDialogDetailedView, Tr("Edit filename filter"));
  laRegular = new QLabel(Tr("As regular expression"), filter);
  filterLayout->addWidget(edFilterMask, 0, 0);
  filterLayout->addWidget(bbFilter, 0, 1);
  filterLayout->addWidget(laRegular, 1, 0, 1, 2);
  filterLayout->setColumnStretch(0, 1);
  connect(bbFilter, &QPushButton::clicked, this, &TMainForm::FilterClick);
  return filter;
}

QGroupBox* TMainForm::BuildTimeSlotBox(QWidget* parent) {
  auto* slot = new QGroupBox(Tr("Time slot"), parent);
  auto* slotLayout = new QGridLayout(slot);
  cbTimeSlot = new QComboBox(slot);
  for (const char* mode : {SL_N("devstow", "All"), SL_N("devstow", "All since"), SL_N("devstow", "All before"),
                           SL_N("devstow", "Time period"), SL_N("devstow", "Today from"),
                           SL_N("devstow", "Not older than"), SL_N("devstow", "Older than")})
    cbTimeSlot->addItem(Tr(mode));
  laFrom = new QLabel(Tr("from:"), slot);
  laTo = new QLabel(Tr("to:"), slot);
  dtFrom = new QDateTimeEdit(slot);
  dtFrom->setCalendarPopup(true);
  dtTo = new QDateTimeEdit(slot);
  dtTo->setCalendarPopup(true);
  dtTo->setDisplayFormat(DateFormat());
  dtFrom->setDisplayFormat(DateFormat());
  tiFrom = new QTimeEdit(slot);
  tiFrom->setDisplayFormat(QStringLiteral("HH:mm"));
  auto* days = new QWidget(slot);
  edDays = new sl::TRangeEdit(days);
  edDays->setObjectName(QStringLiteral("edDays"));
  // The number of days is limited to 1 to 9999.
  edDays->SetRange(1, 9999);
  edDays->setGeometry(0, 0, 70, 24);
  udDays = new sl::TNumUpDown(days);
  udDays->setObjectName(QStringLiteral("udDays"));
  udDays->SetAssociate(edDays);
  laDays = new QLabel(Tr("days"), days);
  laDays->setGeometry(94, 0, 60, 24);
  days->setFixedSize(160, 24);
  slotLayout->addWidget(cbTimeSlot, 0, 0, 1, 2);
  slotLayout->addWidget(laFrom, 1, 0);
  slotLayout->addWidget(dtFrom, 1, 1);
  // The date edit and the time edit share one cell; ShowTimeSlotControls shows at most one of
  // them.
  slotLayout->addWidget(tiFrom, 1, 1);
  slotLayout->addWidget(laTo, 2, 0);
  slotLayout->addWidget(dtTo, 2, 1);
  slotLayout->addWidget(days, 3, 0, 1, 2);
  slotLayout->setColumnStretch(1, 1);
  return slot;
}

QWidget* TMainForm::BuildLogPanel() {
  auto* box = new QGroupBox(Tr("Progress"), this);
  auto* layout = new QGridLayout(box);
  meProgress = new QPlainTextEdit(box);
  meProgress->setReadOnly(true);
  meProgress->setLineWrapMode(QPlainTextEdit::NoWrap);
  QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  meProgress->setFont(mono);
  meProgress->setMinimumHeight(120);
  bbCopy = new QToolButton(box);
  bbCopy->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
  bbCopy->setToolTip(Tr("Copy to clipboard"));
  pbFiles = new QProgressBar(box);
  pbFiles->setFormat(Tr("%v of %m files"));
  pbBytes = new QProgressBar(box);
  // The byte bar counts in thousandths of the total, which keeps large byte totals inside int.
  pbBytes->setRange(0, 1000);
  bbCancel = sl::IconButton(box, Tr("Cancel"), QStyle::SP_DialogCancelButton, Tr("Cancel the copy run"));
  layout->addWidget(meProgress, 0, 0, 1, 3);
  layout->addWidget(bbCopy, 0, 3, Qt::AlignTop);
  layout->addWidget(pbFiles, 1, 0);
  layout->addWidget(pbBytes, 1, 1);
  layout->addWidget(bbCancel, 1, 2);
  layout->setColumnStretch(0, 1);
  layout->setColumnStretch(1, 1);
  connect(bbCopy, &QToolButton::clicked, this, &TMainForm::CopyLogToClipboard);
  connect(bbCancel, &QPushButton::clicked, this, &TMainForm::CancelCopy);
  return box;
}

void TMainForm::ConnectConfigControls() {
  for (int i = 0; i < 3; ++i)
    connect(rgOverwrite[i], &QRadioButton::toggled, this, [this, i](bool on) {
      // toggled fires for the button turning off as well as on; only the one turning on stores its
      // index.
      if (!on || m_loading) return;
      m_core->Config().Overwrite = i;
      ConfigControlChanged();
    });
  connect(cbArchive, &QCheckBox::toggled, this, [this](bool on) {
    if (m_loading) return;
    m_core->Config().ArchBit = on;
    ConfigControlChanged();
  });
  connect(cbComp, &QCheckBox::toggled, this, [this](bool on) {
    if (m_loading) return;
    m_core->Config().Compress = on;
    // Turning compression off also clears zip, which only applies while compressing.
    if (!on) m_core->Config().CompressAsZip = false;
    ShowCompressControls();
    ConfigControlChanged();
  });
  connect(cbZipComp, &QCheckBox::toggled, this, [this](bool on) {
    if (m_loading) return;
    m_core->Config().CompressAsZip = on;
    ConfigControlChanged();
  });
  connect(NoCompList, &QLineEdit::editingFinished, this, [this] {
    const QStringList types = NormalizedNoCompTypes(NoCompList->text().split(u',', Qt::SkipEmptyParts));
    // Text that normalizes to the stored list is not a change; otherwise the field shows the
    // normalized list.
    if (types == m_core->Config().NoCompTypes) return;
    m_core->Config().NoCompTypes = types;
    NoCompList->setText(types.join(u','));
    ConfigControlChanged();
  });
  connect(edDestDir, &QComboBox::editTextChanged, this, [this](const QString& text) {
    // Text equal to the stored destination is skipped, so setting the text programmatically does
    // not mark the task changed.
    if (m_loading || text == m_core->Config().Destination) return;
    m_core->Config().Destination = text;
    ConfigControlChanged();
  });
  if (edDestDir->lineEdit())
    connect(edDestDir->lineEdit(), &QLineEdit::cursorPositionChanged, this,
            [this](int, int now) { m_destCaret = now; });
  ConnectTimeSlotControls();
}

void TMainForm::ConnectTimeSlotControls() {
  connect(cbTimeSlot, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (m_loading) return;
    // The combo index is stored as the mode, so the items must stay in mode order; ShowConfig
    // reads it back bounded to 0..6.
    m_core->Config().TimeSlot.Mode = index;
    ShowTimeSlotControls();
    ConfigControlChanged();
  });
  // The period never ends before it begins: the other picker follows.
  connect(dtFrom, &QDateTimeEdit::dateChanged, this, [this](const QDate& value) {
    if (m_loading) return;
    m_core->Config().TimeSlot.SetDateFrom(value);
    // SetDateFrom may move the end date; ShowPeriodDates shows both dates with signals blocked, so
    // nothing is written back.
    ShowPeriodDates();
    ConfigControlChanged();
  });
  connect(tiFrom, &QTimeEdit::timeChanged, this, [this](const QTime& value) {
    if (m_loading) return;
    m_core->Config().TimeSlot.DayTime = value;
    ConfigControlChanged();
  });
  connect(dtTo, &QDateTimeEdit::dateChanged, this, [this](const QDate& value) {
    if (m_loading) return;
    m_core->Config().TimeSlot.SetDateTo(value);
    ShowPeriodDates();
    ConfigControlChanged();
  });
  connect(edDays, &sl::TNumberEdit::ValueChanged, this, [this](qint64 value) {
    if (m_loading) return;
    m_core->Config().TimeSlot.Days = static_cast<int>(value);
    ConfigControlChanged();
  });
}

// --- devices, tree and files ----------------------------------------------------------------

void TMainForm::RefreshDevices() {
  imgWarning->hide();
  // Reloading the list drops the old device's content, so the tree and the file list are emptied
  // too.
  m_core->Session().LoadDeviceList();
  lbDevices->clear();
  for (int i = 0; i < m_core->Session().DeviceCount(); ++i) lbDevices->addItem(m_core->Session().DeviceName(i));
  tvObjects->clear();
  lvFiles->clear();
  ShowDeviceInfo();
}

void TMainForm::DeviceClick(int row) {
  // Rows out of range, and any click during a run, are ignored.
  if (row < 0 || row >= lbDevices->count() || m_running) return;
  lbDevices->setCurrentRow(row);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    m_core->Session().SelectDevice(row);
  } catch (const sl::ESlError& error) {
    // The wait cursor is restored on both paths; after an error the shown tree and info stay as
    // they were.
    QApplication::restoreOverrideCursor();
    Messages().ErrorMsg(error.Message());
    return;
  }
  QApplication::restoreOverrideCursor();
  ShowDeviceInfo();
  ShowTree();
  // Choosing a device counts as a change to the task.
  ConfigControlChanged();
}

void TMainForm::ShowDeviceInfo() {
  const TDeviceInfo info = m_core->Session().DeviceInfo();
  gbDevice->setTitle(info.Name.isEmpty() ? Tr("Device") : info.Name);
  laManu->setText(info.Manufacturer);
  laDesc->setText(info.Description);
  laPower->setText(info.Power);
  laType->setText(info.Type);
  laFirmware->setText(info.Firmware);
}

void TMainForm::ShowTree() {
  // Signals are blocked while rebuilding, so clearing the tree does not fire TreeSelectionChanged
  // and empty the session's selection.
  const QSignalBlocker block(tvObjects);
  tvObjects->clear();
  lvFiles->clear();
  imgWarning->setVisible(m_core->Session().TreeHasErrors());
  sl::TPortableDeviceContent* content = m_core->Session().Content();
  // Without content or a device object the tree stays empty.
  if (!content || !content->DeviceObject()) return;
  auto* top = new QTreeWidgetItem(tvObjects, {m_core->Session().Tree().NodeCaption(content->DeviceObject()->Index())});
  top->setData(0, kObjectRole, content->DeviceObject()->Index());
  top->setIcon(0, style()->standardIcon(QStyle::SP_DriveHDIcon));
  AddChildren(top);
  top->setExpanded(true);
  // The session's selection is then shown in the new tree.
  SelectionToTree();
}

void TMainForm::AddChildren(QTreeWidgetItem* node) {
  // Old children, including a placeholder, are deleted before the real folders are added.
  qDeleteAll(node->takeChildren());
  const QIcon folder = style()->standardIcon(QStyle::SP_DirIcon);
  for (int index : m_core->Session().Tree().FolderChildren(node->data(0, kObjectRole).toInt())) {
    auto* child = new QTreeWidgetItem(node, {m_core->Session().Tree().NodeCaption(index)});
    child->setData(0, kObjectRole, index);
    child->setIcon(0, folder);
    // An empty child makes it expandable; expanding reads the real ones.
    if (!m_core->Session().Tree().FolderChildren(index).isEmpty())
      new QTreeWidgetItem(child, QStringList{}), child->child(0)->setData(0, kObjectRole, kPlaceholderNode);
  }
}

void TMainForm::NodeExpanded(QTreeWidgetItem* node) {
  // Only a node whose sole child is the placeholder is filled, so expanding it again does not
  // reload it.
  if (node->childCount() == 1 && node->child(0)->data(0, kObjectRole).toInt() == kPlaceholderNode) {
    const bool sync = m_treeSync;
    // m_treeSync suppresses selection writes while children are replaced. The previous value is
    // restored because SelectionToTree calls this through NodeOf with the flag already set.
    m_treeSync = true;
    AddChildren(node);
    m_treeSync = sync;
  }
}

QTreeWidgetItem* TMainForm::NodeOf(int objectIndex, bool create) {
  sl::TPortableDeviceContent* content = m_core->Session().Content();
  if (!content || tvObjects->topLevelItemCount() == 0) return nullptr;
  // The path from the top down, then each node on the way expanded as needed.
  QList<int> chain;
  // The chain is built from the object up through its parents and prepended, so it runs from the
  // device down, e.g. [device, DCIM, Camera].
  for (sl::TPortableDeviceObject* object = content->GetObject(objectIndex); object;
       object = object->ParentIndex() >= 0 ? content->GetObject(object->ParentIndex()) : nullptr) {
    chain.prepend(object->Index());
    if (object == content->DeviceObject()) break;
  }
  QTreeWidgetItem* node = tvObjects->topLevelItem(0);
  // An object whose chain does not start at the tree's top node has no node.
  if (chain.isEmpty() || chain.first() != node->data(0, kObjectRole).toInt()) return nullptr;
  for (int i = 1; i < chain.size(); ++i) {
    // With create, each node on the way is filled from its placeholder, so deep objects can be
    // reached in a tree that is not yet read.
    if (create) NodeExpanded(node);
    QTreeWidgetItem* next = nullptr;
    for (int c = 0; c < node->childCount() && !next; ++c)
      if (node->child(c)->data(0, kObjectRole).toInt() == chain[i]) next = node->child(c);
    if (!next) return nullptr;
    // Only the ancestors are expanded; the found node itself stays collapsed.
    if (create && i < chain.size() - 1) node->setExpanded(true);
    node = next;
  }
  return node;
}

void TMainForm::SelectionToTree() {
  // Selecting nodes here must not be written back as a user selection.
  m_treeSync = true;
  tvObjects->clearSelection();
  for (int index : m_core->Session().Selection())
    if (QTreeWidgetItem* node = NodeOf(index, true)) {
      node->setSelected(true);
      // The parent is expanded so the selected node is visible.
      if (node->parent()) node->parent()->setExpanded(true);
    }
  m_treeSync = false;
}

void TMainForm::TreeSelectionChanged() {
  if (m_treeSync) return;
  QList<int> selection;
  for (QTreeWidgetItem* node : tvObjects->selectedItems()) selection.append(node->data(0, kObjectRole).toInt());
  // The list is compared in selectedItems order, so the same set in a different order counts as a
  // change.
  if (selection == m_core->Session().Selection()) return;
  m_core->Session().SetSelection(selection);
  ConfigControlChanged();
}

void TMainForm::ShowFiles(QTreeWidgetItem* node) {
  m_entries.clear();
  // A null node leaves the file list empty.
  if (node) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_entries = m_core->Session().Tree().FileEntries(node->data(0, kObjectRole).toInt());
    QApplication::restoreOverrideCursor();
  }
  SortFiles();
}

void TMainForm::FileColumnClick(int column) {
  // NextFileSort picks the new sort tag from the clicked column and the current tag.
  m_sortTag = NextFileSort(m_sortTag, column);
  SortFiles();
}

void TMainForm::SortFiles() {
  SortFileEntries(m_entries, m_sortTag);
  lvFiles->clear();
  for (const TFileEntry& entry : m_entries) {
    auto* item = new QTreeWidgetItem(lvFiles, {entry.Name, entry.DateText, entry.SizeText});
    item->setIcon(fcName, ContentIcon(style(), entry.ImageIndex));
    item->setData(fcName, kObjectRole, entry.ObjectIndex);
    item->setTextAlignment(fcSize, Qt::AlignRight | Qt::AlignVCenter);
  }
  // The low four bits of the tag hold the column, and kSortDescending holds the direction.
  lvFiles->header()->setSortIndicator(m_sortTag & 0x0F,
                                      m_sortTag & kSortDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void TMainForm::CopyLogToClipboard() {
  // selectedText separates lines with U+2029, which is turned into "\n" for the clipboard.
  const QString selected = meProgress->textCursor().selectedText().replace(QChar::ParagraphSeparator, u'\n');
  // Without a selection the whole log is copied.
  QApplication::clipboard()->setText(selected.isEmpty() ? meProgress->toPlainText() : selected);
}

// --- configuration ---------------------------------------------------------------------

void TMainForm::ShowConfig() {
  // While m_loading is set, every handler returns early, so filling the controls neither changes
  // the configuration nor marks the task changed.
  m_loading = true;
  const TDevstowConfig& config = m_core->Config();
  edDestDir->AssignList(m_core->Settings().DestinationHistory());
  edDestDir->SetText(config.Destination);
  // Values out of range are clamped, e.g. an Overwrite of 5 checks the third button.
  rgOverwrite[qBound(0, config.Overwrite, 2)]->setChecked(true);
  cbArchive->setChecked(config.ArchBit);
  cbComp->setChecked(config.Compress);
  cbZipComp->setChecked(config.Compress && config.CompressAsZip);
  NoCompList->setText(config.NoCompTypes.join(u','));
  NoCompList->setCursorPosition(0);  // a long list shows its beginning, not its end
  cbTimeSlot->setCurrentIndex(qBound(0, config.TimeSlot.Mode, 6));
  // An unset end date shows today.
  dtTo->setDate(config.TimeSlot.Dat2.isValid() ? config.TimeSlot.Dat2 : platform::Today());
  edDays->SetValue(config.TimeSlot.Days);
  ShowTimeSlotControls();
  ShowCompressControls();
  ShowFilter();
  m_loading = false;
}

void TMainForm::ShowFilter() {
  const sl::TTextFilter& filter = m_core->Config().Filter;
  switch (filter.Mode()) {
    case sl::fmInclude: edFilterMask->setText(Tr("only %1").arg(filter.Filter())); break;
    case sl::fmExclude: edFilterMask->setText(Tr("all except %1").arg(filter.Filter())); break;
    default: edFilterMask->setText(Tr("All files")); break;
  }
  laRegular->setVisible(filter.Regular());
}

void TMainForm::ShowTimeSlotControls() {
  const TTimePeriod& slot = m_core->Config().TimeSlot;
  // The previous flag is restored because this runs both inside ShowConfig and from the mode
  // combo's handler.
  const bool loading = m_loading;
  m_loading = true;
  const int mode = slot.Mode;
  const bool from = mode == tmSince || mode == tmPeriod || mode == tmTodayFrom;
  const bool to = mode == tmBefore || mode == tmPeriod;
  const bool days = mode == tmNotOlder || mode == tmOlder;
  laFrom->setVisible(mode == tmPeriod);
  laTo->setVisible(mode == tmPeriod);
  // Since and period use the date edit; today-from uses the time edit.
  dtFrom->setVisible(from && mode != tmTodayFrom);
  tiFrom->setVisible(mode == tmTodayFrom);
  dtTo->setVisible(to);
  edDays->parentWidget()->setVisible(days);
  tiFrom->setTime(slot.DayTime);
  // An unset start date shows one year before today.
  dtFrom->setDate(slot.Dat1.isValid() ? slot.Dat1 : platform::Today().addMonths(-12));
  m_loading = loading;
}

void TMainForm::ShowPeriodDates() {
  const TTimePeriod& slot = m_core->Config().TimeSlot;
  const QSignalBlocker blockFrom(dtFrom);
  const QSignalBlocker blockTo(dtTo);
  if (slot.Dat1.isValid()) dtFrom->setDate(slot.Dat1);
  if (slot.Dat2.isValid()) dtTo->setDate(slot.Dat2);
}

void TMainForm::ShowCompressControls() {
  // "as zip" only means something while compressing, and is cleared when hidden.
  cbZipComp->setVisible(cbComp->isChecked());
  if (!cbComp->isChecked()) {
    // The signal is blocked so the zip handler does not write; the compression handler has already
    // cleared CompressAsZip.
    const QSignalBlocker block(cbZipComp);
    cbZipComp->setChecked(false);
  }
}

void TMainForm::ConfigControlChanged() {
  if (m_loading) return;
  m_core->Tasks().ConfigChanged();
  UpdateTaskControls();
}

void TMainForm::UpdateTaskControls() {
  const bool haveTask = !m_core->Tasks().TaskName().isEmpty();
  // Save is enabled for a changed task, or for an unnamed configuration that is not new.
  bbSaveTask->setEnabled(m_core->Tasks().EditStatus() == esChanged ||
                         (!haveTask && m_core->Tasks().EditStatus() != esNew));
  // A shortcut needs a named task that is not new.
  bbShortcut->setEnabled(haveTask && m_core->Tasks().EditStatus() != esNew);
  setWindowTitle(m_core->Caption());
}

void TMainForm::FilterClick() {
  // The dialog keeps its history in the settings file and edits the configuration's filter in
  // place. On Cancel it writes nothing.
  TFilterDialog dialog(this, m_core->Settings().File(), kSectFilter);
  if (!dialog.Execute(sl::kDefaultPos, Tr("Filter for filenames"), Tr("Backup files"), m_core->Config().Filter, true,
                      true))
    return;
  ShowFilter();
  ConfigControlChanged();
}

void TMainForm::SelectDirClick() {
  // The directory dialog is created once and keeps its state from the settings for later calls.
  if (!m_dirDialog) {
    m_dirDialog = std::make_unique<sl::TShellDirDialog>(this);
    m_dirDialog->LoadFromIni(m_core->Settings().File(), kSectDirDialog);
  }
  QString folder = m_core->Settings().DestinationStartFolder();
  if (!m_dirDialog->Execute(Tr("Select destination directory"), folder)) return;
  // A trailing slash is dropped except on "/" alone, e.g. "/media/x/" becomes "/media/x".
  if (folder.size() > 1 && folder.endsWith(u'/')) folder.chop(1);
  m_core->ChooseDestination(folder);
  // ChooseDestination has already stored the destination, so m_loading keeps the combo's edit
  // signal from storing it again.
  m_loading = true;
  edDestDir->AssignList(m_core->Settings().DestinationHistory());
  edDestDir->SetText(m_core->Config().Destination);
  m_loading = false;
  UpdateTaskControls();
}

void TMainForm::InsertPlaceholderClick() {
  sl::TPlaceHolderDialog dialog(this);
  const QString chosen = dialog.Execute(sl::kDefaultPos, sl::pgDevices);
  if (chosen.isEmpty()) return;
  QString text = edDestDir->Text();
  // The remembered caret is clamped to the text, e.g. 20 on a 12-character text inserts at 12.
  const int at = qBound(0, m_destCaret, static_cast<int>(text.size()));
  text.insert(at, chosen);
  edDestDir->SetText(text);
  // The caret is placed after the inserted placeholder.
  if (edDestDir->lineEdit()) edDestDir->lineEdit()->setCursorPosition(at + static_cast<int>(chosen.size()));
}

// --- tasks ----------------------------------------------------------------------------------

bool TMainForm::SaveTaskClick() {
  // An unnamed task asks for a file name first.
  if (m_core->Tasks().TaskName().isEmpty()) return SaveTaskAs(QString());
  return SaveTaskAs(m_core->Tasks().TaskName());
}

bool TMainForm::SaveTaskAs(const QString& fileName) {
  QString file = fileName;
  if (file.isEmpty()) {
    QFileDialog dialog(
        this, Tr("Save backup configuration for portable device"), m_core->Paths().TaskFolder,
        Tr("Backup tasks") + QStringLiteral(" (*.%1);;").arg(kTaskExtension) + Tr("all") + QStringLiteral(" (*)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without the suffix gets kTaskExtension appended.
    dialog.setDefaultSuffix(kTaskExtension);
    if (!m_core->Tasks().TaskName().isEmpty()) dialog.selectFile(m_core->Tasks().TaskName());
    // Cancelling, or accepting with no file, saves nothing.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    file = dialog.selectedFiles().first();
  }
  try {
    m_core->Tasks().Save(file);
  } catch (const sl::ESlError& error) {
    Messages().ErrorMsg(error.Message());
    return false;
  }
  UpdateTaskControls();
  return true;
}

bool TMainForm::OpenTaskFile(const QString& fileName) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The window is refreshed from the session even when Open fails; the result is only passed on.
  const bool loaded = m_core->Tasks().Open(fileName);
  QApplication::restoreOverrideCursor();
  {
    // The list mirrors the session's devices with its signals blocked.
    const QSignalBlocker block(lbDevices);
    lbDevices->clear();
    for (int i = 0; i < m_core->Session().DeviceCount(); ++i) lbDevices->addItem(m_core->Session().DeviceName(i));
    lbDevices->setCurrentRow(m_core->Session().DeviceIndex());
  }
  ShowDeviceInfo();
  ShowTree();
  ShowConfig();
  UpdateTaskControls();
  return loaded;
}

void TMainForm::ResetClick() {
  if (!m_core->ResetToDefaults()) return;
  ShowConfig();
  SelectionToTree();
  UpdateTaskControls();
}

// --- copy run ---------------------------------------------------------------------------------

void TMainForm::SetRunning(bool running) {
  m_running = running;
  pbFiles->setVisible(running);
  pbBytes->setVisible(running);
  bbCancel->setVisible(running);
  bbCancel->setEnabled(running);
  // During a run the controls that change the device, tree, task or settings are disabled. The
  // task buttons get their state back from UpdateTaskControls afterwards.
  for (QWidget* widget :
       std::initializer_list<QWidget*>{bbStart, bbOpenTask, bbSaveTask, bbSaveNewTask, bbReset, bbShortcut, bbRefresh,
                                       lbDevices, tvObjects, bbFilter, edDestDir, cbTimeSlot})
    widget->setEnabled(!running);
  if (!running) UpdateTaskControls();
}

void TMainForm::ShowProgress(qint64 bytes, bool always) {
  // About 30 pictures a second are enough; thousands of small files would otherwise spend
  // their time in painting.
  if (!always && m_progressShown.isValid() && !m_progressShown.hasExpired(33)) return;
  m_progressShown.start();
  pbFiles->setValue(qMin(m_filesDone, pbFiles->maximum()));
  // Example: 250 of 1000 bytes gives 250 thousandths; bytes are capped at the total, and a zero
  // total shows 0.
  pbBytes->setValue(m_totals.Bytes > 0 ? static_cast<int>(qMin<qint64>(bytes, m_totals.Bytes) * 1000 / m_totals.Bytes)
                                       : 0);
  pbBytes->setFormat(sl::FormatSize(bytes) + QStringLiteral(" / ") + sl::FormatSize(m_totals.Bytes));
}

void TMainForm::StartCopyClick() {
  if (m_running) return;
  m_totals = m_core->Copy().ChosenFiles();
  m_filesDone = 0;
  m_bytesDone = 0;
  // The maximum is at least 1, because a 0..0 range would show a busy bar instead of a count.
  pbFiles->setRange(0, qMax(1, m_totals.Files));
  ShowProgress(0, true);
  SetRunning(true);
  m_core->Copy().SetOnProgress([this](const TCopyProgressEvent& event) {
    switch (event.Kind) {
      case TCopyProgressEvent::peStarted: break;
      // Partial bytes of the current file are added to the finished total; the return skips the
      // second update.
      case TCopyProgressEvent::peBytes: ShowProgress(m_bytesDone + event.FileBytes); return;
      case TCopyProgressEvent::peFinished:
      case TCopyProgressEvent::peSkipped:
        // Skipped files count as done with their full size, so both bars reach their end.
        ++m_filesDone;
        m_bytesDone += event.FileSize;
        break;
    }
    ShowProgress(m_bytesDone);
  });
  m_core->SetIdle(sl::EventLoopIdle());
  // Run returns only when the copy ends; the callback is cleared right after so it is not called
  // outside this run.
  const TCopyRunResult result = m_core->Copy().Run(true);
  m_core->Copy().SetOnProgress({});
  ShowProgress(m_bytesDone, true);
  // One failed file is enough for the failure status.
  m_runStatus = result.Failed > 0 ? rsFileFailed : rsOk;
  SetRunning(false);
}

void TMainForm::CancelCopy() {
  if (!m_running) return;
  // The button is disabled after the first click, so Cancel reaches the core once.
  bbCancel->setEnabled(false);
  m_core->Copy().Cancel();
}

// --- window -------------------------------------------------------------------------------------

void TMainForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Only the first show starts the timer; later shows change nothing.
  if (m_timerStarted) return;
  m_timerStarted = true;
  UpdateTaskControls();
  // Save and shortcut stay disabled until TimerStep has run.
  bbSaveTask->setEnabled(false);
  bbShortcut->setEnabled(false);
  QTimer::singleShot(1000, this, &TMainForm::TimerStep);
}

void TMainForm::TimerStep() {
  if (m_running) return;
  m_running = true;  // the unattended run is a copy run too
  SetRunning(true);
  // The timer run reports no progress here, so its bars and cancel button stay hidden.
  pbFiles->setVisible(false);
  pbBytes->setVisible(false);
  bbCancel->setVisible(false);
  m_core->SetIdle(sl::EventLoopIdle());
  // The status is kept for RunStatus, which main returns for a forced run that closes.
  m_runStatus = m_core->RunTimer();
  SetRunning(false);
  {
    const QSignalBlocker block(lbDevices);
    lbDevices->clear();
    for (int i = 0; i < m_core->Session().DeviceCount(); ++i) lbDevices->addItem(m_core->Session().DeviceName(i));
    if (m_core->Session().DeviceIndex() >= 0) lbDevices->setCurrentRow(m_core->Session().DeviceIndex());
  }
  ShowDeviceInfo();
  ShowTree();
  ShowConfig();
  UpdateTaskControls();
  const TDevstowCommandLine& line = m_core->CommandLine();
  // The window closes on its own only for a forced run with close and a named task.
  if (line.Force && line.Close && !m_core->Tasks().TaskName().isEmpty()) close();
}

void TMainForm::closeEvent(QCloseEvent* event) {
  // Close is refused during a run; otherwise unsaved changes are queried, and the settings are
  // written only when the close goes ahead.
  if (m_running) {
    event->ignore();
    return;
  }
  if (!m_core->Tasks().QuerySaveChanges()) {
    event->ignore();
    return;
  }
  WriteSettings();
  event->accept();
}

void TMainForm::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1) {
    sl::ShowHelp(QStringLiteral("sl-device.html"), Messages());
    return;
  }
  if (event->key() == Qt::Key_F11) {
    // F11 shows the focused widget's tooltip as a hint; a widget without one shows nothing.
    if (QWidget* focus = QApplication::focusWidget(); focus && !focus->toolTip().isEmpty()) {
      sl::TMsgRequest hint;
      hint.type = sl::mtHint;
      hint.text = focus->toolTip();
      Messages().ShowMessage(hint);
    }
    return;
  }
  QMainWindow::keyPressEvent(event);
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == tvObjects && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // Space without modifiers shows the current node's files and consumes the key.
    if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier) {
      ShowFiles(tvObjects->currentItem());
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

}  // namespace devstow
