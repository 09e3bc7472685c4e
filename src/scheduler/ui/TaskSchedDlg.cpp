/*
 * Runs a three-page wizard (program and options, schedule, account) that creates or edits one
 * scheduled task through a TWinTaskScheduler. Execute prepares m_task in one of three ways: the
 * user picks a task from the list, a registered task is copied by position, or a new task is built
 * (optionally from an XML file). It then loads that task into m_wizard, pushes the wizard state
 * into the controls and runs the dialog modally. Next and Back pull the current page back into
 * m_wizard. Done pulls every page, saves the wizard into m_task and registers it in the folder.
 * m_result carries the outcome back to Execute. Handlers that write to the wizard return early
 * while m_pushing is set. The same object also lists, runs and deletes tasks and their schedules
 * for the main windows.
 */
#include "scheduler/ui/TaskSchedDlg.h"

#include "common/CommandLine.h"
#include "common/FileUtils.h"
#include "common/InitProg.h"
#include "common/SlUtils.h"
#include "common/SystemErrors.h"
#include "common/Translation.h"
#include "common/ui/GuiUserMessages.h"
#include "common/ui/ListDialogs.h"
#include "common/ui/Placement.h"
#include "common/ui/ShellDirDialog.h"
#include "platform/Clock.h"
#include "platform/Logon.h"
#include "platform/SystemInfo.h"
#include "scheduler/TaskList.h"
#include "scheduler/TaskNames.h"
#include "scheduler/WinTask.h"
#include "scheduler/WinTaskConsts.h"
#include "scheduler/ui/AdvancedScheduleDlg.h"
#include "scheduler/ui/ErrorActionDlg.h"
#include "scheduler/ui/MemoDialog.h"
#include "scheduler/ui/SchedUi.h"
#include "scheduler/ui/SelSchedTaskDlg.h"
#include "scheduler/ui/ShortcutDlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace sl {

namespace {
// Values are indices into m_pages; the constructor adds the pages in this order.
enum TPage { pgProg, pgSchedule, pgAccount };
// Indices of the schedule sub-pages in pcSchedule.
enum TSubPage { spDaily, spWeekly, spMonthly, spOnce, spEvent };

UserMessages& Messages() { return WindowMessages(); }

// A copy of a registered task's definition that outlives the folder's next refresh.
std::unique_ptr<TWinTask> CopyOf(const TWinRegisteredTask& task) {
  return std::make_unique<TWinTask>(task.Definition().Definition()->Clone());
}
}  // namespace

TTaskScheduleDialog::TTaskScheduleDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TaskScheduleDialog"));
  auto* layout = new QVBoxLayout(this);
  m_pages = new QStackedWidget(this);
  // Kept so that Execute can disable the program page for actions that do not show it, which
  // ShowPage and BackClick then respect.
  m_progPage = BuildProgPage();
  m_pages->addWidget(m_progPage);
  m_pages->addWidget(BuildSchedulePage());
  m_pages->addWidget(BuildAccountPage());
  layout->addWidget(m_pages, 1);
  auto* buttons = new QHBoxLayout;
  auto* help = new QPushButton(DialogsTr("Help"), this);
  btBack = new QPushButton(DialogsTr("< Back"), this);
  btNext = new QPushButton(DialogsTr("Next >"), this);
  btNext->setDefault(true);
  btCancel = new QPushButton(DialogsTr("Cancel"), this);
  buttons->addWidget(help);
  buttons->addStretch(1);
  buttons->addWidget(btBack);
  buttons->addWidget(btNext);
  buttons->addWidget(btCancel);
  layout->addLayout(buttons);
  setMinimumWidth(640);
  connect(help, &QPushButton::clicked, this, [] { ShowHelp(QStringLiteral("sl-sched.html"), Messages()); });
  ConnectControls();
  InstallHintKey(this);
  InstallHelpKey(this, QStringLiteral("sl-sched.html"));
  // Seeds the wizard with the current time before any Execute.
  m_wizard.SetDefaults(platform::Now());
}

