#pragma once
// "Start an application under different user account": a file manager or another program,
// and the account to start it as. One dialog lives as long as the main window; its choices
// and history are the core's application starter.
#include "hopstart/AppStarter.h"

#include <QDialog>

class QLineEdit;
class QToolButton;
class QPushButton;

namespace sl {
class THistoryCombo;
class UserMessages;
}  // namespace sl

namespace hopstart {

class TAppDialog : public QDialog {
  Q_OBJECT
public:
  // progPath: where the file dialogs open when the current path names no folder.
  TAppDialog(TAppStarter& starter, sl::UserMessages& messages, QString progPath, QWidget* parent = nullptr);

  // user and password: the displayed group's, in; the account and password to start with,
  // out. command: the program and its arguments. False when nothing is to be started.
  bool Execute(QString& user, QString& password, QStringList& command);
  // Fields from the starter, as Execute shows them (for tests and screenshots).
  void Prepare(const QString& user);

  // The buttons' actions.
  void SelectFileManager(const QString& file);
  void SelectApplication(const QString& file);
  void StartClick(int mode);

  QLineEdit* edFileMgr;
  QToolButton* bbSelFileMgr;
  QPushButton* bbStartFileMgr;
  sl::THistoryCombo* cbApp;
  QToolButton* bbSelApp;
  QPushButton* bbStartApp;
  QLineEdit* edAccount;
  QPushButton* CloseBtn;

  void done(int result) override;

protected:
  void showEvent(QShowEvent* event) override;

private:
  // A program file chosen in the file dialog, empty after Cancel.
  QString BrowseProgram(const QString& title, const QString& current, bool commandLine);
  void Collect();

  TAppStarter& m_starter;
  sl::UserMessages& m_messages;
  QString m_progPath;
};

}  // namespace hopstart
