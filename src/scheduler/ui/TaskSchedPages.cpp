// The wizard's pages: building the controls, and moving the state between them and the
// wizard's core.
#include "common/InitProg.h"
#include "common/Translation.h"
#include "scheduler/WinTaskConsts.h"
#include "scheduler/ui/SchedUi.h"
#include "scheduler/ui/TaskSchedDlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace sl {

namespace {

QLineEdit* Edit(QWidget* parent, const QString& hint) {
  auto* edit = new QLineEdit(parent);
  edit->setToolTip(hint);
  return edit;
}

QComboBox* Combo(QWidget* parent, const QStringList& items, const QString& hint) {
  auto* combo = new QComboBox(parent);
  combo->addItems(items);
  combo->setToolTip(hint);
  return combo;
}

}  // namespace

// Builds the program page on a three-column grid: rows 0 to 8 hold the controls, row 9 takes the
// spare height so they stay at the top, and column 1 takes the spare width.
QWidget* TTaskScheduleDialog::BuildProgPage() {
  auto* page = new QWidget(this);
  auto* grid = new QGridLayout(page);
  // laTasks gets no text here; setBuddy makes the label's mnemonic move the focus to edTasks.
  laTasks = new QLabel(page);
  edTasks = Edit(page, QString());
  btAddTask = new QPushButton(DialogsTr("Add backup task"), page);
  laTasks->setBuddy(edTasks);
  grid->addWidget(laTasks, 0, 0, 1, 3);
  grid->addWidget(edTasks, 1, 0, 1, 2);
  grid->addWidget(btAddTask, 1, 2);
  auto* workLabel = new QLabel(DialogsTr("Start in (optional):"), page);
  // The tooltip reuses the label's text, so both show the same translation.
  edWorkDir = Edit(page, workLabel->text());
  btWorkDir = new QToolButton(page);
  btWorkDir->setText(QStringLiteral("…"));
  btWorkDir->setToolTip(DialogsTr("Select backup directory"));
  auto* workRow = new QHBoxLayout;
  workRow->addWidget(edWorkDir, 1);
  workRow->addWidget(btWorkDir);
  grid->addWidget(workLabel, 2, 0);
  grid->addLayout(workRow, 2, 1, 1, 2);
  auto* iniLabel = new QLabel(DialogsTr("Ini file:"), page);
  edIniFile = Edit(page, iniLabel->text());
  grid->addWidget(iniLabel, 3, 0);
  grid->addWidget(edIniFile, 3, 1, 1, 2);

  // The option controls get their own four-column grid; columns 1 and 3 hold the combos and the
  // spin box, and only those stretch.
  auto* options = new QGroupBox(page);
  auto* form = new QGridLayout(options);
  cbHide = new QCheckBox(DialogsTr("No splash screen"), options);
  cbParallel = new QCheckBox(DialogsTr("Parallel processing of tasks"), options);
  form->addWidget(cbHide, 0, 0, 1, 2);
  form->addWidget(cbParallel, 0, 2, 1, 2);
  form->addWidget(new QLabel(DialogsTr("Status window"), options), 1, 0);
  // The item order fixes the meaning of o.Prompt: PushOptions and PullOptions exchange the combo's
  // index directly, so index 0 is "Wait for prompt" and 4 is "Not visible except on errors".
  // Reordering these items changes what stored values mean.
  cbxPrompt = Combo(options,
                    {DialogsTr("Wait for prompt"), DialogsTr("Close automatically"), DialogsTr("Not visible"),
                     DialogsTr("Wait only on errors"), DialogsTr("Not visible except on errors")},
                    DialogsTr("Status window"));
  form->addWidget(cbxPrompt, 1, 1);
  form->addWidget(new QLabel(DialogsTr("Close after:"), options), 1, 2);
  reWait = new QSpinBox(options);
  // PushOptions passes o.Wait straight to setValue, and QSpinBox clamps it into 1 to 99, so a
  // stored 0 shows and is pulled back as 1.
  reWait->setRange(1, 99);
  reWait->setMaximumWidth(90);
  reWait->setToolTip(DialogsTr("Close after:"));
  form->addWidget(reWait, 1, 3);
  form->addWidget(new QLabel(DialogsTr("Process priority"), options), 2, 0);
  // Indexes 0 to 2 here match the qBound limit of 2 in PushOptions.
  cbxPriority =
      Combo(options, {DialogsTr("Normal"), DialogsTr("Low"), DialogsTr("High")}, DialogsTr("Process priority"));
  form->addWidget(cbxPriority, 2, 1);
  form->addWidget(new QLabel(DialogsTr("Log mode"), options), 2, 2);
  // Indexes 0 to 3 here match the qBound limit of 3 in PushOptions.
  cbLog = Combo(options, {DialogsTr("As in task"), DialogsTr("Short"), DialogsTr("Long"), DialogsTr("Verbose")},
                DialogsTr("Log mode"));
  form->addWidget(cbLog, 2, 3);
  form->setColumnStretch(1, 1);
  form->setColumnStretch(3, 1);
  grid->addWidget(options, 4, 0, 1, 3);

  rgEnd = new QGroupBox(DialogsTr("Subsequent action"), page);
  auto* endGrid = new QGridLayout(rgEnd);
  // The button group belongs to the dialog, and each radio button's id is its position in ends (0
  // to 5). PullOptions stores that id as o.EndAction. The group is exclusive, so checking one
  // button unchecks the rest.
  m_end = new QButtonGroup(this);
  const QStringList ends = {DialogsTr("None"),   DialogsTr("Standby"),  DialogsTr("Hibernate"),
                            DialogsTr("Logoff"), DialogsTr("Shutdown"), DialogsTr("Restart")};
  for (int i = 0; i < ends.size(); ++i) {
    auto* button = new QRadioButton(ends[i], rgEnd);
    m_end->addButton(button, i);
    // i / 3 and i % 3 place the six buttons in two rows of three; for example "Logoff" (i = 3)
    // goes to row 1, column 0.
    endGrid->addWidget(button, i / 3, i % 3);
    rbEnd.append(button);
  }
  bbErrorAction = new QPushButton(DialogsTr("Error handling"), rgEnd);
  // The error-handling button spans both radio rows in column 3 and is centred vertically beside
  // them.
  endGrid->addWidget(bbErrorAction, 0, 3, 2, 1, Qt::AlignVCenter);
  endGrid->setColumnStretch(2, 1);
  grid->addWidget(rgEnd, 5, 0, 1, 3);

  auto* optionsLabel = new QLabel(DialogsTr("Command line parameters:"), page);
  edOptions = Edit(page, optionsLabel->text());
  // The user cannot type in this field; only code sets its text. Free-form parameters go into
  // edUserOptions below it.
  edOptions->setReadOnly(true);
  edUserOptions = Edit(page, DialogsTr("User-defined parameters"));
  edUserOptions->setPlaceholderText(DialogsTr("User-defined parameters"));
  grid->addWidget(optionsLabel, 6, 0, 1, 3);
  grid->addWidget(edOptions, 7, 0, 1, 3);
  grid->addWidget(edUserOptions, 8, 0, 1, 3);
  grid->setColumnStretch(1, 1);
  grid->setRowStretch(9, 1);
  return page;
}