TTaskScheduleDialog::~TTaskScheduleDialog() = default;

void TTaskScheduleDialog::ConnectControls() {
  connect(btNext, &QPushButton::clicked, this, &TTaskScheduleDialog::NextClick);
  connect(btBack, &QPushButton::clicked, this, &TTaskScheduleDialog::BackClick);
  connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(btAddTask, &QPushButton::clicked, this, &TTaskScheduleDialog::AddTaskClick);
  connect(btWorkDir, &QToolButton::clicked, this, &TTaskScheduleDialog::WorkDirClick);
  connect(bbErrorAction, &QPushButton::clicked, this, &TTaskScheduleDialog::ErrorActionClick);
  // Every option control goes to the one handler, which rereads all of them through PullOptions.
  for (QLineEdit* edit : {edTasks, edIniFile, edUserOptions})
    connect(edit, &QLineEdit::textChanged, this, &TTaskScheduleDialog::OptionsChanged);
  for (QCheckBox* box : {cbHide, cbParallel})
    connect(box, &QCheckBox::toggled, this, &TTaskScheduleDialog::OptionsChanged);
  for (QComboBox* combo : {cbxPrompt, cbxPriority, cbLog})
    connect(combo, &QComboBox::currentIndexChanged, this, &TTaskScheduleDialog::OptionsChanged);
  connect(reWait, &QSpinBox::valueChanged, this, &TTaskScheduleDialog::OptionsChanged);
  connect(m_end, &QButtonGroup::idToggled, this, &TTaskScheduleDialog::OptionsChanged);

  connect(m_cycle, &QButtonGroup::idClicked, this, &TTaskScheduleDialog::CycleClick);
  // Each sub-page has its own date and time editors. Each one completes its half of the start from
  // its partner at the same index.
  for (int i = 0; i < dtStart.size(); ++i) {
    connect(dtStart[i], &QDateEdit::dateChanged, this,
            [this, i](const QDate& date) { StartChanged(QDateTime(date, tmStart[i]->time())); });
    connect(tmStart[i], &QTimeEdit::timeChanged, this,
            [this, i](const QTime& time) { StartChanged(QDateTime(dtStart[i]->date(), time)); });
  }
  for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{rbEveryDay, rbEveryDays, rbMonthDays,
                                                                         rbMonthOn, cbRandomDelay, cbActivate, cbDelay})
    connect(button, &QAbstractButton::toggled, this, &TTaskScheduleDialog::UpdateScheduleControls);
  for (QCheckBox* day : cbWeekDays) connect(day, &QCheckBox::toggled, this, &TTaskScheduleDialog::KeepWeeklyDay);
  connect(clbMonths, &TCheckListCombo::CheckedChanged, this, &TTaskScheduleDialog::KeepMonth);
  connect(clbWeekDays, &TCheckListCombo::CheckedChanged, this, [this] { KeepWeekDay(clbWeekDays); });
  connect(btAdvanced, &QPushButton::clicked, this, &TTaskScheduleDialog::AdvancedClick);
  connect(btUserEvent, &QPushButton::clicked, this, &TTaskScheduleDialog::UserEventClick);
  connect(btResetEvent, &QPushButton::clicked, this, &TTaskScheduleDialog::ResetEventClick);
  connect(rbLoggedOn, &QRadioButton::toggled, this, &TTaskScheduleDialog::UpdateAccountControls);
}

// Showing ---------------------------------------------------------------------------------

void TTaskScheduleDialog::ShowActionTexts() {
  const TSlAction action = m_wizard.Action;
  const QString text = SlActionText(action);
  setWindowTitle(DialogsTr("Scheduled Task Wizard") + QStringLiteral(" (") + text + u')');
  laTasks->setText(SlActionTaskLabel(action));
  edTasks->setToolTip(SlActionTaskLabel(action));
  bbErrorAction->setVisible(action == paBackup);
  btAddTask->setVisible(IsEngineAction(action));
  edTasks->setReadOnly(!IsEngineAction(action) && action != paSchedule);
  btAddTask->setText(DialogsTr("Add backup task"));
}

