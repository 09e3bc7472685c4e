#pragma once
// Expiry, repetition, run-time limit, missed starts, power and network of a schedule.
#include "scheduler/AdvancedSettings.h"

#include <QDialog>

class QCheckBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTimeEdit;

namespace sl {

class TUnitField;

class TAdvancedScheduleDialog : public QDialog {
  Q_OBJECT
public:
  explicit TAdvancedScheduleDialog(QWidget* parent = nullptr);
  // Shows adv, writes it back on OK; Cancel leaves it unchanged.
  bool Execute(QPoint position, TAdvancedSettings& adv);

  QCheckBox* cbExpire;
  QDateEdit* dtEndDate;
  QTimeEdit* tmEndTime;
  QCheckBox* cbRepeat;
  TUnitField* ufInterval;
  TUnitField* ufDuration;
  QCheckBox* cbStopEnd;
  QCheckBox* cbLimit;
  TUnitField* ufLimit;
  QCheckBox* cbReRun;
  QCheckBox* cbPowerOnly;
  QCheckBox* cbStopBattery;
  QCheckBox* cbWakeUp;
  QCheckBox* cbNetwork;
  QPushButton* btOk;

  // What OK writes back.
  TAdvancedSettings Result(const TAdvancedSettings& shown) const;

private:
  void UpdateControls();
  void PowerOnlyClick(bool checked);

  QLabel* laEvery;
  QLabel* laDuration;
};

}  // namespace sl
