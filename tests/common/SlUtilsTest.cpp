/*
 * Checks the program's shared helpers through table-driven cases: option parsing (prefixes,
 * abbreviations, colon values, keywords and numbers), %NAME% environment expansion, help lookup,
 * the dark-style decision and the USB check. Fakes for the desktop, system information,
 * environment and user messages replace the platform, so each test can change one condition and
 * read back what the code did. The help and USB tests call sl::InitProgramInfo first, because the
 * folders they check are derived from the program path set there.
 */
#include "common/SlUtils.h"

#include "common/InitProg.h"
#include "platform/Registry.h"

#include "support/FakeDesktop.h"
#include "support/FakeSystemInfo.h"
#include "support/ScopedEnv.h"
#include "support/ScriptedUserMessages.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace sltest;

namespace {

// How a program walks its options: the first name in its order that the parameter fits.
QString FirstOption(QString param, const QStringList& order) {
  // Only a parameter that carries an option prefix ("/" or "-" in the table below) is treated as
  // an option at all.
  if (!sl::StripOptionPrefix(param)) return "(argument)";
  for (const QString& name : order)
    if (sl::IsOption(param, name)) return name;
  // A prefixed parameter that fits no name is reported rather than rejected, so the table can
  // expect "(none)".
  return "(none)";
}

TEST(Options, AbbreviationsSelectTheFirstFittingNameInOrder) {
  // Order decides ties: "/f" fits both force and format and goes to force, and "/p" goes to
  // portable, while "/pr" no longer fits portable and reaches prompt.
  const QStringList order = {"force", "format", "portable", "prompt"};
  struct Case {
    QString param;
    QString expected;
  };
  // A bare "/" has an empty name, which fits the first entry; "/formats" is longer than every
  // name; "/port:x" carries a value, which IsOption does not accept; "/FORM" shows that case is
  // ignored.
  const Case cases[] = {
      {"/f", "force"},   {"-fo", "force"}, {"/FORM", "format"},    {"/format", "format"},   {"/p", "portable"},
      {"/pr", "prompt"}, {"/", "force"},   {"/formats", "(none)"}, {"force", "(argument)"}, {"/port:x", "(none)"},
  };
  for (const Case& c : cases) EXPECT_EQ(FirstOption(c.param, order), c.expected) << c.param.toStdString();
}

TEST(Options, ValuesFollowTheFirstColon) {
  struct Case {
    QString param;  // prefix already removed
    QString name;
    bool matches;
    QString after;  // param afterwards
  };
  // IsOptionWithValue splits at the first colon only, so the later colons in "/a:b/c.ini" stay in
  // the value. The name part may abbreviate ("L" for lang) but not extend the name, and with no
  // colon nothing matches. On a match param is replaced by the value; otherwise it is left
  // unchanged.
  const Case cases[] = {
      {"lang:de", "lang", true, "de"},
      {"L:fr", "lang", true, "fr"},
      {":x", "lang", true, "x"},  // an empty name part fits every option
      {"ini:/a:b/c.ini", "ini", true, "/a:b/c.ini"},
      {"lang", "lang", false, "lang"},
      {"language:de", "lang", false, "language:de"},
      {"in:x", "lang", false, "in:x"},
  };
  for (const Case& c : cases) {
    QString param = c.param;
    EXPECT_EQ(sl::IsOptionWithValue(param, c.name), c.matches) << c.param.toStdString();
    EXPECT_EQ(param, c.after) << c.param.toStdString();
  }

  // OptionKeyword returns the index of the first keyword the word abbreviates: "sh" gives shutdown
  // (1), and "L" gives logoff (0) because case is ignored and logoff precedes lockdown. Unlike an
  // option name, an empty word fits nothing.
  const QStringList ends = {"logoff", "shutdown", "restart", "lockdown", "hybrid", "poweroff"};
  EXPECT_EQ(sl::OptionKeyword("sh", ends), 1);
  EXPECT_EQ(sl::OptionKeyword("L", ends), 0);
  EXPECT_EQ(sl::OptionKeyword("shutdownx", ends), -1);
  EXPECT_EQ(sl::OptionKeyword("", ends), -1);
  // A leading integer, sign included, is accepted when a space or the end follows it; digits
  // running into letters ("3x") and empty text both give the default.
  EXPECT_EQ(sl::OptionNumber("30 seconds", 5), 30);
  EXPECT_EQ(sl::OptionNumber("-2", 5), -2);
  EXPECT_EQ(sl::OptionNumber("", 5), 5);
  EXPECT_EQ(sl::OptionNumber("3x", 5), 5);
}

TEST(ExpandEnvironment, NamesIgnoreCaseAndUnknownOnesVanish) {
  ScopedEnv a("SLTEST_DIR", "/data/x");
  // Stored in lower case to show that lookup also ignores the case of the variable's own name.
  ScopedEnv b("sltest_lower", "low");
  struct Case {
    QString text;
    QString expected;
  };
  // Unknown names expand to nothing, and a lone "%" with no partner stays literal. An empty name
  // between two signs ("%%") is kept as written, while a marker after it still expands.
  const Case cases[] = {
      {"%SLTEST_DIR%/sub", "/data/x/sub"},
      {"%sltest_dir%:%SlTest_Dir%", "/data/x:/data/x"},
      {"%SLTEST_LOWER%", "low"},
      {"a%SLTEST_NOT_SET%b", "ab"},
      {"100% sure", "100% sure"},
      {"50%% %SLTEST_DIR%", "50%% /data/x"},
      {"no signs", "no signs"},
  };
  for (const Case& c : cases) EXPECT_EQ(sl::ExpandEnvironment(c.text), c.expected) << c.text.toStdString();
}

TEST(ShowHelp, OpensTheTopicInTheHelpFolderOrSaysItIsMissing) {
  FakeDesktop desktop;
  ScriptedUserMessages messages;
  const QString programs = MakeFolder("programs");
  // Help pages are looked for in sle-help beside the program, so the program path is set inside
  // the fresh programs folder before the first call.
  sl::InitProgramInfo(programs + "/mailcove");

  // Before the help folder exists nothing is opened and exactly one message is shown.
  sl::ShowHelp("sl-tbbu.html", messages);
  EXPECT_TRUE(desktop.opened.isEmpty());
  EXPECT_EQ(messages.Texts(), QStringList{"Help is not available on this system!"});

  WriteFile("programs/sle-help/sl-tbbu.html", "<html/>");
  WriteFile("programs/sle-help/sl-options.html", "<html/>");
  // Cleared so that the next checks see only the messages from the calls that follow.
  messages.shown.clear();
  sl::ShowHelp("sl-tbbu.html", messages);
  // The part after "#" becomes the URL fragment; the file check uses the page name without it.
  sl::ShowHelp("sl-options.html#mail", messages);
  ASSERT_EQ(desktop.opened.size(), 2);
  EXPECT_EQ(desktop.opened[0], QUrl::fromLocalFile(programs + "/sle-help/sl-tbbu.html"));
  EXPECT_EQ(desktop.opened[1].toLocalFile(), programs + "/sle-help/sl-options.html");
  EXPECT_EQ(desktop.opened[1].fragment(), "mail");
  EXPECT_TRUE(messages.shown.isEmpty());

  // A page that is not there, or a desktop that cannot open it.
  sl::ShowHelp("sl-planer.html", messages);
  // The missing page and the failed open each add one message, which gives the count of two.
  desktop.succeed = false;
  sl::ShowHelp("sl-tbbu.html", messages);
  EXPECT_EQ(messages.Texts().size(), 2);
}

TEST(DarkStyle, OptionThenDesktopThenStoredThemeValue) {
  struct Case {
    bool option;
    bool follow;
    std::optional<bool> desktop;
    std::optional<QString> stored;
    bool dark;
  };
  // The option alone forces dark. Otherwise only a request to follow consults the desktop scheme;
  // when the desktop gives no answer, the stored value is read inverted ("0" means dark), and an
  // absent or empty value means light.
  const Case cases[] = {
      {true, false, false, QString("1"), true},
      {false, false, true, QString("0"), false},  // not asked to follow
      {false, true, true, QString("1"), true},    // the desktop's scheme wins over the stored value
      {false, true, false, QString("0"), false},
      {false, true, std::nullopt, QString("0"), true},
      {false, true, std::nullopt, QString("1"), false},
      {false, true, std::nullopt, std::nullopt, false},
      {false, true, std::nullopt, QString(""), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(sl::DarkStyleWanted(c.option, c.follow, c.desktop, c.stored), c.dark)
        << c.option << c.follow << c.desktop.value_or(-1) << c.stored.value_or("none").toStdString();

  // The same from the configuration file and the registry.
  FakeSystemInfo system;
  // In the one-argument form DarkMode=1 in the configuration file acts as the follow flag. With no
  // registry value written yet, the result stays light.
  sl::ProgramInfoForUpdate().ConfigFile = WriteFile("Stowline.cfg", "[Config]\nDarkMode=1\n");
  EXPECT_FALSE(sl::DarkStyleWanted(false));
  // AppsUseLightTheme set to "0" is the inverted stored value, so following now gives dark.
  platform::registry().WriteString(platform::RegistryHive::CurrentUser,
                                   "Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                                   "AppsUseLightTheme", "0");
  EXPECT_TRUE(sl::DarkStyleWanted(false));
  WriteFile("Stowline.cfg", "[Config]\nDarkMode=0\n");
  EXPECT_FALSE(sl::DarkStyleWanted(false));
  EXPECT_TRUE(sl::DarkStyleWanted(true));
}

TEST(Usb, ProgramFolderOnUsbStorage) {
  FakeSystemInfo system;
  sl::InitProgramInfo("/media/stick/sl/devstow");
  EXPECT_FALSE(sl::IsProgramOnUsb());
  // The same program path counts as USB only once the fake reports its mount point as USB storage;
  // the path alone decides nothing.
  system.usbFolder = "/media/stick";
  EXPECT_TRUE(sl::IsProgramOnUsb());
}

}  // namespace