void TTaskScheduleDialog::OptionsChanged() {
  // While controls are being filled, reading them back would store a half-pushed state in the
  // wizard.
  if (m_pushing) return;
  PullOptions();
  const TWizardOptions& o = m_wizard.Options;
  reWait->setEnabled(UsesWait(o.Prompt));
  bbErrorAction->setEnabled(o.EndAction != eeNone);
  bbErrorAction->setToolTip(
      o.EndAction == eeNone ? QString() : SafeFormat(DialogsTr("Disable %s on errors"), {EndActionText(o.EndAction)}));
  // The summary is rebuilt from the wizard after every change.
  edOptions->setText(m_wizard.DisplayedOptions());
}

void TTaskScheduleDialog::CycleClick(int cycle) {
  static const int pages[] = {spDaily, spWeekly, spMonthly, spOnce, spEvent, spEvent};
  // The cycle id indexes pages, and qBound clamps it to the array's six entries. For example,
  // cycles 4 and 5 both show spEvent, and an id of 9 is clamped to 5.
  pcSchedule->setCurrentIndex(pages[qBound(0, cycle, 5)]);
  const bool wakeUp = cycle == ceWakeUp;
  btUserEvent->setVisible(wakeUp);
  btResetEvent->setVisible(wakeUp);
  laLogonUser->setVisible(cycle == ceLogon);
  laLogonUser->setText(DialogsTr("User account:") + u' ' + m_wizard.Schedule.LogonUser);
  // Only user clicks change the wizard's cycle; while pushing, the wizard is already the source.
  if (!m_pushing) m_wizard.Schedule.Cycle = cycle;
  UpdateScheduleControls();
}

void TTaskScheduleDialog::StartChanged(const QDateTime& start) {
  // Every sub-page shows the same start.
  for (int i = 0; i < dtStart.size(); ++i) {
    // The blockers stop setDate and setTime from re-entering StartChanged once for each editor.
    const QSignalBlocker blockDate(dtStart[i]), blockTime(tmStart[i]);
    dtStart[i]->setDate(start.date());
    tmStart[i]->setTime(start.time());
  }
  m_wizard.Schedule.Start = QDateTime(start.date(), start.time());
}

void TTaskScheduleDialog::UpdateScheduleControls() {
  seDays->setEnabled(rbEveryDays->isChecked());
  clbDays->setEnabled(rbMonthDays->isChecked());
  clbWeeks->setEnabled(rbMonthOn->isChecked());
  clbWeekDays->setEnabled(rbMonthOn->isChecked());
  ufRandomDelay->setEnabled(cbRandomDelay->isChecked());
  ufDelay->setEnabled(cbDelay->isChecked());
  // The last start editor is treated as the event sub-page's; it is editable only while cbActivate
  // is checked.
  const int event = static_cast<int>(dtStart.size()) - 1;
  dtStart[event]->setEnabled(cbActivate->isChecked());
  tmStart[event]->setEnabled(cbActivate->isChecked());
}

void TTaskScheduleDialog::UpdateAccountControls() {
  edPassword->setEnabled(rbPassword->isChecked());
  edUser->setReadOnly(rbLoggedOn->isChecked());
}

void TTaskScheduleDialog::KeepMonth() {
  // Keeps at least one month checked: if the user clears the last one, item 0 is checked again.
  if (clbMonths->CheckedBits() == 0) clbMonths->SetChecked(0, true);
}

void TTaskScheduleDialog::KeepWeekDay(TCheckListCombo* list) {
  // Skipped while the dialog is hidden, so the state pushed before exec is not altered.
  if (isVisible() && list->CheckedBits() == 0) list->SetChecked(0, true);
}

void TTaskScheduleDialog::KeepWeeklyDay() {
  // Re-checks the first day (Monday) only when the user has cleared every day, and never while
  // pushing or hidden.
  if (m_pushing || !isVisible()) return;
  for (const QCheckBox* day : cbWeekDays)
    if (day->isChecked()) return;
  cbWeekDays.first()->setChecked(true);
}

