/*
 * Runs the planner's main window. The constructor builds a TRotaplanCore from the command line and
 * the settings before any control exists, then builds the list, the editor and the button panel
 * and connects them. Refill fills the list from the core's schedules after refreshing their active
 * flags through TScheduleLinks, and selecting a row loads that schedule into the editor (Load) and
 * shows its state and coming steps (ShowState). Add, Replace and Remove check the editor's values
 * with CheckEditor, change the core's schedules through TScheduleEditing and refill the list at
 * the position it returns. Closing the window stores its position with the core's settings.
 */
#include "rotaplan/ui/HauptForm.h"

#include "common/CommandLine.h"
#include "common/FileUtils.h"
#include "common/InitProg.h"
#include "common/IniFileUtils.h"
#include "common/SlUtils.h"
#include "common/SystemErrors.h"
#include "common/Translation.h"
#include "common/ui/EventLoopIdle.h"
#include "common/ui/GuiUserMessages.h"
#include "common/ui/Placement.h"
#include "common/ui/Style.h"
#include "engine/Engine.h"
#include "platform/Clock.h"
#include "platform/SystemInfo.h"
#include "rotaplan/DueSteps.h"
#include "rotaplan/ScheduleLinks.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace rotaplan {
namespace {

QString Tr(const char* text) { return SL_TR("rotaplan", text); }

// Number of days, counted from platform::Today(), for which ShowState lists the coming steps in
// the read-only text box.
constexpr int kComingDays = 14;

// Without the scheduler's windows (tests of other parts) the task service is not there.
class TNoPlannerDialogs final : public TPlannerDialogs {
public:
  sl::TaskResult Connect() override { return 0; }
  QStringList ActiveTasks(const QString&) override { return {}; }
  // Always reports a cancelled wizard, so NewTaskClick never refills the list after it.
  int Wizard(int, const QString&, const QString&, const QString&, bool) override { return wrCancelled; }
  bool DesktopIcon(const QString&, const QString&, QString&, QString&, QString&, bool&) override { return false; }
};

// One function-local static shared by every window built without dialogs; TScheduleLinks keeps a
// reference to it, and a static outlives every window.
TNoPlannerDialogs& NoPlannerDialogs() {
  static TNoPlannerDialogs none;
  return none;
}

// The button is parented, so Qt deletes it with its parent; an empty hint leaves the tooltip
// empty, and HintOf then falls back to the button's text.
QPushButton* Button(QWidget* parent, const QString& text, const QString& hint = QString()) {
  auto* button = new QPushButton(text, parent);
  button->setToolTip(hint);
  return button;
}

}  // namespace

