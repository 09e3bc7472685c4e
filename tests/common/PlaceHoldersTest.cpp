/*
 * Tests the expansion of percent-delimited placeholders in paths and names, and volume paths of
 * the form :label:/path. The fixture sets a US English default locale, a fake clock, fake system
 * info and fake known folders, so date, user, computer and folder placeholders expand to fixed
 * values. Fake volume lists supply the mounted media. ExpandDateTime, ExpandPath, ExpandVolume and
 * ExpandLogName each handle their own set of tokens and leave other tokens in place. The volume
 * helpers turn labels into mount points and back, and ask the user through a UserMessages object
 * when a volume is missing.
 */
#include "common/PlaceHolders.h"

#include "platform/KnownFolders.h"
#include "platform/SystemInfo.h"
#include "support/ScopedEnv.h"
#include "support/FakeClock.h"
#include "support/FakeSystemInfo.h"
#include "support/FakeVolumes.h"
#include "support/ScriptedUserMessages.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLocale>

using namespace sl;
using platform::MountedVolume;

namespace {

// The user anna on the computer tower.
struct AnnasSystem : sltest::FakeSystemInfo {
  // The executable folder, user name and computer name set here are what %progpath%, %user% and
  // %computer% expand to below.
  AnnasSystem() {
    executablePath = QStringLiteral("/opt/sl/bin/devstow");
    userName = QStringLiteral("anna");
    computerName = QStringLiteral("tower");
  }
};

// Registers itself as the known-folder provider for its lifetime and unregisters in the
// destructor. It must therefore outlive every expansion that reads folders.
class FakeKnownFolders final : public platform::KnownFolders {
public:
  FakeKnownFolders() { platform::SetKnownFolders(this); }
  ~FakeKnownFolders() override { platform::SetKnownFolders(nullptr); }
  // AppData has no trailing separator and LocalAppData has one. The expected texts show neither
  // with a separator after expansion.
  QString AppData() const override { return QStringLiteral("/h/anna/.config"); }
  QString LocalAppData() const override { return QStringLiteral("/h/anna/.local/share/"); }
  QString Documents() const override { return QStringLiteral("/h/anna/Documents"); }
  QString Desktop() const override { return QStringLiteral("/h/anna/Desktop"); }
  QString Profile() const override { return QStringLiteral("/h/anna"); }
  QString ProgramFiles() const override { return QStringLiteral("/usr/bin"); }
  QString CommonAppData() const override { return QStringLiteral("/usr/local/share"); }
  QString CommonProgramFiles() const override { return QStringLiteral("/usr/lib"); }
  // Favorites: none, as on POSIX.
};

class PlaceHolders : public testing::Test {
protected:
  // m_locale is constructed with the fixture, before SetUp runs, so it holds the previous default
  // that TearDown restores.
  void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
  void TearDown() override { QLocale::setDefault(m_locale); }

  QLocale m_locale;

