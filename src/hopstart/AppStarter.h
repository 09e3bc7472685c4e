#pragma once
// The application starter's state: a file manager or another program to start as the
// displayed group's account, with its settings in section "Applications".
#include <QString>
#include <QStringList>
#include <optional>

namespace sl {
class UserMessages;
}

namespace hopstart {

enum TAppMode { amFileManager = 0, amApplication = 1 };

class TAppStarter {
public:
  static constexpr int kMaxHistory = 50;

  // Remembers file and section for SaveToIni and reads the keys and the history.
  void LoadFromIni(const QString& iniName, const QString& section);
  // Writes into the remembered file and section; nothing when none was given. Raises
  // sl::EWriteError.
  void SaveToIni() const;

  // Closing with OK: empty when the choice can start, else the message to show.
  QString CheckOk() const;
  // Program and arguments: the file manager's path as one piece, or the application text
  // split into the program and its arguments.
  QStringList Command() const;
  // The chosen program goes to the top of the history and becomes the application text.
  void ChooseApplication(const QString& path);
  // The application text about to start goes to the top of the history.
  void RememberApplication();
  // Where "Select ..." opens: the folder of the program named by text (a path, or the first
  // token of a command line) when it exists, else progPath.
  static QString BrowseFolder(const QString& text, bool commandLine, const QString& progPath);

  // Whether starting needs the password asked: none is known, or the account was changed.
  static bool NeedsPassword(const QString& password, const QString& groupUser, const QString& account);
  // The end of Execute after OK: asks for the password when needed ("Password for user: "
  // and the account) and gives user and password to start with. False when cancelled.
  static bool Complete(const QString& account, const QString& groupUser, QString& user, QString& password,
                       sl::UserMessages& messages);

  int Mode = amFileManager;
  QString FileManager;
  QString Application;
  QStringList History;  // newest first
  std::optional<int> Top, Left, Height, Width;

private:
  QString m_iniName, m_section;
};

}  // namespace hopstart