// Order matters: the messages object must exist before the core takes a reference to it, and the
// core reads the command line and the settings before the links object and the controls use it.
// Top and Left start at the window's current position; ReadSettings can replace them, and
// PlaceWindow moves the window there.
THauptForm::THauptForm(const QStringList& arguments, sl::UserMessages* messages, TPlannerDialogs* dialogs,
                       QWidget* parent)
    : QMainWindow(parent) {
  setObjectName(QStringLiteral("HauptForm"));
  // Without a messages object the window creates and owns a GuiUserMessages; m_messages always
  // points to the one in use.
  if (!messages) {
    m_ownMessages = std::make_unique<sl::GuiUserMessages>(this);
    messages = m_ownMessages.get();
  }
  m_messages = messages;
  m_core = std::make_unique<TRotaplanCore>(*m_messages, TRotaplanPaths::FromProgramInfo());
  m_core->SetIdle(sl::EventLoopIdle());
  m_core->Top = y();
  m_core->Left = x();
  m_core->ReadCommandLine(arguments);
  m_core->ReadSettings();
  // Remembered for Prepare, which enables the three scheduler buttons only when real dialogs were
  // given.
  m_hasDialogs = dialogs != nullptr;
  m_links = std::make_unique<TScheduleLinks>(*m_core, *m_messages, dialogs ? *dialogs : NoPlannerDialogs(),
                                             platform::systemInfo().ExecutablePath());

  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  lvSchedules = new QTreeWidget(central);
  lvSchedules->setRootIsDecorated(false);
  lvSchedules->setAllColumnsShowFocus(true);
  // Seven columns; the third, unlabelled one shows the row's Active text from ScheduleRow, and
  // Refill right-aligns the Cycles and Steps columns.
  lvSchedules->setHeaderLabels({Tr("Name"), Tr("Task"), QString(), Tr("Cycles"), Tr("Steps"), Tr("Start"), Tr("Type")});
  lvSchedules->setToolTip(Tr("Backup schedules"));
  lvSchedules->header()->setStretchLastSection(false);
  lvSchedules->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  // Only the Task column takes the spare width; every other column fits its contents.
  lvSchedules->header()->setSectionResizeMode(1, QHeaderView::Stretch);
  layout->addWidget(lvSchedules, 1);
  layout->addWidget(BuildEditor());
  layout->addWidget(BuildButtons());
  setCentralWidget(central);
  setWindowTitle(WindowCaption());
  ConnectControls();
  // Fills the editor with the defaults of a new schedule (2 cycles, weekly, Monday, incremental)
  // before any schedule is loaded.
  NewClick();

  auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
  connect(help, &QShortcut::activated, this, [this] { sl::ShowHelp(QStringLiteral("sl-planer.html"), Messages()); });
  auto* hint = new QShortcut(QKeySequence(Qt::Key_F11), this);
  connect(hint, &QShortcut::activated, this, [this] {
    // F11 shows the focused control's hint from HintOf and does nothing when there is none.
    const QString text = HintOf(QApplication::focusWidget());
    if (!text.isEmpty()) Messages().Hint(text);
  });
  // The window is at least 760 by 760 pixels, larger if its layout needs it.
  resize(sizeHint().expandedTo(QSize(760, 760)));
  PlaceWindow();
  sl::ApplyAccessibility(this);
}

THauptForm::~THauptForm() = default;

// --- building ---------------------------------------------------------------------------

QWidget* THauptForm::BuildEditor() {
  gbEditor = new QGroupBox(Tr("Schedule settings"), this);
  auto* grid = new QGridLayout(gbEditor);
  auto addLabel = [&](const QString& text, QWidget* buddy, int row, int column) {
    auto* label = new QLabel(text, gbEditor);
    label->setBuddy(buddy);
    grid->addWidget(label, row, column);
  };
  edName = new QLineEdit(gbEditor);
  addLabel(Tr("Name:"), edName, 0, 0);
  grid->addWidget(edName, 0, 1, 1, 3);
  edTask = new QLineEdit(gbEditor);
  btSelectTask = Button(gbEditor, Tr("Select backup task"));
  btEditTask = Button(gbEditor, Tr("Edit backup task"));
  addLabel(Tr("Backup task:"), edTask, 1, 0);
  grid->addWidget(edTask, 1, 1, 1, 3);
  auto* taskButtons = new QHBoxLayout;
  taskButtons->addWidget(btSelectTask);
  taskButtons->addWidget(btEditTask);
  taskButtons->addStretch(1);
  grid->addLayout(taskButtons, 2, 1, 1, 3);
  seCycles = new QSpinBox(gbEditor);
  // These ranges match the limits that InvalidScheduleKey checks for "Cycles" and "Steps".
  seCycles->setRange(1, 499);
  addLabel(Tr("Number of cycles:"), seCycles, 3, 0);
  grid->addWidget(seCycles, 3, 1);
  seSteps = new QSpinBox(gbEditor);
  seSteps->setRange(2, 999);
  addLabel(Tr("Steps per cycle:"), seSteps, 3, 2);
  grid->addWidget(seSteps, 3, 3);
  cbFirstDay = new QComboBox(gbEditor);
  // Entry 0 stays empty, so entries 1 to 7 are QLocale's weekdays 1 = Monday to 7 = Sunday, and
  // the code uses currentIndex directly as the weekday number.
  cbFirstDay->addItem(QString());
  for (int day = 1; day <= 7; ++day) cbFirstDay->addItem(QLocale().dayName(day, QLocale::LongFormat));
  addLabel(Tr("Start on:"), cbFirstDay, 4, 0);
  grid->addWidget(cbFirstDay, 4, 1);
  auto* modes = new QHBoxLayout;
  modes->addWidget(new QLabel(Tr("Full backup and"), gbEditor));
  rbDiff = new QRadioButton(Tr("differential"), gbEditor);
  rbIncr = new QRadioButton(Tr("incremental"), gbEditor);
  modes->addWidget(rbDiff);
  modes->addWidget(rbIncr);
  modes->addStretch(1);
  grid->addLayout(modes, 5, 0, 1, 4);
  cbSilent = new QCheckBox(Tr("Silent operation"), gbEditor);
  grid->addWidget(cbSilent, 6, 0, 1, 2);
  auto* edit = new QHBoxLayout;
  btNew = Button(gbEditor, Tr("New"), Tr("Clear the editor for a new schedule"));
  btAdd = Button(gbEditor, Tr("Add"), Tr("Add the schedule to the list"));
  btReplace = Button(gbEditor, Tr("Replace"), Tr("Replace the selected schedule"));
  btRemove = Button(gbEditor, Tr("Remove"), Tr("Remove the selected schedule"));
  for (QPushButton* button : {btNew, btAdd, btReplace, btRemove}) edit->addWidget(button);
  grid->addLayout(edit, 7, 0, 1, 4);
  laState = new QLabel(gbEditor);
  grid->addWidget(laState, 8, 0, 1, 4);
  meComing = new QPlainTextEdit(gbEditor);
  meComing->setReadOnly(true);
  meComing->setToolTip(Tr("The coming steps"));
  meComing->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  // Leaves room for about twenty lines of coming steps.
  meComing->setMinimumHeight(meComing->fontMetrics().lineSpacing() * 20);
  grid->addWidget(meComing, 9, 0, 1, 4);
  // Columns 1 and 3 hold the fields and share the spare width; the label columns keep their size.
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(3, 1);
  return gbEditor;
}