int TTaskScheduleDialog::PageIndex() const { return m_pages->currentIndex(); }

void TTaskScheduleDialog::ShowPage(int page) {
  m_pages->setCurrentIndex(page);
  // Back is enabled on the account page, and on the schedule page only when the program page is in
  // use; it is never enabled on the program page.
  btBack->setEnabled(page == pgAccount || (page == pgSchedule && m_progPage->isEnabled()));
  btNext->setText(page == pgAccount ? DialogsTr("Done") : DialogsTr("Next >"));
}

// Buttons ---------------------------------------------------------------------------------

void TTaskScheduleDialog::NextClick() {
  switch (PageIndex()) {
    case pgProg: {
      // Each page is pulled into the wizard before leaving it. A refusal from CheckTasks keeps the
      // user on the program page with the tasks field focused.
      PullOptions();
      const QString refusal = CheckTasks(m_wizard.Action, m_wizard.Path, m_wizard.Options.Tasks);
      if (!refusal.isEmpty()) {
        Messages().ErrorMsg(refusal);
        edTasks->setFocus();
        return;
      }
      ShowPage(pgSchedule);
      break;
    }
    case pgSchedule:
      PullSchedule();
      ShowPage(pgAccount);
      break;
    // On the account page Next reads "Done".
    default: DoneClick(); break;
  }
}

void TTaskScheduleDialog::BackClick() {
  if (PageIndex() == pgAccount) {
    // Pulling before going back keeps edits when the user returns to this page.
    PullAccount();
    ShowPage(pgSchedule);
  } else if (PageIndex() == pgSchedule && m_progPage->isEnabled()) {
    PullSchedule();
    ShowPage(pgProg);
  }
}

void TTaskScheduleDialog::AdvancedClick() {
  // m_wizard.Schedule is brought up to date before its AdvSet is handed to the dialog.
  PullSchedule();
  TAdvancedScheduleDialog dialog(this);
  dialog.Execute(kDefaultPos, m_wizard.Schedule.AdvSet);
}

void TTaskScheduleDialog::ErrorActionClick() {
  PullOptions();
  // With no end action there is nothing to configure; OptionsChanged also disables the button
  // then.
  if (m_wizard.Options.EndAction == eeNone) return;
  TErrorActionDialog dialog(this);
  // Edited in a local copy and stored only when the dialog is confirmed, so Cancel leaves ActErr
  // unchanged; OptionsChanged then refreshes the summary.
  int mask = m_wizard.Options.ActErr;
  const QPoint at = bbErrorAction->mapToGlobal(QPoint(bbErrorAction->width(), 0));
  if (!dialog.Execute(at, EndActionText(m_wizard.Options.EndAction), mask)) return;
  m_wizard.Options.ActErr = mask;
  OptionsChanged();
}

void TTaskScheduleDialog::UserEventClick() {
  TMemoDialog dialog(this);
  QString text = QueryForEditing(m_wizard.Schedule.Query);
  const QPoint at = btAdvanced->mapToGlobal(QPoint(0, btAdvanced->height()));
  // The query is shown in its editing form and converted back only when the memo is confirmed.
  if (dialog.Execute(at, rbCycle[ceWakeUp]->text(), DialogsTr("Query string to select the event:"), text))
    m_wizard.Schedule.Query = QueryFromEditing(text);
}

void TTaskScheduleDialog::ResetEventClick() { m_wizard.Schedule.Query = QString::fromLatin1(kResumeEventQuery); }

void TTaskScheduleDialog::AddTaskClick() {
  const QString extension = SlActionExtension(m_wizard.Action);
  const QStringList files = QFileDialog::getOpenFileNames(
      this, DialogsTr("Add backup task"), m_wizard.Path,
      SlActionText(m_wizard.Action) + QStringLiteral(" (*") + extension + QStringLiteral(")"));
  // The existing list is kept and the new files are appended. Rewriting also drops empty entries,
  // so "a,,b" becomes "a,b" even when no file is picked.
  QStringList tasks = edTasks->text().split(u',', Qt::SkipEmptyParts);
  for (const QString& file : files)
    tasks.append(file.startsWith(m_wizard.Path) ? file.mid(m_wizard.Path.size()) : file);
  edTasks->setText(tasks.join(u','));
}