// The start date and time of a sub-page (with "Activate:" on the event page).
QWidget* TTaskScheduleDialog::StartRow(QWidget* page, bool withActivate) {
  // Each call appends its date and time editors to dtStart and tmStart, so the lists follow the
  // call order in BuildSchedulePages: daily, weekly, monthly, one time, then the event page.
  // PullSchedule reads only the first pair.
  auto* row = new QWidget(page);
  auto* layout = new QHBoxLayout(row);
  // Zero margins keep the row's editors flush with the other controls of the sub-page.
  layout->setContentsMargins(0, 0, 0, 0);
  if (withActivate) {
    // cbActivate is assigned only on this branch. BuildSchedulePages passes true once, for the
    // event page, so PushSchedule and PullSchedule can use cbActivate only after that page is
    // built.
    cbActivate = new QCheckBox(DialogsTr("Activate:"), row);
    layout->addWidget(cbActivate);
  } else {
    layout->addWidget(new QLabel(DialogsTr("Start:"), row));
  }
  QDateEdit* date = NewDateEdit(row);
  date->setToolTip(DialogsTr("Start date"));
  auto* time = new QTimeEdit(row);
  // The time format comes from the program's locale settings, not from QLocale.
  time->setDisplayFormat(ProgramInfo().LocaleFormats.TimePickerFormat);
  time->setToolTip(DialogsTr("Start time"));
  layout->addWidget(date);
  layout->addWidget(time);
  layout->addStretch(1);
  dtStart.append(date);
  tmStart.append(time);
  return row;
}