QWidget* THauptForm::BuildButtons() {
  auto* panel = new QWidget(this);
  auto* grid = new QGridLayout(panel);
  grid->setContentsMargins(0, 0, 0, 0);
  // These three buttons stay enabled until Prepare sets them by whether scheduler dialogs exist.
  btNewTask = Button(panel, Tr("Create scheduled task"));
  btEditSchedTask = Button(panel, Tr("Edit scheduled task"));
  btDesktop = Button(panel, Tr("Create desktop shortcut for alternating backup"));
  btHelp = Button(panel, Tr("Program help"));
  btInfo = Button(panel, Tr("Info about the program"));
  btQuit = Button(panel, Tr("Quit"));
  grid->addWidget(btNewTask, 0, 0);
  grid->addWidget(btEditSchedTask, 0, 1);
  grid->addWidget(btDesktop, 0, 2);
  grid->addWidget(btHelp, 1, 0);
  grid->addWidget(btInfo, 1, 1);
  grid->addWidget(btQuit, 1, 2);
  return panel;
}

void THauptForm::ConnectControls() {
  // Both signals load the selected row; Refill blocks the list's signals while it rebuilds, so it
  // calls Load itself.
  connect(lvSchedules, &QTreeWidget::currentItemChanged, this, [this] { Load(Selected()); });
  connect(lvSchedules, &QTreeWidget::itemActivated, this, [this] { Load(Selected()); });
  connect(lvSchedules, &QTreeWidget::itemDoubleClicked, this, [this] { EditTaskClick(); });
  // Load and NewClick also call StepsChanged directly after setValue, since QSpinBox::valueChanged
  // is not emitted when the value stays the same.
  connect(seSteps, &QSpinBox::valueChanged, this, &THauptForm::StepsChanged);
  // activated is emitted only for the user's choice, not for setCurrentIndex, so DayChosen sees
  // only days picked by hand.
  connect(cbFirstDay, &QComboBox::activated, this, &THauptForm::DayChosen);
  connect(btNew, &QPushButton::clicked, this, &THauptForm::NewClick);
  connect(btAdd, &QPushButton::clicked, this, &THauptForm::AddClick);
  connect(btReplace, &QPushButton::clicked, this, &THauptForm::ReplaceClick);
  connect(btRemove, &QPushButton::clicked, this, &THauptForm::RemoveClick);
  connect(btSelectTask, &QPushButton::clicked, this, &THauptForm::SelectTaskClick);
  connect(btEditTask, &QPushButton::clicked, this, &THauptForm::EditTaskClick);
  connect(btNewTask, &QPushButton::clicked, this, &THauptForm::NewTaskClick);
  connect(btEditSchedTask, &QPushButton::clicked, this, &THauptForm::EditSchedTaskClick);
  connect(btDesktop, &QPushButton::clicked, this, &THauptForm::DesktopClick);
  connect(btHelp, &QPushButton::clicked, this, [this] { sl::ShowHelp(QStringLiteral("sl-planer.html"), Messages()); });
  connect(btInfo, &QPushButton::clicked, this, &THauptForm::InfoClick);
  connect(btQuit, &QPushButton::clicked, this, &QWidget::close);
}

