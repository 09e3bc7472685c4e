/*
 * A modal dialog that edits a schedule's TAdvancedSettings. Execute loads the settings into the
 * controls, runs the dialog, and on OK replaces them with Result. The expiry, repeat and limit
 * check boxes enable their dependent fields through UpdateControls, and the AC-power box governs
 * the battery box. Interval, duration and limit are shown in unit fields and turned back into
 * minutes by UnitMinutes.
 */
#include "scheduler/ui/AdvancedScheduleDlg.h"

#include "common/InitProg.h"
#include "common/Translation.h"
#include "common/ui/ListDialogs.h"
#include "common/ui/Placement.h"
#include "platform/Clock.h"
#include "scheduler/ui/SchedUi.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace sl {

TAdvancedScheduleDialog::TAdvancedScheduleDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("AdvancedScheduleDialog"));
  setWindowTitle(DialogsTr("Advanced Schedule Options"));
  auto* layout = new QVBoxLayout(this);

  auto* schedule = new QGroupBox(this);
  auto* grid = new QGridLayout(schedule);
  cbExpire = new QCheckBox(DialogsTr("Expire:"), schedule);
  dtEndDate = NewDateEdit(schedule);
  tmEndTime = new QTimeEdit(schedule);
  tmEndTime->setDisplayFormat(ProgramInfo().LocaleFormats.TimePickerFormat);
  auto* expiry = new QHBoxLayout;
  expiry->addWidget(dtEndDate);
  expiry->addWidget(tmEndTime);
  expiry->addStretch(1);
  grid->addWidget(cbExpire, 0, 0);
  grid->addLayout(expiry, 0, 1);

  cbRepeat = new QCheckBox(DialogsTr("Repeat task:"), schedule);
  grid->addWidget(cbRepeat, 1, 0);
  // Interval and duration offer hours and minutes. The limit also offers days.
  const QList<TTimeUnit> hoursMinutes{tuHours, tuMinutes};
  laEvery = new QLabel(DialogsTr("Every:"), schedule);
  ufInterval = new TUnitField(hoursMinutes, AdvancedUnitText, RepetitionAfterUnitChange, schedule);
  laDuration = new QLabel(DialogsTr("for a duration of:"), schedule);
  ufDuration = new TUnitField(hoursMinutes, AdvancedUnitText, RepetitionAfterUnitChange, schedule);
  auto* repetition = new QGridLayout;
  // Indents the repetition fields under their check box, in the same way as the battery box under
  // the AC-power box.
  repetition->setContentsMargins(20, 0, 0, 0);
  repetition->addWidget(laEvery, 0, 0);
  repetition->addWidget(ufInterval, 0, 1);
  repetition->addWidget(laDuration, 1, 0);
  repetition->addWidget(ufDuration, 1, 1);
  cbStopEnd = new QCheckBox(DialogsTr("Stop all running tasks at end of repetition duration"), schedule);
  repetition->addWidget(cbStopEnd, 2, 0, 1, 2);
  grid->addLayout(repetition, 2, 0, 1, 2);

  cbLimit = new QCheckBox(DialogsTr("Stop task if it runs longer than:"), schedule);
  ufLimit = new TUnitField({tuDays, tuHours, tuMinutes}, AdvancedUnitText, LimitAfterUnitChange, schedule);
  grid->addWidget(cbLimit, 3, 0);
  grid->addWidget(ufLimit, 3, 1);
  grid->setColumnStretch(1, 1);
  layout->addWidget(schedule);

  auto* conditions = new QGroupBox(this);
  auto* boxes = new QVBoxLayout(conditions);
  cbReRun = new QCheckBox(DialogsTr("Run task as soon as possible after a scheduled start is missed"), conditions);
  cbPowerOnly = new QCheckBox(DialogsTr("Start the task only if the computer is on AC power"), conditions);
  cbStopBattery = new QCheckBox(DialogsTr("Stop if the computer switches to battery power"), conditions);
  cbWakeUp = new QCheckBox(DialogsTr("Wake the computer to run this task"), conditions);
  cbNetwork = new QCheckBox(DialogsTr("Start the task only if a network connection is available"), conditions);
  for (QCheckBox* box : {cbReRun, cbPowerOnly, cbStopBattery, cbWakeUp, cbNetwork}) boxes->addWidget(box);
  cbStopBattery->setContentsMargins(20, 0, 0, 0);
  layout->addWidget(conditions);

  auto* buttons = OkCancelButtons(this);
  btOk = buttons->button(QDialogButtonBox::Ok);
  layout->addWidget(buttons);
  // Sizes the dialog to its contents and keeps the user from resizing it.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // toggled also fires for setChecked in Execute, but only when the state changes, which is why
  // Execute also calls UpdateControls itself.
  for (QCheckBox* box : {cbExpire, cbRepeat, cbLimit})
    connect(box, &QCheckBox::toggled, this, &TAdvancedScheduleDialog::UpdateControls);
  // clicked fires only for the user, so Execute's own setup of the battery box is not overwritten.
  // Ticking AC power also ticks the battery box, and unticking clears and disables it.
  connect(cbPowerOnly, &QCheckBox::clicked, this, &TAdvancedScheduleDialog::PowerOnlyClick);
  InstallHintKey(this);
}

