#pragma once
// Hopstart's shortcut and task arguments: backup groups, the action after the backups,
// terminating programs, and the settings for starting as another user.
#include "scheduler/ShortcutOptions.h"

#include <QDialog>
#include <QList>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace sl {

class TShortcutDialog : public QDialog {
  Q_OBJECT
public:
  explicit TShortcutDialog(QWidget* parent = nullptr);
  // title: window title; caption: label of the name field; configList: every group,
  // comma-separated; name and cmdLine in and out; prompt: caption of OK ("OK" when empty).
  bool Execute(const QString& title, const QString& caption, bool showLock, const QString& configList, QString& name,
               QString& cmdLine, const QString& prompt);

  QListWidget* lbConfigs;
  QGroupBox* rgAction;
  QList<QRadioButton*> rbAction;  // TShortcutAction order
  QCheckBox* cbTerm;
  QLabel* laName;
  QLineEdit* edName;
  QGroupBox* gbRunAs;
  QCheckBox* cbWritelog;
  QCheckBox* cbLockScreen;
  QLabel* lbIniPath;
  QPushButton* btOk;

  // OK pressed: true when the dialog may close (else the message was shown).
  bool OkClick();
  TShortcutOptions Chosen() const;

private:
  void ActionClick();

  QButtonGroup* m_action;
  TShortcutOptions m_options;
};

}  // namespace sl