void THauptForm::PlaceWindow() {
  // Wayland places windows itself.
  if (QGuiApplication::platformName().startsWith(QStringLiteral("wayland"))) return;
  // The stored Left and Top with the window's current size.
  QRect frame(QPoint(m_core->Left, m_core->Top), size());
  const QList<QScreen*> screens = QGuiApplication::screens();
  // Only with a single screen is the frame kept inside the work area, scaled by the screen's
  // logical DPI over 96; with several screens the stored position is used as it is.
  if (screens.size() == 1) {
    const QRect work = screens.first()->availableGeometry();
    frame = sl::KeepInsideWorkArea(frame, work, screens.first()->logicalDotsPerInch() / 96.0);
  }
  move(frame.topLeft());
}

bool THauptForm::Prepare() {
  // A failed connection returns false without filling the list; RunWindow then ends with rsNotRun.
  if (!m_links->ConnectScheduler()) return false;
  btNewTask->setEnabled(m_hasDialogs);
  btEditSchedTask->setEnabled(m_hasDialogs);
  btDesktop->setEnabled(m_hasDialogs);
  // Selects the first schedule, or clears the editor when the list is empty.
  Refill(0);
  return true;
}

// --- the list ---------------------------------------------------------------------------

void THauptForm::Refill(int selection) {
  // Refreshed before the rows are built, so the Active column shows the current scheduled tasks.
  m_links->RefreshActive();
  // Without the blocker, clearing and adding items would emit currentItemChanged and load
  // schedules into the editor along the way.
  const QSignalBlocker blocker(lvSchedules);
  lvSchedules->clear();
  for (const TSchedTask& task : m_core->Schedules()) {
    const TScheduleRow row = ScheduleRow(task);
    auto* item = new QTreeWidgetItem({row.Name, row.Task, row.Active, row.Cycles, row.Steps, row.Start, row.Type});
    for (int column : {3, 4}) item->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
    lvSchedules->addTopLevelItem(item);
  }
  const int count = static_cast<int>(m_core->Schedules().size());
  // SelectionAfterChange fits the wanted position to the new count; a negative result leaves no
  // row selected and resets the editor.
  const int index = SelectionAfterChange(selection, count);
  if (index < 0) {
    NewClick();
    return;
  }
  // Emits nothing under the blocker, hence the explicit Load.
  lvSchedules->setCurrentItem(lvSchedules->topLevelItem(index));
  Load(index);
}

int THauptForm::Selected() const {
  QTreeWidgetItem* item = lvSchedules->currentItem();
  // -1 when no row is current.
  return item ? lvSchedules->indexOfTopLevelItem(item) : -1;
}

void THauptForm::Select(int index) {
  // An index outside the list gives a null item and leaves the selection unchanged.
  if (QTreeWidgetItem* item = lvSchedules->topLevelItem(index)) lvSchedules->setCurrentItem(item);
}

// --- the editor -------------------------------------------------------------------------

void THauptForm::NewClick() {
  edName->clear();
  edTask->clear();
  seCycles->setValue(2);
  // Monday is set before StepsChanged so the weekly day box shows it.
  m_lastWd = 1;
  seSteps->setValue(TSchedTask::kWeeklySteps);
  // Called directly because setValue emits nothing when the steps were already 7.
  StepsChanged(TSchedTask::kWeeklySteps);
  cbFirstDay->setCurrentIndex(1);
  cbSilent->setChecked(false);
  rbIncr->setChecked(true);
  // No row is shown, so the state text and the coming steps are cleared.
  ShowState(-1);
  edName->setFocus();
}