  // Members are built in declaration order, so the locale is saved before the fakes are installed.
  // The clock starts at a fixed morning time.
  AnnasSystem system;
  FakeKnownFolders folders;
  sltest::FakeClock clock{QDateTime(QDate(2021, 1, 3), QTime(7, 8, 9))};
};

// One ExpandDateTime case: the clock date, the template, the counter argument and the expected
// result.
struct DateCase {
  QDate date;
  const char* text;
  int counter;
  const char* expected;
};

TEST_F(PlaceHolders, DateAndTimeExpansion) {
  // %date% is year-month-day and %time% is hhmmss. %dnw% numbers Sunday as 7, %day% is the
  // three-digit day of the year, and %dom% is the two-digit day of the month.
  const DateCase cases[] = {
      // ISO week 53 of 2020 in January, week 1 of 2025 in December: the year stays the calendar's.
      {{2021, 1, 3}, "%yaw%", 0, "2020-53"},
      {{2024, 12, 30}, "%YAW%", 0, "2024-01"},
      {{2021, 1, 3}, "%date%_%Time%_%hour%%minute%", 0, "2021-01-03_070809_0708"},
      {{2021, 1, 3},
       "%dow% %ldow% %dnw% %day% %week% %dom% %month% %lmonth% %year%",
       0,
       "Sun Sunday 7 003 53 03 01 January 2021"},
      // Week of the month follows the Thursday: Sunday 3 January is in December's 5th week.
      {{2021, 1, 3}, "%wom%", 0, "5"},
      {{2024, 12, 30}, "%wom%", 0, "1"},
      {{2024, 5, 16}, "%wom%", 0, "3"},
      {{2021, 1, 3}, "%user%@%computer% %username%@%computername%", 0, "anna@tower anna@tower"},
      // Counters: day 10 of the year in a cycle of 7 is 3; widths follow the cycle.
      {{2025, 1, 10}, "%d#7%", 1, "3"},
      {{2025, 1, 10}, "%d#7%", 0, "%d#7%"},
      {{2025, 6, 1}, "%y#100%/%m#12%/%M#4%", 5, "025/06/%M#4%"},
      {{2025, 2, 10}, "%w#10%", 1, "07"},
      {{2025, 1, 10}, "[%d#x%]", 1, "[]"},
      {{2025, 1, 10}, "[%d#0%]", 1, "[]"},
      {{2025, 1, 10}, "%d#7%-%d#3%-%D#7%", 1, "3-%d#3%-3"},
      {{2025, 1, 10}, "%d#7", 1, "%d#7"},
      // Placeholders filled by others are removed here.
      {{2025, 1, 10}, "a%d#?%b%volume%c%MODE%d%v#?%e%v#3%", 0, "abcde%v#3%"},
      {{2025, 1, 10}, "%dest%%unknown%", 0, "%dest%%unknown%"},
  };
  for (const DateCase& c : cases) {
    // The expansion reads the current time from the clock, so each case moves the clock to its
    // date at the same time of day.
    clock.Set(QDateTime(c.date, QTime(7, 8, 9)));
    // Counter tokens take the value modulo the cycle and pad to the number of digits in the cycle.
    // Day 10 modulo 7 gives 3, year 25 under 100 gives 025, and ISO week 7 under 10 gives 07. A
    // counter of 0 leaves the token as written, a bad or zero cycle gives nothing, and %M#4% is
    // kept. Only the first counter token is expanded, along with its other spellings.
    EXPECT_EQ(ExpandDateTime(QString::fromUtf8(c.text), c.counter), QString::fromUtf8(c.expected))
        << c.text << " on " << c.date.toString(Qt::ISODate).toStdString();
  }
}

TEST_F(PlaceHolders, NamesFollowTheLocaleWithoutDots) {
  // TearDown restores the previous locale, so switching to German here does not reach other tests.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  // The expected text is built from QLocale rather than written out: the short standalone day name
  // with dots removed, then the long standalone month name. The fixture clock's day is a Sunday.
  const QString expected = QLocale().standaloneDayName(7, QLocale::ShortFormat).remove(u'.') + u' ' +
                           QLocale().standaloneMonthName(1, QLocale::LongFormat);
  EXPECT_EQ(ExpandDateTime("%dow% %lmonth%", 0), expected);
  EXPECT_FALSE(expected.contains(u'.'));
  EXPECT_TRUE(expected.startsWith(QStringLiteral("So ")));
}

TEST_F(PlaceHolders, PathExpansion) {
  // With ALLUSERSPROFILE and PUBLIC unset, %allusersprofile% comes from CommonAppData and %public%
  // becomes empty. %programfiles% reads ProgramW6432, while %programfiles(x86)% takes ProgramFiles
  // from the known folders.
  qunsetenv("ALLUSERSPROFILE");
  qunsetenv("PUBLIC");
  qputenv("ProgramW6432", "/opt/programs");
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"%PERSPATH%/%user%x%computer%", "/h/anna/Documents/x"},
      {"/data/%USERNAME%@%computername%", "/data/anna@tower"},
      {"%apppath%|%profile%|%desktop%|%progfiles%|%progpath%",
       "/h/anna/.config|/h/anna|/h/anna/Desktop|/usr/bin|/opt/sl/bin"},
      {"%appdata%|%localappdata%|%userprofile%", "/h/anna/.config|/h/anna/.local/share|/h/anna"},
      {"%allusersprofile%|%programdata%|%public%|", "/usr/local/share|/usr/local/share||"},
      {"%programfiles%|%programfiles(x86)%|%commonprogramfiles%", "/opt/programs|/usr/bin|/usr/lib"},
      // A folder this system lacks keeps its placeholder instead of collapsing to "/x".
      {"%favorites%/x", "%favorites%/x"},
      {"%date%", "%date%"},
      {"", ""},
  };
  // %perspath% is Documents and %apppath% is AppData. %progpath% is the executable's folder
  // without a trailing separator. %date% is not a path token and stays.
  for (const auto& c : cases) EXPECT_EQ(ExpandPath(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.text;
  // Removes the variable so later tests do not see it.
  qunsetenv("ProgramW6432");
}

TEST_F(PlaceHolders, VolumeAndEnvironmentExpansion) {
  qputenv("SL_TEST_PLACE", "/srv/place");
  qunsetenv("SL_TEST_UNDEFINED");
  clock.Set(QDateTime(QDate(2025, 1, 10), QTime(12, 0)));
  // Every occurrence of a found token goes, in any case; an unset variable keeps its token.
  EXPECT_EQ(ExpandVolume("%evar(SL_TEST_PLACE)%/%EVAR(SL_TEST_UNDEFINED)%/%Evar(SL_TEST_PLACE)%", "", 0),
            "/srv/place/%EVAR(SL_TEST_UNDEFINED)%//srv/place");
  // ExpandVolume also applies the date and counter expansion, with counter 2 enabling %d#7%, and
  // puts the given name in place of %volume%. %mode% is removed.
  EXPECT_EQ(ExpandVolume("%VOLUME%/%evar(SL_TEST_PLACE)%/%date%/%d#7%/%mode%", "Stick", 2),
            "Stick//srv/place/2025-01-10/3/");
  // Tokens pair up from the left: "%a%" closes first, so the evar text is no token.
  EXPECT_EQ(ExpandVolume("%a%evar(SL_TEST_PLACE)%", "", 0), "%a%evar(SL_TEST_PLACE)%");
  // An evar token without a closing parenthesis still reads the name up to the closing percent
  // sign. An empty name or a bare evar stays as written.
  EXPECT_EQ(ExpandVolume("%evar(SL_TEST_PLACE%", "", 0), "/srv/place");
  EXPECT_EQ(ExpandVolume("%evar()%%evar%", "", 0), "%evar()%%evar%");
  qunsetenv("SL_TEST_PLACE");
}

TEST_F(PlaceHolders, EnvironmentValuesAreExpandedOnceAndTheResultIsCapped) {
  clock.Set(QDateTime(QDate(2025, 1, 10), QTime(12, 0)));
  // The variable's value refers to itself twice. It is inserted once without rescanning, so it
  // appears literally, and a chain stops after one step.
  const QString self = QStringLiteral("%evar(SL_TEST_SELF)%%evar(SL_TEST_SELF)%");
  // 20000 characters pass when used once, but used twice they exceed kMaxExpandedLength and throw
  // EExpansionError.
  const QByteArray big(20000, 'b');
  const struct {
    const char* name;
    QByteArray value;
    QString text;
    QString expected;  // null: too long
  } cases[] = {
      {"SL_TEST_SELF", self.toUtf8(), self, self + self},
      {"SL_TEST_CHAIN", "%evar(SL_TEST_SELF)%", "[%evar(SL_TEST_CHAIN)%]", "[%evar(SL_TEST_SELF)%]"},
      {"SL_TEST_BIG", big, "%evar(SL_TEST_BIG)%", QString::fromLatin1(big)},
      {"SL_TEST_BIG", big, "%evar(SL_TEST_BIG)%/%EVAR(SL_TEST_BIG)%", QString()},
      {"SL_TEST_BIG", big, "%volume%", QString()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    const sltest::ScopedEnv env(c.name, c.value);
    // For the %volume% case the volume name alone is one character over the limit, so the volume
    // text is checked as well.
    const QString volume = c.text == QStringLiteral("%volume%") ? QString(kMaxExpandedLength + 1, u'v') : QString();
    if (c.expected.isNull())
      EXPECT_THROW(ExpandVolume(c.text, volume, 0), EExpansionError);
    else
      EXPECT_EQ(ExpandVolume(c.text, volume, 0), c.expected);
  }
}

TEST_F(PlaceHolders, FixedPartAndDriveFolderName) {
  const struct {
    const char* path;
    const char* fixed;
  } fixedCases[] = {
      {"/backup/%date%/x", "/backup/"}, {"/backup/set%d#3%/x", "/backup/"}, {"%perspath%/x", ""},
      {"rel/a/b%user%", "rel/a/"},      {"/backup/plain", "/backup/plain"},
  };
  // FixedPathPart keeps the text up to the last separator before the first placeholder. It returns
  // the whole path when there is no placeholder and nothing when the path starts with one.
  for (const auto& c : fixedCases) EXPECT_EQ(FixedPathPart(c.path), QString::fromUtf8(c.fixed)) << c.path;

  // The language code chooses the template, and the question mark marks where the drive letter
  // goes.
  EXPECT_EQ(DriveFolderTemplate("de"), "Lw?");
  EXPECT_EQ(DriveFolderTemplate("en"), "Drv?");
  const struct {
    const char* nameTemplate;
    const char* path;
    const char* name;
  } driveCases[] = {
      {"Drv?", "c:\\Users", "DrvC"},
      {"Lw", "d:\\", "LwD"},
      {"Drv?", "\\\\server\\share\\x", "\\\\server\\share\\x"},
      {"Drv?", "relative/path", "relative/path"},
      {"Drv?", "/home/anna/", "Drv/home/anna"},
      {"Lw?", "/", "Lw"},
  };
  // A drive letter is put upper-cased in place of the mark, or appended when there is none. UNC
  // and relative paths come back unchanged. A POSIX path replaces the mark with the path minus its
  // trailing separator, so the root gives the bare template.
  for (const auto& c : driveCases)
    EXPECT_EQ(DriveFolderName(c.nameTemplate, c.path), QString::fromUtf8(c.name)) << c.path;
}

// Mounts and labels as a machine with a stick, a nested data disk and a network share has them.
QList<MountedVolume> Mounts() {
  // Labels match regardless of case, and the deepest mount that contains a path wins. An empty
  // label gives no name, and a later entry at the same mount point hides the earlier one.
  return {{"/", "root"},
          {"/media/anna/BACKUP", "Backup"},
          {"/media/anna/BACKUP/inner", "Inner"},
          {"/mnt/share", ""},
          {"/media/anna/old", "Old"},
          {"/media/anna/old", ""}};  // mounted over: the label below is hidden
}

TEST_F(PlaceHolders, VolumePathResolution) {
  sltest::FakeVolumes volumes(Mounts());
  const struct {
    const char* path;
    TVolumeStatus status;
    const char* resolved;
    const char* volume;
  } cases[] = {
      {":Backup:/sets/a", vsResolved, "/media/anna/BACKUP/sets/a", "Backup"},
      {":BACKUP:/sets", vsResolved, "/media/anna/BACKUP/sets", "Backup"},
      {":Backup/sets", vsResolved, "/media/anna/BACKUP/sets", "Backup"},
      {":Backup:", vsResolved, "/media/anna/BACKUP", "Backup"},
      {":root:/etc", vsResolved, "/etc", "root"},
      {":Missing:/x", vsUnresolved, ":Missing:/x", ""},
      {":Old:/x", vsUnresolved, ":Old:/x", ""},
      {"", vsUnresolved, "", ""},
      {"/media/anna/BACKUP/x", vsNotVolumePath, "/media/anna/BACKUP/x", ""},
  };
  // The form without a second colon also resolves. The Old label is hidden by the later unlabelled
  // mount, and a plain path is reported as vsNotVolumePath with its text unchanged.
  for (const auto& c : cases) {
    const TVolumePath result = ResolveVolumePath(c.path);
    EXPECT_EQ(result.status, c.status) << c.path;
    EXPECT_EQ(result.path, QString::fromUtf8(c.resolved)) << c.path;
    EXPECT_EQ(result.volumeName, QString::fromUtf8(c.volume)) << c.path;
  }
  // ResolvedVolumePath returns the input when it cannot resolve it. IsVolumePathResolvable is true
  // for plain paths and false for an empty one.
  EXPECT_EQ(ResolvedVolumePath(":Missing:/x"), ":Missing:/x");
  EXPECT_EQ(ResolvedVolumePath(":Backup:/x"), "/media/anna/BACKUP/x");
  EXPECT_FALSE(IsVolumePathResolvable(":Missing:/x"));
  EXPECT_FALSE(IsVolumePathResolvable(""));
  EXPECT_TRUE(IsVolumePathResolvable("/not/a/volume/path"));
}

// Answers from a queue and "inserts" the medium when it answers Retry for the n-th time.
class InsertingUser final : public sl::UserMessages {
public:
  explicit InsertingUser(sltest::FakeVolumes& volumes) : m_volumes(volumes) {}
  sl::TMsgResult ShowMessage(const sl::TMsgRequest& request) override {
    shown.append({request.type, request.text});
    const sl::TMsgResult answer = answers.empty() ? sl::mrCancel : answers.front();
    if (!answers.empty()) answers.pop_front();
    // shown already holds at least one entry here, so an insertAfter of 0 never matches and no
    // volume is added unless it is set.
    if (answer == sl::mrRetry && shown.size() == insertAfter)
      m_volumes.volumes.append(MountedVolume{"/run/media/Stick", "Stick"});
    return answer;
  }
  int Choice(const QString&, const QString&, const QStringList&, int) override { return -1; }
  std::optional<QString> PasswordPrompt(const QString&, const QString&) override { return std::nullopt; }

  QList<sltest::ScriptedUserMessages::Shown> shown;
  std::deque<sl::TMsgResult> answers;
  qsizetype insertAfter = 0;

private:
  sltest::FakeVolumes& m_volumes;
};

TEST_F(PlaceHolders, MissingVolumeIsAskedForUntilCancelled) {
  sltest::FakeVolumes volumes(Mounts());
  InsertingUser user(volumes);
  // The Retry triggers a rescan that still finds nothing, and the Cancel ends with vsUnresolved
  // after two messages of type mtErrorRetry.
  user.answers = {mrRetry, mrCancel};
  const TVolumePath cancelled = ResolveVolumePath(":Stick:/x", &user);
  EXPECT_EQ(cancelled.status, vsUnresolved);
  ASSERT_EQ(user.shown.size(), 2);
  EXPECT_EQ(user.shown[0].type, mtErrorRetry);
  EXPECT_EQ(user.shown[0].text, "Volume \"Stick\" not found!\nPlease insert medium!");

  user.shown.clear();
  user.answers = {mrRetry, mrRetry};
  // The volume appears on the second Retry, so the next lookup resolves and no third message is
  // shown.
  user.insertAfter = 2;
  const TVolumePath found = ResolveVolumePath(":Stick:/x", &user);
  EXPECT_EQ(found.status, vsResolved);
  EXPECT_EQ(found.path, "/run/media/Stick/x");
  EXPECT_EQ(user.shown.size(), 2);
}

TEST_F(PlaceHolders, VolumePathCreation) {
  sltest::FakeVolumes volumes(Mounts());
  sltest::ScriptedUserMessages user;
  const struct {
    const char* path;
    const char* expected;
  } cases[] = {
      {"/media/anna/BACKUP/sets/a", ":Backup:/sets/a"},
      {"/media/anna/BACKUP", ":Backup:/"},
      {"/media/anna/BACKUP/inner/x/../y", ":Inner:/y"},
      {"/media/anna/BACKUPS/x", ":root:/media/anna/BACKUPS/x"},
      {":Other:/x", ":Other:/x"},
  };
  // MakeVolumePath finds the deepest labelled mount that contains the cleaned path and writes
  // :label: followed by the rest. A near miss such as BACKUPS falls back to the root label, and a
  // path that is already a volume path comes back unchanged. Each made path must resolve back to
  // the cleaned original.
  for (const auto& c : cases) {
    const QString made = MakeVolumePath(c.path, &user);
    EXPECT_EQ(made, QString::fromUtf8(c.expected)) << c.path;
    if (!QString::fromUtf8(c.path).startsWith(u':')) {
      EXPECT_EQ(QDir::cleanPath(ResolvedVolumePath(made)), QDir::cleanPath(c.path)) << c.path;
    }
  }
  EXPECT_TRUE(user.shown.isEmpty());

  // With no labelled mount, as for the unlabelled share or a relative path, it returns empty and
  // shows an mtHint naming the mount point or the path.
  EXPECT_EQ(MakeVolumePath("/mnt/share/x", &user, QPoint(40, 50)), "");
  EXPECT_EQ(MakeVolumePath("relative/x", &user), "");
  ASSERT_EQ(user.shown.size(), 2);
  EXPECT_EQ(user.shown[0].type, mtHint);
  EXPECT_EQ(user.Texts(),
            QStringList({"No volume name available for /mnt/share", "No volume name available for relative/x"}));
}

TEST_F(PlaceHolders, LogNameExpansion) {
  sltest::FakeVolumes volumes(Mounts());
  // %yaw% uses the ISO year and week, while %yam% uses the calendar year and month. %dest% is the
  // destination as given, %drive% its mount point and %volume% its label.
  clock.Set(QDateTime(QDate(2021, 1, 3), QTime(23, 59, 58)));
  const QString names = "%date% %TIME% %yaw% %yam% %year% %username% %computername%|%dest%|%drive%|%volume%";
  EXPECT_EQ(ExpandLogName(names, ":Backup:/sets"),
            "2021-01-03 235958 2020-53 2021-01 2021 anna tower|:Backup:/sets|/media/anna/BACKUP|Backup");
  // An unresolvable volume gives an empty drive and volume, and an unlabelled mount gives its
  // mount point with an empty volume. A relative path gives both empty and leaves %user%, which
  // ExpandLogName does not expand.
  EXPECT_EQ(ExpandLogName("%drive%|%volume%|%dest%", ":Gone:/sets"), "||:Gone:/sets");
  EXPECT_EQ(ExpandLogName("%drive%|%volume%", "/media/anna/BACKUP/inner/s"), "/media/anna/BACKUP/inner|Inner");
  EXPECT_EQ(ExpandLogName("%drive%|%volume%", "/mnt/share/s"), "/mnt/share|");
  EXPECT_EQ(ExpandLogName("%drive%|%volume%|%user%", "relative"), "||%user%");
}

}  // namespace