// Five sub-pages are added in this order, and the order is each page's index in pcSchedule: daily
// 0, weekly 1, monthly 2, one time 3, and the shared logon/wake-up page 4.
QWidget* TTaskScheduleDialog::BuildSchedulePages() {
  pcSchedule = new QStackedWidget(this);
  // Daily.
  auto* daily = new QWidget(pcSchedule);
  auto* dailyBox = new QGridLayout(daily);
  dailyBox->addWidget(StartRow(daily, false), 0, 0, 1, 3);
  rbEveryDay = new QRadioButton(DialogsTr("Every day"), daily);
  rbEveryDays = new QRadioButton(DialogsTr("Every"), daily);
  seDays = new QSpinBox(daily);
  // An interval of one day is covered by rbEveryDay, so the "Every N days" spin box starts at 2.
  seDays->setRange(2, 99);
  seDays->setToolTip(DialogsTr("days"));
  dailyBox->addWidget(rbEveryDay, 1, 0, 1, 3);
  dailyBox->addWidget(rbEveryDays, 2, 0);
  dailyBox->addWidget(seDays, 2, 1);
  dailyBox->addWidget(new QLabel(DialogsTr("days"), daily), 2, 2);
  dailyBox->setColumnStretch(2, 1);
  dailyBox->setRowStretch(3, 1);
  pcSchedule->addWidget(daily);
  // Weekly.
  auto* weekly = new QWidget(pcSchedule);
  auto* weeklyBox = new QGridLayout(weekly);
  weeklyBox->addWidget(StartRow(weekly, false), 0, 0, 1, 4);
  weeklyBox->addWidget(new QLabel(DialogsTr("Every"), weekly), 1, 0);
  seWeeks = new QSpinBox(weekly);
  seWeeks->setRange(1, 99);
  seWeeks->setToolTip(DialogsTr("weeks"));
  weeklyBox->addWidget(seWeeks, 1, 1);
  weeklyBox->addWidget(new QLabel(DialogsTr("weeks"), weekly), 1, 2, 1, 2);
  // The default-constructed QLocale supplies the day and month names for this page and the monthly
  // page.
  const QLocale locale;
  auto* dayGrid = new QGridLayout;
  for (int day = 0; day < 7; ++day) {
    // dayName takes 1 for Monday through 7 for Sunday, so box index day is the weekday that bit
    // day of WeekDays stands for. Four boxes go on each row; day 4 (Friday) lands at row 1, column
    // 0.
    auto* box = new QCheckBox(locale.dayName(day + 1), weekly);  // Monday = 1
    dayGrid->addWidget(box, day / 4, day % 4);
    cbWeekDays.append(box);
  }
  weeklyBox->addLayout(dayGrid, 2, 0, 1, 4);
  weeklyBox->setColumnStretch(3, 1);
  weeklyBox->setRowStretch(3, 1);
  pcSchedule->addWidget(weekly);
  // Monthly.
  auto* monthly = new QWidget(pcSchedule);
  auto* monthlyBox = new QGridLayout(monthly);
  monthlyBox->addWidget(StartRow(monthly, false), 0, 0, 1, 3);
  rbMonthDays = new QRadioButton(DialogsTr("Days:"), monthly);
  clbDays = new TCheckListCombo(monthly);
  QStringList days;
  // Items 0 to 30 hold the day numbers 1 to 31, and a 32nd item holds WeekOfMonthText(4).
  for (int day = 1; day <= 31; ++day) days.append(QString::number(day));
  days.append(WeekOfMonthText(4));
  clbDays->SetItems(days);
  clbDays->setToolTip(DialogsTr("Days:"));
  monthlyBox->addWidget(rbMonthDays, 1, 0);
  monthlyBox->addWidget(clbDays, 1, 1, 1, 2);
  rbMonthOn = new QRadioButton(DialogsTr("On:"), monthly);
  clbWeeks = new TCheckListCombo(monthly);
  // Five items, indexes 0 to 4, built from WeekOfMonthText.
  clbWeeks->SetItems(
      {WeekOfMonthText(0), WeekOfMonthText(1), WeekOfMonthText(2), WeekOfMonthText(3), WeekOfMonthText(4)});
  clbWeeks->setMinimumContentsLength(8);
  clbWeekDays = new TCheckListCombo(monthly);
  QStringList weekDays;
  // The names run from Monday (1) to Sunday (7), the same order as cbWeekDays on the weekly page.
  for (int day = 1; day <= 7; ++day) weekDays.append(locale.dayName(day));
  clbWeekDays->SetItems(weekDays);
  clbWeekDays->setMinimumContentsLength(9);
  monthlyBox->addWidget(rbMonthOn, 2, 0);
  monthlyBox->addWidget(clbWeeks, 2, 1);
  monthlyBox->addWidget(clbWeekDays, 2, 2);
  monthlyBox->addWidget(new QLabel(DialogsTr("Months:"), monthly), 3, 0);
  clbMonths = new TCheckListCombo(monthly);
  QStringList months;
  // monthName takes 1 to 12, so item 0 is January.
  for (int month = 1; month <= 12; ++month) months.append(locale.monthName(month));
  clbMonths->SetItems(months);
  clbMonths->setToolTip(DialogsTr("Months:"));
  monthlyBox->addWidget(clbMonths, 3, 1, 1, 2);
  monthlyBox->setColumnStretch(2, 1);
  monthlyBox->setRowStretch(4, 1);
  pcSchedule->addWidget(monthly);
  // One time.
  auto* once = new QWidget(pcSchedule);
  auto* onceBox = new QVBoxLayout(once);
  onceBox->addWidget(StartRow(once, false));
  cbRandomDelay = new QCheckBox(DialogsTr("Delay task for up to (random delay):"), once);
  // The random-delay field offers the same three units as the event page's ufDelay.
  ufRandomDelay = new TUnitField({tuHours, tuMinutes, tuSeconds}, DelayUnitText, DelayAfterUnitChange, once);
  onceBox->addWidget(cbRandomDelay);
  onceBox->addWidget(ufRandomDelay);
  onceBox->addStretch(1);
  pcSchedule->addWidget(once);
  // Logon and wake-up.
  auto* event = new QWidget(pcSchedule);
  auto* eventBox = new QVBoxLayout(event);
  // This is the only StartRow call with withActivate true, so this page's start row carries the
  // "Activate:" check box instead of a "Start:" label.
  eventBox->addWidget(StartRow(event, true));
  cbDelay = new QCheckBox(DialogsTr("Delay task for:"), event);
  ufDelay = new TUnitField({tuHours, tuMinutes, tuSeconds}, DelayUnitText, DelayAfterUnitChange, event);
  eventBox->addWidget(cbDelay);
  eventBox->addWidget(ufDelay);
  // The label is created empty; no text is set in this file.
  laLogonUser = new QLabel(event);
  eventBox->addWidget(laLogonUser);
  auto* eventButtons = new QHBoxLayout;
  btUserEvent = new QPushButton(DialogsTr("User defined event"), event);
  btResetEvent = new QPushButton(DialogsTr("Reset to default event"), event);
  eventButtons->addWidget(btUserEvent);
  eventButtons->addWidget(btResetEvent);
  eventButtons->addStretch(1);
  eventBox->addLayout(eventButtons);
  eventBox->addStretch(1);
  pcSchedule->addWidget(event);
  return pcSchedule;
}