void TTaskScheduleDialog::WorkDirClick() {
  TShellDirDialog dialog(this);
  // An empty field starts the browser at PrgPath().
  QString folder = edWorkDir->text().isEmpty() ? PrgPath() : edWorkDir->text();
  if (dialog.Execute(DialogsTr("Select backup directory"), folder, PrgPath())) edWorkDir->setText(folder);
}

// Saving ----------------------------------------------------------------------------------

QString TTaskScheduleDialog::ProgramFile() const { return platform::systemInfo().ExecutablePath(); }

// All three pages are pulled, since the user may finish without passing through every page.
void TTaskScheduleDialog::DoneClick() {
  PullOptions();
  PullSchedule();
  PullAccount();
  int trgNr = -1;
  QString message;
  // Save writes the wizard into m_task and sets trgNr, which stays -1 until then. A failure ends
  // the wizard with result 2.
  if (!m_wizard.Save(*m_task, m_taskArgument, ProgramFile(), trgNr, message)) {
    Messages().ErrorMsg(message);
    m_result = 2;
    done(QDialog::Rejected);
    return;
  }
  TWinTaskFolder& folder = *m_scheduler->TaskFolder();
  const int index = folder.RegisterTask(m_taskName, *m_task, m_wizard.Account.UserName, m_wizard.Account.Password);
  if (index >= 0) {
    // The password is wiped from the wizard and the field as soon as registration succeeds.
    platform::WipeSecret(m_wizard.Account.Password);
    edPassword->clear();
    m_taskNr = index;
    m_trgNr = trgNr;
    m_result = 1;
    done(QDialog::Accepted);
    return;
  }
  const TaskResult code = folder.ErrorCode();
  Messages().ErrorMsg(DialogsTr("Could not create or modify scheduled task!") + u'\n' +
                      SystemErrorText(static_cast<std::uint32_t>(code)) + QStringLiteral(" - ") +
                      folder.ErrorMessage());
  // Registration failures map to a result code, such as 4, which lets the caller run Execute again
  // with retry.
  m_result = RegistrationFailureResult(code);
  if (!m_isNew) folder.Refresh();
  done(QDialog::Rejected);
}

// Execute ---------------------------------------------------------------------------------

int TTaskScheduleDialog::Execute(int index, TSlAction action, const QString& path, const QString& task,
                                 const QString& options, bool retry) {
  // Defaults to the first schedule.
  return Execute(index, 0, action, path, task, options, retry);
}

int TTaskScheduleDialog::Execute(int index, int trgIndex, TSlAction action, const QString& path, const QString& task,
                                 const QString& options, bool retry) {
  int taskNr = -1, trgNr = -1;
  // The out numbers are discarded.
  return Execute(index, trgIndex, action, path, task, options, taskNr, trgNr, retry);
}

