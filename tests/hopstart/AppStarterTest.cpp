// The application starter: its checks, its command, the password rule and its settings.
#include "hopstart/AppStarter.h"

#include "common/IniFileUtils.h"

#include "support/QtPrinters.h"
#include "support/ScriptedUserMessages.h"
#include "support/TestEnvironment.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using namespace hopstart;
using namespace sltest;

namespace {

// Each case sets a mode and both paths, then compares CheckOk's message; the command is compared
// only when the message is empty.
TEST(AppStarter, OkChecksAndTheCommandToStart) {
  // The folder name contains a blank, so quoting and argument splitting are exercised.
  const QString manager = WriteFile("My Programs/file manager", "#!/bin/sh\n");
  const QString tool = WriteFile("My Programs/tool", "#!/bin/sh\n");
  struct Case {
    int mode;
    QString fileManager, application;
    QString message;  // empty: OK closes the dialog
    QStringList command;
  };
  const Case cases[] = {
      {amFileManager, manager, "", "", {manager}},  // blanks and all, one program
      {amFileManager, HomeFolder() + "/missing", "", "Please specify a file manager!", {}},
      {amFileManager, "", "", "Please specify a file manager!", {}},
      {amApplication, "", "\"" + tool + "\" --open \"a b\" c", "", {tool, "--open", "a b", "c"}},
      {amApplication, "", tool, "Please specify an application!", {}},  // unquoted: ends at the first blank
      {amApplication, "", "", "Please specify an application!", {}},
      {amApplication, manager, "\"" + HomeFolder() + "/nothing\" x", "Please specify an application!", {}},
  };
  // A fresh starter for each case keeps state from leaking between cases.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.application.toStdString() + c.fileManager.toStdString());
    TAppStarter starter;
    starter.Mode = c.mode;
    starter.FileManager = c.fileManager;
    starter.Application = c.application;
    EXPECT_EQ(starter.CheckOk(), c.message);
    if (c.message.isEmpty()) {
      EXPECT_EQ(starter.Command(), c.command);
    }
  }
}

// The account is compared with the group user without regard to case. A password is asked for when
// the group has none or the account differs, and the user always becomes the account.
TEST(AppStarter, ThePasswordIsAskedOnlyWhenUnknownOrForAnotherAccount) {
  struct Case {
    QString groupPassword, groupUser, account;
    bool asked;
  };
  const Case cases[] = {
      {"fixed", "backup", "BACKUP", false},  // same account, any case
      {"fixed", "backup", "other", true},    // a changed account always asks
      {"", "backup", "backup", true},
  };
  for (const Case& c : cases) {
    ScriptedUserMessages messages;
    // One typed answer is queued; shown counts the prompts, so zero proves no prompt appeared.
    messages.passwords.push_back("typed");
    QString user = c.groupUser, password = c.groupPassword;
    EXPECT_TRUE(TAppStarter::Complete(c.account, c.groupUser, user, password, messages));
    EXPECT_EQ(user, c.account);
    EXPECT_EQ(password, c.asked ? "typed" : c.groupPassword);
    EXPECT_EQ(messages.shown.size(), c.asked ? 1 : 0) << c.account.toStdString();
  }
  // With no answer queued, Complete must return false.
  ScriptedUserMessages cancelling;
  QString user = "backup", password;
  EXPECT_FALSE(TAppStarter::Complete("backup", "backup", user, password, cancelling));
}

// The history drops the empty App1 and App2, which differs from App0 only in case. Left is read,
// while an absent Top stays unset.
TEST(AppStarter, SettingsAndHistoryInTheirSection) {
  const QString ini = HomeFolder() + "/hopstart.ini";
  {
    sl::TUnicodeIniFile file = sl::TUnicodeIniFile::CreateForWrite(ini, true);
    file.WriteString("Applications", "App0", "/usr/bin/a");
    file.WriteString("Applications", "App1", "");
    file.WriteString("Applications", "App2", "/USR/BIN/A");
    file.WriteString("Applications", "App3", "/usr/bin/b");
    file.WriteInteger("Applications", "Left", 12);
    file.WriteString("Task00", "Description", "kept");
    file.UpdateFile();
  }
  TAppStarter starter;
  starter.LoadFromIni(ini, "Applications");
  EXPECT_EQ(starter.History, QStringList({"/usr/bin/a", "/usr/bin/b"}));
  EXPECT_EQ(starter.Left, 12);
  EXPECT_FALSE(starter.Top.has_value());

  // A path with a blank is stored quoted and, as the reload shows, goes to the front of the
  // history.
  starter.ChooseApplication("/opt/new tool");
  EXPECT_EQ(starter.Application, "\"/opt/new tool\"");
  starter.FileManager = "/usr/bin/mc";
  // Dropping the last entry removes "/usr/bin/b", so the saved history has two entries.
  starter.History.removeLast();
  // Saving goes to the file last loaded and must keep the Task00 section.
  starter.SaveToIni();

  TAppStarter again;
  again.LoadFromIni(ini, "Applications");
  EXPECT_EQ(again.History, QStringList({"\"/opt/new tool\"", "/usr/bin/a"}));
  EXPECT_EQ(again.FileManager, "/usr/bin/mc");
  EXPECT_EQ(again.Application, "\"/opt/new tool\"");
  EXPECT_EQ(sl::TUnicodeIniFile::CreateForRead(ini).ReadString("Task00", "Description"), "kept");

  // A starter that never loaded a file has nowhere to save, and nothing may appear at the default
  // settings path.
  TAppStarter unbound;
  unbound.FileManager = "x";
  unbound.SaveToIni();  // no file given: nothing is written
  EXPECT_FALSE(QFileInfo::exists(HomeFolder() + "/.config/Stowline6/hopstart.ini"));
}

}  // namespace