// Builds the schedule page: the cycle radio buttons in a column on the left, and on the right the
// stacked sub-pages with the advanced-settings button below them.
QWidget* TTaskScheduleDialog::BuildSchedulePage() {
  auto* page = new QWidget(this);
  auto* layout = new QVBoxLayout(page);
  laTrigger = new QLabel(page);
  QFont bold = laTrigger->font();
  bold.setBold(true);
  laTrigger->setFont(bold);
  layout->addWidget(laTrigger);
  auto* row = new QHBoxLayout;
  rgCycle = new QGroupBox(DialogsTr("Perform this task:"), page);
  auto* cycles = new QVBoxLayout(rgCycle);
  // Button ids are positions in names (0 to 5); PullSchedule stores the checked id as s.Cycle, and
  // PushSchedule looks the button up by that id.
  m_cycle = new QButtonGroup(this);
  const QStringList names = {DialogsTr("Daily"),         DialogsTr("Weekly"),   DialogsTr("Monthly"),
                             DialogsTr("One time only"), DialogsTr("On logon"), DialogsTr("On waking up the computer")};
  for (int i = 0; i < names.size(); ++i) {
    auto* button = new QRadioButton(names[i], rgCycle);
    m_cycle->addButton(button, i);
    cycles->addWidget(button);
    rbCycle.append(button);
  }
  cycles->addStretch(1);
  row->addWidget(rgCycle);
  auto* schedule = new QGroupBox(page);
  auto* scheduleBox = new QVBoxLayout(schedule);
  // Stretch factor 1 gives the stacked sub-pages all extra height, keeping the advanced button at
  // the bottom.
  scheduleBox->addWidget(BuildSchedulePages(), 1);
  btAdvanced = new QPushButton(DialogsTr("Advanced settings ..."), schedule);
  auto* advancedRow = new QHBoxLayout;
  // The stretch before the button pushes it to the right edge.
  advancedRow->addStretch(1);
  advancedRow->addWidget(btAdvanced);
  scheduleBox->addLayout(advancedRow);
  row->addWidget(schedule, 1);
  layout->addLayout(row, 1);
  cbEnabled = new QCheckBox(DialogsTr("Schedule enabled"), page);
  layout->addWidget(cbEnabled);
  return page;
}