int TTaskScheduleDialog::Execute(int index, int trgIndex, TSlAction action, const QString& path, const QString& task,
                                 const QString& options, int& taskNr, int& trgNr, bool retry) {
  if (!IsAvailable()) {
    Messages().ErrorMsg(DialogsTr("Scheduled tasks are not available on this computer!"));
    return 2;
  }
  // On retry the user's options are kept instead of being reloaded from the task.
  const TWizardOptions kept = m_wizard.Options;
  m_wizard.SetAction(action, path);
  m_taskArgument = task;
  m_task.reset();
  ShowActionTexts();
  // A nonzero value (2, 6 or 7) is the final result, returned without showing the wizard.
  const int prepared = PrepareTask(index, trgIndex, options);
  if (prepared != 0) return prepared;
  if (!retry) {
    m_wizard.SetDefaults(platform::Now());
    QString message;
    if (!m_wizard.Load(*m_task, trgIndex, platform::Now(), message)) {
      Messages().ErrorMsg(message);
      m_task.reset();
      return 2;
    }
  } else {
    m_wizard.Options = kept;
  }
  // Arguments the user edited in the shortcut dialog replace those loaded from the task.
  if (action == paStarter && !m_starterArguments.isEmpty()) m_wizard.Arguments = m_starterArguments;
  ShowActionTexts();
  PushState();
  m_progPage->setEnabled(ShowsProgramPage(m_wizard.Action));
  ShowPage(ShowsProgramPage(m_wizard.Action) ? pgProg : pgSchedule);
  // Stays 2 if the window is cancelled or closed; DoneClick overwrites it.
  m_result = 2;
  PlaceDialog(this, kDefaultPos, parentWidget());
  exec();
  // The copy is released once the dialog closes; taskNr and trgNr are written only when the task
  // was saved.
  m_task.reset();
  if (m_result == 1) {
    taskNr = m_taskNr;
    trgNr = m_trgNr;
  }
  return m_result;
}

int TTaskScheduleDialog::PrepareTask(int& index, int& trgIndex, const QString& options) {
  m_starterArguments.clear();
  // Refreshed first, because positions are folder indices that refer to the current contents.
  m_scheduler->Refresh();
  if (index == 0) {
    // Replaces index 0 with the chosen position, or with -1 when a new task is to be made.
    const int chosen = ChooseTask(index, trgIndex);
    if (chosen != 0) return chosen;
  }
  if (index < 0) return PrepareNewTask(index, trgIndex, options);
  // Positions are 1-based: index 3 reads folder task 2.
  const TWinRegisteredTask* registered = m_scheduler->TaskFolder()->GetTask(index - 1);
  if (!registered) return 2;
  m_taskName = registered->TaskName();
  m_task = CopyOf(*registered);
  m_isNew = false;
  if (m_wizard.Action == paStarter) {
    bool cancelled = false;
    EditStarterArguments(cancelled);
    if (cancelled) return 2;
  }
  return 0;
}

int TTaskScheduleDialog::ChooseTask(int& index, int& trgIndex) {
  const TSlAction action = m_wizard.Action;
  TSelectSchedTaskDialog list(this);
  int taskIndex = -1;
  // Result 1 means a task was chosen and 7 that none was found; 6 is passed through and anything
  // else becomes 2.
  const int result =
      list.Execute(SlActionText(action), *m_scheduler, trgIndex, taskIndex, QFileInfo(ProgramFile()).fileName());
  if (result == 1) {
    // taskIndex is 0-based, so task 0 becomes position 1.
    index = taskIndex + 1;
    return 0;
  }
  if (result == 7) {
    // For the starter no new task is offered.
    if (action == paStarter) {
      Messages().InfoMsg(SafeFormat(DialogsTr("No scheduled tasks using %s found!"), {SlActionProgramName(action)}));
      return 7;
    }
    if (!Messages().ConfirmMsg(SafeFormat(DialogsTr("No scheduled tasks using %s found!\r\nCreate new task?"),
                                          {SlActionProgramName(action)})))
      return 7;
    index = -1;
    return 0;
  }
  return result == 6 ? 6 : 2;
}

void TTaskScheduleDialog::EditStarterArguments(bool& cancelled) {
  // The arguments of the first program action, or none when the task has no program action.
  const int action = m_task->IndexOfNextExecAction(0);
  QString arguments = action >= 0 ? m_task->GetAction(action)->Arguments() : QString();
  QString name = m_taskName;
  TShortcutDialog dialog(this);
  // The lock option is shown. On acceptance the new name and arguments are kept; Execute later
  // applies the arguments to the wizard.
  cancelled = !dialog.Execute(DialogsTr("Edit Scheduled Task"), DialogsTr("Name of task:"), true, m_starterGroups, name,
                              arguments, DialogsTr("Next"));
  if (cancelled) return;
  m_taskName = name;
  m_starterArguments = arguments;
}