// Only the enabled state changes. Values in disabled fields stay and are still read by Result.
void TAdvancedScheduleDialog::UpdateControls() {
  dtEndDate->setEnabled(cbExpire->isChecked());
  tmEndTime->setEnabled(cbExpire->isChecked());
  for (QWidget* w : std::initializer_list<QWidget*>{laEvery, ufInterval, laDuration, ufDuration, cbStopEnd})
    w->setEnabled(cbRepeat->isChecked());
  ufLimit->setEnabled(cbLimit->isChecked());
}

void TAdvancedScheduleDialog::PowerOnlyClick(bool checked) {
  cbStopBattery->setChecked(checked);
  cbStopBattery->setEnabled(checked);
}

bool TAdvancedScheduleDialog::Execute(QPoint position, TAdvancedSettings& adv) {
  cbExpire->setChecked(adv.UseEndDate);
  // Without an expiry, a default from today fills the fields so that ticking the box offers a
  // ready date.
  const QDateTime end = adv.UseEndDate ? adv.EndDate : DefaultExpiry(platform::Today());
  dtEndDate->setDate(end.date());
  tmEndTime->setTime(end.time());
  cbRepeat->setChecked(adv.RepeatTask);
  ufInterval->Show(RepetitionShown(adv.MinutesInterval));
  ufDuration->Show(RepetitionShown(adv.MinutesDuration));
  cbStopEnd->setChecked(adv.StopEndDuration);
  cbLimit->setChecked(adv.UseLimit);
  ufLimit->Show(LimitShown(adv.MinutesLimit));
  cbReRun->setChecked(adv.ReRun);
  cbPowerOnly->setChecked(adv.PowerOnly);
  cbStopBattery->setEnabled(adv.PowerOnly);
  // The battery box is only shown ticked while AC power is required, in line with PowerOnlyClick.
  cbStopBattery->setChecked(adv.PowerOnly && adv.StopBattery);
  cbWakeUp->setChecked(adv.WakeUp);
  cbNetwork->setChecked(adv.NetworkOnly);
  // Needed when a check box already had the state being set, because no toggled signal then
  // updates the fields.
  UpdateControls();
  PlaceDialog(this, position, parentWidget());
  // Cancel returns false before adv is touched.
  if (exec() != QDialog::Accepted) return false;
  adv = Result(adv);
  return true;
}

// Starting from shown lets any field without a control here pass through unchanged.
TAdvancedSettings TAdvancedScheduleDialog::Result(const TAdvancedSettings& shown) const {
  TAdvancedSettings adv = shown;
  adv.UseEndDate = cbExpire->isChecked();
  if (adv.UseEndDate) {
    const QTime time = tmEndTime->time();
    // Seconds are dropped, so a read expiry of 23:59:59 is written back as 23:59. When the box is
    // unticked, EndDate keeps the shown value.
    adv.EndDate = QDateTime(dtEndDate->date(), QTime(time.hour(), time.minute()));
  }
  // The minutes are stored even while repetition or the limit is off, so the values survive
  // unticking.
  adv.MinutesInterval = UnitMinutes(ufInterval->Value(), ufInterval->Unit());
  adv.MinutesDuration = UnitMinutes(ufDuration->Value(), ufDuration->Unit());
  adv.RepeatTask = cbRepeat->isChecked();
  adv.StopEndDuration = cbStopEnd->isChecked();
  adv.MinutesLimit = UnitMinutes(ufLimit->Value(), ufLimit->Unit());
  adv.UseLimit = cbLimit->isChecked();
  adv.ReRun = cbReRun->isChecked();
  adv.PowerOnly = cbPowerOnly->isChecked();
  adv.StopBattery = cbStopBattery->isChecked();
  adv.WakeUp = cbWakeUp->isChecked();
  adv.NetworkOnly = cbNetwork->isChecked();
  return adv;
}

}  // namespace sl