QWidget* TTaskScheduleDialog::BuildAccountPage() {
  auto* page = new QWidget(this);
  auto* layout = new QVBoxLayout(page);
  auto* title = new QLabel(DialogsTr("User account"), page);
  QFont bold = title->font();
  bold.setBold(true);
  title->setFont(bold);
  layout->addWidget(title);
  auto* form = new QFormLayout;
  edDescription = Edit(page, DialogsTr("Description:"));
  form->addRow(DialogsTr("Description:"), edDescription);
  layout->addLayout(form);
  auto* start = new QGroupBox(DialogsTr("Start this task:"), page);
  auto* startBox = new QGridLayout(start);
  // These two radio buttons are not in a QButtonGroup. They share the parent start, so Qt's
  // automatic exclusivity among siblings still keeps only one checked.
  rbLoggedOn = new QRadioButton(DialogsTr("As logged-on user"), start);
  rbPassword = new QRadioButton(DialogsTr("As any user with password"), start);
  startBox->addWidget(rbLoggedOn, 0, 0, 1, 2);
  startBox->addWidget(rbPassword, 1, 0, 1, 2);
  startBox->addWidget(new QLabel(DialogsTr("User name:"), start), 2, 0);
  edUser = Edit(start, DialogsTr("User name:"));
  startBox->addWidget(edUser, 2, 1);
  startBox->addWidget(new QLabel(DialogsTr("Password:"), start), 3, 0);
  edPassword = Edit(start, DialogsTr("Password:"));
  // Password echo mode masks the typed characters.
  edPassword->setEchoMode(QLineEdit::Password);
  startBox->addWidget(edPassword, 3, 1);
  startBox->setColumnStretch(1, 1);
  layout->addWidget(start);
  cbHighest = new QCheckBox(DialogsTr("Run with highest privileges"), page);
  layout->addWidget(cbHighest);
  layout->addStretch(1);
  return page;
}

// State -> controls -----------------------------------------------------------------------

void TTaskScheduleDialog::PushOptions() {
  // The combo indexes and the end action are clamped with qBound, so an out-of-range stored value
  // selects the nearest item. For example, Prompt 7 shows index 4, and an EndAction of 9 gets
  // button 5 rather than the null pointer that QButtonGroup::button returns for an unknown id.
  const TWizardOptions& o = m_wizard.Options;
  edTasks->setText(o.Tasks);
  edWorkDir->setText(o.WorkDir);
  edIniFile->setText(o.IniFile);
  cbHide->setChecked(o.Hide);
  cbParallel->setChecked(o.Parallel);
  cbxPrompt->setCurrentIndex(qBound(0, o.Prompt, 4));
  reWait->setValue(o.Wait);
  cbxPriority->setCurrentIndex(qBound(0, o.Priority, 2));
  cbLog->setCurrentIndex(qBound(0, o.LogMode, 3));
  m_end->button(qBound(0, o.EndAction, 5))->setChecked(true);
  edUserOptions->setText(o.UserOptions);
}

void TTaskScheduleDialog::PushSchedule() {
  const TWizardSchedule& s = m_wizard.Schedule;
  // The bold title text depends on m_wizard.TriggerIndex, not on the schedule itself.
  laTrigger->setText(TriggerTitle(m_wizard.TriggerIndex));
  m_cycle->button(s.Cycle)->setChecked(true);
  cbEnabled->setChecked(s.Enabled);
  // The start time is handed to StartChanged; this method does not write to the start editors
  // directly.
  StartChanged(s.Start);
  (s.EveryDay ? rbEveryDay : rbEveryDays)->setChecked(true);
  seDays->setValue(s.DaysInterval);
  seWeeks->setValue(s.WeeksInterval);
  // Bit day of WeekDays checks box day; for example, WeekDays 5 (binary 101) checks Monday and
  // Wednesday.
  for (int day = 0; day < cbWeekDays.size(); ++day) cbWeekDays[day]->setChecked((s.WeekDays >> day) & 1u);
  (s.ByWeekday ? rbMonthOn : rbMonthDays)->setChecked(true);
  // The four monthly masks go to the check-list combos unchanged; PullSchedule reads them back
  // with CheckedBits.
  clbDays->SetCheckedBits(s.MonthDays);
  clbWeeks->SetCheckedBits(s.MonthWeeks);
  clbWeekDays->SetCheckedBits(s.MonthWeekDays);
  clbMonths->SetCheckedBits(s.Months);
  cbRandomDelay->setChecked(s.UseRandomDelay);
  ufRandomDelay->Show(DelayShown(s.RandomDelay));
  cbActivate->setChecked(s.Activate);
  cbDelay->setChecked(s.UseDelay);
  ufDelay->Show(DelayShown(s.Delay));
}