bool TTaskScheduleDialog::AskTaskName(QString& name) {
  // Asks again until the name is valid or the dialog is cancelled; for example, "  " trims to
  // empty and triggers an error.
  for (;;) {
    TInputStringDialog input(this);
    if (!input.Execute(kDefaultPos, SlActionText(m_wizard.Action), DialogsTr("Name of new scheduled task:"), name))
      return false;
    name = name.trimmed();
    if (!name.isEmpty() && !HasInvalidNameChars(name)) return true;
    Messages().ErrorMsg(DialogsTr("Task Scheduler") + u'\n' + InvalidNameMessage(name));
  }
}

int TTaskScheduleDialog::PrepareNewTask(int& index, int& trgIndex, const QString& options) {
  const TSlAction action = m_wizard.Action;
  QString name = SlActionTaskName(action, m_taskArgument);
  TWinTaskFolder& folder = *m_scheduler->TaskFolder();
  // At most two passes: first the default name, then (for engine actions only) the name the user
  // gives. A match on either pass offers to edit the existing task.
  for (bool asked = false;; asked = true) {
    const int existing = folder.IndexOfTask(name);
    if (existing >= 0) {
      if (!Messages().ConfirmMsg(SafeFormat(DialogsTr("Task \"%s\" already exists - edit?"), {name}))) return 2;
      // The folder index is 0-based, hence +1.
      index = existing + 1;
      trgIndex = 0;
      m_taskName = folder.GetTask(existing)->TaskName();
      m_task = CopyOf(*folder.GetTask(existing));
      m_isNew = false;
      return 0;
    }
    // The engine's tasks are named by the user; a name given there is looked up as well.
    if (asked || !IsEngineAction(action)) break;
    if (!AskTaskName(name)) return 2;
  }
  try {
    m_task = m_scheduler->NewTask();
    // With -2, the definition comes from the XML file named by m_taskArgument; an unreadable file
    // raises an error that the catch below turns into 2.
    if (index == -2) {
      QFile file(m_taskArgument);
      if (!file.open(QIODevice::ReadOnly)) throw ETaskSchedulerError(kResultFileNotFound);
      m_task->SetXmlText(TTaskDefinition::Parse(file.readAll())->XmlText());
    }
  } catch (const ESlError& error) {
    Messages().ErrorMsg(DialogsTr("Error creating new scheduled task!") + QStringLiteral("\n- ") + error.Message());
    m_task.reset();
    return 2;
  }
  // An imported definition keeps its own fields; only a fresh task gets these defaults and a
  // program action.
  if (index != -2) {
    const platform::SystemInfo& system = platform::systemInfo();
    m_task->SetDescription(DialogsTr("This task was created by Stowline"));
    m_task->SetAuthor(system.UserName());
    m_task->SetUserId(system.ComputerName().isEmpty() ? system.UserName()
                                                      : system.ComputerName() + u'\\' + system.UserName());
    m_task->SetLogonType(ltToken);
    m_task->SetDate(platform::Now());
    TWinTaskAction* program = m_task->NewAction(taExec);
    program->SetApplicationPath(QuoteIfBlank(ProgramFile()));
    program->SetArguments(PreparedArguments(action, m_wizard.Path, m_taskArgument, options));
  }
  m_taskName = name;
  m_isNew = true;
  trgIndex = 0;
  return 0;
}

// What the main windows offer around the wizard -------------------------------------------

void TTaskScheduleDialog::InitTaskScheduler(TWinTaskScheduler* scheduler) { m_scheduler = scheduler; }

int TTaskScheduleDialog::GetActiveTasks(const QString& filter, QList<QPair<QString, int>>& list) {
  list.clear();
  // Without a scheduler the list stays empty; the result is 0 in every case.
  if (!m_scheduler) return 0;
  m_scheduler->Refresh();
  list = ActiveTasks(*m_scheduler->TaskFolder(), filter);
  return 0;
}

int TTaskScheduleDialog::GetUserTask(TSlAction action, const QString& userId) {
  if (!m_scheduler) return 0;
  m_scheduler->Refresh();
  return UserTaskPosition(*m_scheduler->TaskFolder(), action, userId);
}

