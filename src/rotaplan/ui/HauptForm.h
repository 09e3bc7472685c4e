#pragma once
// The planner's main window: the list of alternating schedules, the editor of one, the
// selected schedule's state and coming steps, and what starts a schedule from outside
// (scheduled task, desktop launcher). The core controller holds the schedules; this window
// shows them and forwards the user's actions.
#include "rotaplan/RotaplanCore.h"
#include "rotaplan/ScheduleEditor.h"

#include <QMainWindow>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTreeWidget;

namespace rotaplan {

class TPlannerDialogs;
class TScheduleLinks;

class THauptForm : public QMainWindow {
  Q_OBJECT
public:
  // arguments: the command line without the program. messages: where questions go (null:
  // the message dialogs). dialogs: the scheduler's windows (null: their buttons are off).
  explicit THauptForm(const QStringList& arguments, sl::UserMessages* messages = nullptr,
                      TPlannerDialogs* dialogs = nullptr, QWidget* parent = nullptr);
  ~THauptForm() override;

  TRotaplanCore& Core() { return *m_core; }
  // The automatic run of a named schedule; true when the window is not needed.
  bool CheckSchedule() { return m_core->CheckSchedule(); }
  // Before showing: the scheduler connection (false, after saying why: the window closes),
  // the "A" flags and the list with its first entry selected.
  bool Prepare();

  // Controls, named as in the form.
  QTreeWidget* lvSchedules;
  QGroupBox* gbEditor;
  QLineEdit* edName;
  QLineEdit* edTask;
  QPushButton* btSelectTask;
  QPushButton* btEditTask;
  QSpinBox* seCycles;
  QSpinBox* seSteps;
  QComboBox* cbFirstDay;
  QRadioButton* rbDiff;
  QRadioButton* rbIncr;
  QCheckBox* cbSilent;
  QPushButton* btNew;
  QPushButton* btAdd;
  QPushButton* btReplace;
  QPushButton* btRemove;
  QLabel* laState;
  QPlainTextEdit* meComing;
  QPushButton* btNewTask;
  QPushButton* btEditSchedTask;
  QPushButton* btDesktop;
  QPushButton* btHelp;
  QPushButton* btInfo;
  QPushButton* btQuit;

  // Actions of buttons and keys (public for tests).
  void NewClick();
  void AddClick();
  void ReplaceClick();
  void RemoveClick();
  void SelectTaskClick();
  void EditTaskClick();
  void NewTaskClick();
  void EditSchedTaskClick();
  void DesktopClick();
  void InfoClick();
  void Select(int index);
  int Selected() const;
  TEditorValues Values() const;
  QString HintOf(const QWidget* control) const;
  // The task file chosen in "Select backup task" (tests answer it; empty: cancelled).
  std::function<QString(const QString& folder)> ChooseTaskFile;

protected:
  void closeEvent(QCloseEvent* event) override;

private:
  QWidget* BuildEditor();
  QWidget* BuildButtons();
  void ConnectControls();
  void Refill(int selection);
  void Load(int index);
  void ShowState(int index);
  void StepsChanged(int steps);
  void DayChosen(int index);
  bool Check(int ownIndex);
  void PlaceWindow();

  sl::UserMessages& Messages() { return *m_messages; }

  std::unique_ptr<sl::UserMessages> m_ownMessages;
  sl::UserMessages* m_messages;
  std::unique_ptr<TRotaplanCore> m_core;
  std::unique_ptr<TScheduleLinks> m_links;
  int m_lastWd = 1;
  bool m_hasDialogs = false;
};

}  // namespace rotaplan