// m_pushing is true only while the controls are set from m_wizard. It is cleared before
// CycleClick, OptionsChanged and UpdateAccountControls, which run once here after all pages have
// their values.
void TTaskScheduleDialog::PushState() {
  m_pushing = true;
  PushOptions();
  PushSchedule();
  const TWizardAccount& a = m_wizard.Account;
  edDescription->setText(a.Description);
  (a.LoggedOnUser ? rbLoggedOn : rbPassword)->setChecked(true);
  edUser->setText(a.UserName);
  edPassword->setText(a.Password);
  cbHighest->setChecked(a.Highest);
  m_pushing = false;
  CycleClick(m_wizard.Schedule.Cycle);
  OptionsChanged();
  UpdateAccountControls();
}

// Controls -> state -----------------------------------------------------------------------

void TTaskScheduleDialog::PullOptions() {
  // The text fields are trimmed, and combo selections are stored as indexes, the reverse of
  // PushOptions.
  TWizardOptions& o = m_wizard.Options;
  o.Tasks = edTasks->text().trimmed();
  o.WorkDir = edWorkDir->text().trimmed();
  o.IniFile = edIniFile->text().trimmed();
  o.Hide = cbHide->isChecked();
  o.Parallel = cbParallel->isChecked();
  o.Prompt = cbxPrompt->currentIndex();
  o.Wait = reWait->value();
  o.Priority = cbxPriority->currentIndex();
  o.LogMode = cbLog->currentIndex();
  // checkedId is -1 when no end-action button is checked; after PushOptions one always is.
  o.EndAction = m_end->checkedId();
  o.UserOptions = edUserOptions->text().trimmed();
}

void TTaskScheduleDialog::PullSchedule() {
  TWizardSchedule& s = m_wizard.Schedule;
  s.Cycle = m_cycle->checkedId();
  s.Enabled = cbEnabled->isChecked();
  // Only the first start editor pair, from the daily page, is read; the other sub-pages' start
  // editors are not read here.
  s.Start = QDateTime(dtStart.first()->date(), tmStart.first()->time());
  s.EveryDay = rbEveryDay->isChecked();
  s.DaysInterval = seDays->value();
  s.WeeksInterval = seWeeks->value();
  // The mask is cleared and then rebuilt from the boxes; Monday and Wednesday checked give 1 + 4 =
  // 5.
  s.WeekDays = 0;
  for (int day = 0; day < cbWeekDays.size(); ++day)
    if (cbWeekDays[day]->isChecked()) s.WeekDays |= 1u << day;
  s.ByWeekday = rbMonthOn->isChecked();
  s.MonthDays = clbDays->CheckedBits();
  s.MonthWeeks = clbWeeks->CheckedBits();
  s.MonthWeekDays = clbWeekDays->CheckedBits();
  s.Months = clbMonths->CheckedBits();
  s.UseRandomDelay = cbRandomDelay->isChecked();
  // RandomDelay is computed by UnitSeconds from the field's current value and unit.
  s.RandomDelay = UnitSeconds(ufRandomDelay->Value(), ufRandomDelay->Unit());
  s.Activate = cbActivate->isChecked();
  s.UseDelay = cbDelay->isChecked();
  s.Delay = UnitSeconds(ufDelay->Value(), ufDelay->Unit());
}

void TTaskScheduleDialog::PullAccount() {
  TWizardAccount& a = m_wizard.Account;
  // The description and password keep surrounding spaces; only the user name is trimmed.
  a.Description = edDescription->text();
  a.LoggedOnUser = rbLoggedOn->isChecked();
  a.UserName = edUser->text().trimmed();
  a.Password = edPassword->text();
  a.Highest = cbHighest->isChecked();
}

}  // namespace sl