QString TTaskScheduleDialog::GetStatus(int index) {
  return m_scheduler && m_scheduler->TaskFolder() ? TaskStatusText(*m_scheduler->TaskFolder(), index) : QString();
}

void TTaskScheduleDialog::RunTask(int index) {
  // index is a 1-based position; no scheduler or no task at that position does nothing.
  TWinRegisteredTask* task = m_scheduler ? m_scheduler->TaskFolder()->GetTask(index - 1) : nullptr;
  if (!task) return;
  try {
    task->Run();
  } catch (const ETaskSchedulerError& error) {
    Messages().ErrorMsg(error.Message());
  }
}

void TTaskScheduleDialog::DeleteTask(int index) {
  TWinRegisteredTask* task = m_scheduler ? m_scheduler->TaskFolder()->GetTask(index - 1) : nullptr;
  if (!task) return;
  TWinTaskFolder& folder = *m_scheduler->TaskFolder();
  if (!folder.DeleteTask(task->TaskName())) Messages().ErrorMsg(folder.ErrorMessage());
}

int TTaskScheduleDialog::OfferUserTask(TSlAction action, const QString& userId, const QString& title) {
  const int index = GetUserTask(action, userId);
  if (index <= 0) return 0;
  // The order matches the button list passed to Choice, so the returned index selects the case;
  // Edit is the default.
  enum { ocRun, ocEdit, ocRemove };
  const int choice =
      Messages().Choice(title, GetStatus(index), {DialogsTr("Run"), DialogsTr("Edit"), DialogsTr("Remove")}, ocEdit);
  switch (choice) {
    case ocRun: RunTask(index); return -1;
    case ocEdit: return index;
    case ocRemove: DeleteTask(index); return -1;
    default: return -1;
  }
}

int TTaskScheduleDialog::DeleteTrigger(int index, int trgIndex) {
  TWinRegisteredTask* registered = m_scheduler ? m_scheduler->TaskFolder()->GetTask(index - 1) : nullptr;
  if (!registered) return 2;
  const QString name = registered->TaskName();
  // The schedule is removed from a copy, which is then registered again under the same name.
  std::unique_ptr<TWinTask> task = CopyOf(*registered);
  if (!task->DeleteTrigger(trgIndex)) {
    // Shown 1-based.
    Messages().ErrorMsg(SafeFormat(DialogsTr("Error deleting schedule %u"), {trgIndex + 1}));
    return 2;
  }
  QString password;
  // Tasks not using token logon need a password to re-register; cancelling the prompt gives 2.
  if (task->LogonType() != ltToken) {
    const std::optional<QString> given =
        AskPassword(SlActionText(m_wizard.Action), DialogsTr("To change this scheduled task requires a password!"));
    if (!given) return 2;
    password = *given;
  }
  TWinTaskFolder& folder = *m_scheduler->TaskFolder();
  const int registeredIndex = folder.RegisterTask(name, *task, task->UserId(), password);
  // Wiped right after registering, whether or not it succeeded.
  platform::WipeSecret(password);
  if (registeredIndex >= 0) return 1;
  const TaskResult code = folder.ErrorCode();
  const QString system = SystemErrorText(static_cast<std::uint32_t>(code));
  // Only the low 16 bits are compared. A code whose low word is in 1326..1332 gives result 4 with
  // the generic message; other codes show the folder's message and give 2.
  const int low = static_cast<int>(static_cast<std::uint32_t>(code) & 0xFFFF);
  int result = 2;
  if (low >= 1326 && low <= 1332) {
    Messages().ErrorMsg(system + u'\n' + DialogsTr("Could not create or modify scheduled task!"));
    result = 4;
  } else {
    Messages().ErrorMsg(system + QStringLiteral(" - \"") + folder.ErrorMessage() + u'"');
  }
  // The folder is refreshed after a failed registration.
  folder.Refresh();
  return result;
}

}  // namespace sl