void THauptForm::Load(int index) {
  // Positions outside the schedules are ignored, which covers the -1 from Selected.
  if (index < 0 || index >= static_cast<int>(m_core->Schedules().size())) return;
  const TSchedTask& task = m_core->Schedules()[static_cast<size_t>(index)];
  edName->setText(task.SName);
  edTask->setText(task.Task);
  seCycles->setValue(task.Cycles);
  (task.Diff ? rbDiff : rbIncr)->setChecked(true);
  // A stored FirstDay outside 1..7 (0 for non-weekly schedules or a hand-edited value) becomes
  // Monday, so the day box has an entry to show when the schedule is weekly.
  m_lastWd = task.FirstDay >= 1 && task.FirstDay <= 7 ? task.FirstDay : 1;
  seSteps->setValue(task.Steps);
  // Needed because setValue emits nothing if the spin box already held these steps.
  StepsChanged(task.Steps);
  cbSilent->setChecked(task.Silent);
  ShowState(index);
}

void THauptForm::ShowState(int index) {
  if (index < 0) {
    laState->clear();
    meComing->clear();
    return;
  }
  const TSchedTask& task = m_core->Schedules()[static_cast<size_t>(index)];
  laState->setText(ScheduleStateText(task));
  // Coming steps are listed only when every stored value is in range; otherwise the box stays
  // empty while the state text is still shown.
  const bool valid = InvalidScheduleKey(task).isEmpty();
  meComing->setPlainText(valid ? PlanCalendar(task, platform::Today(), kComingDays).join(u'\n') : QString());
}

void THauptForm::StepsChanged(int steps) {
  const bool weekly = steps == TSchedTask::kWeeklySteps;
  cbFirstDay->setEnabled(weekly);
  // The chosen day is kept while leaving the weekly variant. Example: Wednesday (3) with 7 steps,
  // then 8 steps: m_lastWd becomes 3 and the box shows the empty entry, disabled; back to 7 steps,
  // Wednesday is shown again. With the box already on entry 0 the remembered day is kept.
  if (!weekly && cbFirstDay->currentIndex() > 0) m_lastWd = cbFirstDay->currentIndex();
  cbFirstDay->setCurrentIndex(weekly ? m_lastWd : 0);
}

void THauptForm::DayChosen(int index) {
  // The empty entry stands for "no weekday", which a weekly rotation cannot have.
  if (index == 0) cbFirstDay->setCurrentIndex(1);
  m_lastWd = cbFirstDay->currentIndex();
}

TEditorValues THauptForm::Values() const {
  TEditorValues values;
  values.Name = edName->text().trimmed();
  values.Task = edTask->text().trimmed();
  values.Cycles = seCycles->value();
  values.Steps = seSteps->value();
  // Weekly schedules get the chosen weekday, at least 1 in case the empty entry is shown; any
  // other step count gets 0.
  values.FirstDay = values.Steps == TSchedTask::kWeeklySteps ? std::max(1, cbFirstDay->currentIndex()) : 0;
  values.Diff = rbDiff->isChecked();
  values.Silent = cbSilent->isChecked();
  return values;
}

bool THauptForm::Check(int ownIndex) {
  // ownIndex is the row being replaced, -1 when adding.
  const TEditorCheck check = CheckEditor(m_core->Schedules(), Values(), ownIndex);
  if (check.Ok()) return true;
  Messages().ErrorMsg(check.Message);
  switch (check.Focus) {
    case efName: edName->setFocus(); break;
    // A problem with the task opens the file chooser instead of only focusing the field.
    case efTask: SelectTaskClick(); break;
    case efCycles: seCycles->setFocus(); break;
    case efSteps: seSteps->setFocus(); break;
    case efNone: break;
  }
  return false;
}

void THauptForm::AddClick() {
  if (!Check(-1)) return;
  // Add returns the position of the new schedule, which Refill selects.
  Refill(TScheduleEditing(m_core->Schedules()).Add(Values()));
}

void THauptForm::ReplaceClick() {
  const int index = Selected();
  if (index < 0 || !Check(index)) return;
  // The confirmation names the stored schedule, not the name edited in the field.
  const QString name = m_core->Schedules()[static_cast<size_t>(index)].SName;
  if (!Messages().ConfirmMsg(sl::SafeFormat(Tr("Replace and reset selected backup schedule \"%s\"?"), {name}))) return;
  // Replace returns the position that Refill selects.
  Refill(TScheduleEditing(m_core->Schedules()).Replace(index, Values()));
}

void THauptForm::RemoveClick() {
  const int index = Selected();
  if (index < 0) return;
  const QString name = m_core->Schedules()[static_cast<size_t>(index)].SName;
  if (!Messages().ConfirmMsg(sl::SafeFormat(Tr("Remove selected backup schedule \"%s\" from list?"), {name}))) return;
  // Remove returns the position that Refill selects afterwards.
  Refill(TScheduleEditing(m_core->Schedules()).Remove(index));
}

void THauptForm::SelectTaskClick() {
  const QString current = edTask->text().trimmed();
  // Starts in the job folder when the field is empty, otherwise in the folder of the current file;
  // QFileInfo resolves a relative path against the working directory.
  const QString folder = current.isEmpty() ? m_core->JobDir() : QFileInfo(current).absolutePath();
  QString file;
  // A set ChooseTaskFile replaces the file dialog; an empty answer counts as cancelled.
  if (ChooseTaskFile) {
    file = ChooseTaskFile(folder);
  } else {
    QFileDialog dialog(this, Tr("Select backup task"), folder);
    dialog.setDefaultSuffix(QStringLiteral("buj"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({sl::SafeFormat(Tr("Backup tasks (*.%s)"), {QStringLiteral("buj")}), Tr("all (*)")});
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) file = dialog.selectedFiles().first();
  }
  // Nothing chosen keeps the field's previous text.
  if (!file.isEmpty()) edTask->setText(file);
}

void THauptForm::EditTaskClick() {
  const QString task = edTask->text().trimmed();
  if (task.isEmpty()) return;
  // The command line is the program path, the task file, the "startapp" option with this program's
  // name and the "edit" option; paths with blanks are quoted.
  const QString line = sl::QuoteIfBlank(m_core->SlPath()) + u' ' + sl::QuoteIfBlank(task) +
                       sl::OptionValueText(QStringLiteral("startapp"), kProgramName) +
                       sl::OptionText(QStringLiteral("edit"));
  try {
    sl::StartProcess(line);
  } catch (const sl::ESlError& error) {
    // A failed start is reported, and the window stays usable.
    Messages().ErrorMsg(error.Message());
  }
}

// --- scheduled tasks, launchers and the rest ---------------------------------------------

void THauptForm::NewTaskClick() {
  const int index = Selected();
  // The list is refilled only when the wizard saved; the selected row, or the first one when none
  // is selected, is selected again.
  if (m_links->NewScheduledTask(edName->text().trimmed()) == wrSaved) Refill(std::max(index, 0));
}

void THauptForm::EditSchedTaskClick() {
  const int index = Selected();
  m_links->EditScheduledTask(edName->text().trimmed());
  // The wizard's result is not checked, so the list is always refilled to show the active flags.
  Refill(std::max(index, 0));
}

// The launcher is for the name in the editor field, which may differ from the selected row's
// stored name.
void THauptForm::DesktopClick() { m_links->CreateLauncher(edName->text().trimmed()); }

void THauptForm::InfoClick() {
  // The shown text is built from the program path and the program file's date.
  Messages().ShowMessage({sl::mtInformation, sl::AboutText(m_core->SlPath(), sl::ProgramFileDate(), 3), 0, 0});
}

QString THauptForm::HintOf(const QWidget* control) const {
  if (!control) return QString();
  // A hint is looked up in this order: the control's tooltip, the text of a label whose buddy it
  // is, a button's text; mnemonic ampersands are removed.
  if (!control->toolTip().isEmpty()) return control->toolTip();
  for (const QLabel* label : findChildren<QLabel*>())
    if (label->buddy() == control) return label->text().remove(u'&');
  if (const auto* button = qobject_cast<const QAbstractButton*>(control)) return button->text().remove(u'&');
  return QString();
}

void THauptForm::closeEvent(QCloseEvent* event) {
  // The position is stored before writing, so the next start can place the window there again.
  m_core->Top = y();
  m_core->Left = x();
  try {
    m_core->WriteSettings();
  } catch (const sl::ESlError& error) {
    // A failed write is reported, and the window still closes.
    Messages().ErrorMsg(error.Message());
  }
  event->accept();
}

}  // namespace rotaplan
