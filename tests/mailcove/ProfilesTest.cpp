// Profile discovery: the list's default rules, reading profiles.ini and installs.ini, the
// Thunderbird folders of native, Flatpak and Snap installations, the profile map.
#include "MailcoveFixtures.h"

#include "common/CodePages.h"
#include "common/IniFileUtils.h"
#include "mailcove/MailProfiles.h"
#include "mailcove/Thunderbird.h"
#include "support/ScopedEnv.h"

#include <QStringEncoder>

#include <gtest/gtest.h>

using namespace mailcove;
using namespace mctest;

namespace {

// encoding starts as teUtf8, so the ANSI and UTF-16 cases in EncodingsOfProfilesIni can only pass
// if LoadProfiles sets it.
struct Loaded {
  bool found = false;
  TProfileList list;
  TTextEncoding encoding = teUtf8;
};

Loaded Load(const QString& tbDir) {
  Loaded loaded;
  // The folder is handed over with a trailing slash, unlike the direct call in MoveTest.
  loaded.found = LoadProfiles(tbDir + u'/', loaded.list, loaded.encoding);
  return loaded;
}

QByteArray Utf16(const QByteArray& utf8, QStringConverter::Encoding encoding, const char* bom) {
  // The encoder writes the given byte order without a byte order mark, so the mark comes only from
  // bom.
  const QByteArray encoded = QStringEncoder(encoding).encode(QString::fromUtf8(utf8));
  return QByteArray(bom) + encoded;
}

// Names follow list order, so comparing with a QStringList checks the order too.
QStringList Names(const TProfileList& list) {
  QStringList names;
  for (int i = 0; i < list.Count(); ++i) names.append(list.Name(i));
  return names;
}

TEST(ProfileList, DefaultRulesInOrder) {
  struct Entry {
    const char* name;
    const char* path;
    bool isDefault;
  };
  struct Case {
    const char* what;
    std::vector<Entry> entries;
    const char* expected;
  };
  // The cases follow the order of precedence. A lone profile wins. Next comes the first entry
  // marked default, so "c" loses to "b". Then the name default-release in any case, then the name
  // "default". Then a path ending in .default-release in any case and with a trailing slash;
  // "a.default" does not count. Last comes the first entry.
  const Case cases[] = {
      {"one profile wins whatever else", {{"solo", "Profiles/x", false}}, "solo"},
      {"the first marked default",
       {{"a", "Profiles/a", false}, {"b", "Profiles/b", true}, {"c", "Profiles/c", true}},
       "b"},
      {"default-release by name",
       {{"a", "Profiles/a", false}, {"Default-Release", "Profiles/r", false}},
       "Default-Release"},
      {"then default by name", {{"a", "Profiles/a", false}, {"default", "Profiles/d", false}}, "default"},
      {"then a path ending in .default-release",
       {{"a", "Profiles/a.default", false}, {"b", "Profiles/b.DEFAULT-RELEASE/", false}},
       "b"},
      {"else the first", {{"a", "Profiles/a", false}, {"b", "Profiles/b", false}}, "a"},
  };
  for (const Case& c : cases) {
    TProfileList list;
    // Every entry gets the full path "/p" and counts as relative; only the name, path and flag
    // vary.
    for (const Entry& e : c.entries)
      list.AddProfile(QString::fromUtf8(e.name), QString::fromUtf8(e.path), "/p", true, e.isDefault);
    EXPECT_EQ(list.DefaultProfile(), c.expected) << c.what;
    EXPECT_EQ(list.DefProfile(), c.expected) << c.what;
    // Whatever rule picks the default, exactly one entry ends with Default set, even when two were
    // marked.
    int defaults = 0;
    for (int i = 0; i < list.Count(); ++i) defaults += list.Profile(i).Default ? 1 : 0;
    EXPECT_EQ(defaults, 1) << c.what;
  }
  // An empty list has no default and yields an empty name.
  EXPECT_EQ(TProfileList().DefaultProfile(), "");
}

TEST(ProfileList, NamesCaseInsensitiveAndDisplayNames) {
  TProfileList list;
  list.AddProfile("Work", "Profiles/w", "/h/.thunderbird/Profiles/w", true, false);
  // "home" is absolute and marked default; "Work" is relative.
  list.AddProfile("home", "/data/home", "/data/home", false, true);
  EXPECT_TRUE(list.IsInList("WORK"));
  EXPECT_TRUE(list.NotInList("Other"));
  // Lookups ignore case. The default profile is shown as "Default user", others by their stored
  // name, and unknown names come back as given.
  EXPECT_EQ(list.GetProfileName("HOME"), "Default user");
  EXPECT_EQ(list.GetProfileName("work"), "Work");
  EXPECT_EQ(list.GetProfileName("Other"), "Other");
  // Relative profiles are shown under "<Thunderbird>", absolute ones as stored, and unknown ones
  // as empty.
  EXPECT_EQ(list.GetPathName("work"), "<Thunderbird>/Profiles/w");
  EXPECT_EQ(list.GetPathName("home"), "/data/home");
  EXPECT_EQ(list.GetPathName("other"), "");
  EXPECT_EQ(list.GetFullPath("work"), "/h/.thunderbird/Profiles/w");

  // A default taken from a path: folders compare as the file system does.
  list.SetDefaultFromPath("profiles/w");
  // "profiles/w" differs from "Profiles/w" only in case. It matches no profile, and the default
  // stays "home".
  EXPECT_EQ(list.DefProfile(), "home");
  // The doubled and trailing slashes are dropped before comparing, so this matches "Work" and
  // moves the default there.
  list.SetDefaultFromPath("Profiles//w/");
  EXPECT_EQ(list.DefProfile(), "Work");
  EXPECT_TRUE(list.Find("work")->Default);
  EXPECT_FALSE(list.Find("home")->Default);
  EXPECT_EQ(list.Find("home")->ProfileName, "home");
}

TEST(LoadProfiles, EdgeCasesOfProfilesIni) {
  struct Case {
    const char* what;
    const char* ini;
    QStringList folders;
    QStringList names;
    const char* defaultName;
  };
  // The cases: Profile12 is skipped because only single-digit sections are read. Of "Mail" and
  // "mail" the first is kept, though the second is marked default. A missing folder drops its
  // entry, and a later entry with the same name stands. A lowercase "[profile3]" with no Name
  // becomes "default-release". An absolute entry with a relative path is dropped, leaving nothing.
  const Case cases[] = {
      {"sections above 9 are not read",
       "[Profile0]\nName=a\nPath=Profiles/a\n[Profile12]\nName=b\nPath=Profiles/b\n",
       {"Profiles/a", "Profiles/b"},
       {"a"},
       "a"},
      {"the first of two equal names",
       "[Profile0]\nName=Mail\nPath=Profiles/a\n[Profile1]\nName=mail\nPath=Profiles/b\nDefault=1\n",
       {"Profiles/a", "Profiles/b"},
       {"Mail"},
       "Mail"},
      {"a missing folder is not listed, not even its name",
       "[Profile0]\nName=gone\nPath=Profiles/gone\nDefault=1\n[Profile1]\nName=gone\nPath=Profiles/g2\n"
       "[Profile2]\nName=b\nPath=Profiles/b\n",
       {"Profiles/g2", "Profiles/b"},
       {"gone", "b"},
       "gone"},
      {"absolute paths and a missing name",
       "[profile3]\nIsRelative=0\nPath=@ABS@\n[Profile4]\nName=rel\nPath=Profiles/r\n",
       {"abs", "Profiles/r"},
       {"default-release", "rel"},
       "default-release"},
      {"an absolute entry that is no absolute path",
       "[Profile0]\nName=x\nIsRelative=0\nPath=Profiles/x\n",
       {"Profiles/x"},
       {},
       ""},
  };
  for (const Case& c : cases) {
    // Each case gets its own folder, named after its text with underscores for spaces.
    const QString tb = sltest::MakeFolder(QString::fromUtf8(c.what).replace(u' ', u'_'));
    QByteArray ini(c.ini);
    // @ABS@ becomes an absolute folder inside the case's own folder, in file-name encoding.
    ini.replace("@ABS@", QFile::encodeName(tb + "/abs"));
    MakeThunderbird(tb, ini, c.folders);
    const Loaded loaded = Load(tb);
    EXPECT_EQ(Names(loaded.list), c.names) << c.what;
    // found is true exactly when at least one profile is listed.
    EXPECT_EQ(loaded.found, !c.names.isEmpty()) << c.what;
    EXPECT_EQ(loaded.list.DefProfile(), c.defaultName) << c.what;
  }
  // A folder with no profiles.ini yields not found.
  EXPECT_FALSE(Load(Home() + "/nothing").found);
}

TEST(LoadProfiles, InstallsIniOutranksDefaultFlag) {
  MakeNativeTwoProfiles();
  Loaded loaded = Load(NativeDir());
  ASSERT_TRUE(loaded.found);
  EXPECT_EQ(Names(loaded.list), QStringList({"default-release", "Work"}));
  // installs.ini names ab12's path, and that outranks Profile1's Default=1 flag.
  EXPECT_EQ(loaded.list.DefProfile(), "default-release");
  // Profile0 is listed first although Profile1 comes first in the file. Each entry keeps the
  // section it was read from.
  EXPECT_EQ(loaded.list.Find("Work")->Section, "Profile1");
  EXPECT_EQ(loaded.list.GetProfileName("default-release"), "Default user");
  EXPECT_EQ(loaded.list.Find("default-release")->FullPath, NativeDir() + "/Profiles/ab12.default-release");

  // Without installs.ini the Default flag decides.
  QFile::remove(NativeDir() + "/installs.ini");
  loaded = Load(NativeDir());
  EXPECT_EQ(loaded.list.DefProfile(), "Work");
}

TEST(LoadProfiles, EncodingsOfProfilesIni) {
  const QString name = QStringLiteral("Jürgen €");
  // The body has CRLF line ends and non-ASCII characters in the name.
  const QByteArray body = "[Profile0]\r\nName=" + name.toUtf8() + "\r\nPath=Profiles/j\r\n";
  struct Case {
    const char* what;
    QByteArray bytes;
    TTextEncoding encoding;
    QString name;
  };
  const Case cases[] = {
      {"UTF-8 without mark: read on the second pass", body, teUtf8, name},
      {"UTF-8 with mark", "\xEF\xBB\xBF" + body, teUtf8Bom, name},
      {"UTF-16 LE", Utf16(body, QStringConverter::Utf16LE, "\xFF\xFE"), teUtf16LE, name},
      {"UTF-16 BE", Utf16(body, QStringConverter::Utf16BE, "\xFE\xFF"), teUtf16BE, name},
      {"ANSI", "[Profile0]\nName=J" + sl::ToAnsi("ürgen €") + "\nPath=Profiles/j\n", teAnsi, name},
  };
  for (const Case& c : cases) {
    const QString tb = sltest::MakeFolder(QString::fromUtf8(c.what).replace(u' ', u'_'));
    MakeThunderbird(tb, c.bytes, {"Profiles/j"});
    const Loaded loaded = Load(tb);
    // The mark decides between UTF-8, UTF-16 LE and UTF-16 BE. Without a mark, the file is UTF-8
    // only if it reads as UTF-8, and ANSI otherwise.
    EXPECT_EQ(loaded.encoding, c.encoding) << c.what;
    EXPECT_EQ(Names(loaded.list), QStringList{c.name}) << c.what;
  }
}

TEST(ThunderbirdFolders, NativeFlatpakSnapAndSeveral) {
  const QString home = Home();
  const QString flatpak = home + "/.var/app/org.mozilla.Thunderbird/.thunderbird";
  const QString flatpakLower = home + "/.var/app/org.mozilla.thunderbird/.thunderbird";
  const QString snap = home + "/snap/thunderbird/common/.thunderbird";
  // A home with no installations lists nothing, and the search falls back to the native folder
  // with a trailing slash.
  EXPECT_EQ(ThunderbirdInstallations(home), QStringList());
  EXPECT_EQ(FindThunderbirdDir(home, ""), NativeDir() + "/");  // nothing found: the native folder

  // A home with only the Flatpak of the extended-support release.
  const QString esrHome = sltest::MakeFolder("esr-home");
  const QString esr = esrHome + "/.var/app/org.mozilla.thunderbird_esr/.thunderbird";
  MakeThunderbird(esr, "[Profile0]\nName=p\nPath=Profiles/p\n", {"Profiles/p"});
  // The _esr Flatpak is found when it is the only installation.
  EXPECT_EQ(ThunderbirdInstallations(esrHome), QStringList{esr + "/"});
  EXPECT_EQ(FindThunderbirdDir(esrHome, ""), esr + "/");

  struct Step {
    QString create;  // an installation added before the check
    QStringList installations;
    QString found;
    TThunderbirdKind kind;  // of the installation added
  };
  // Each step adds one installation. The list keeps a fixed order whatever the creation order:
  // native, Flatpak with capital T, lowercase Flatpak, then Snap. The first listed is the one
  // found.
  const Step steps[] = {
      {snap, {snap + "/"}, snap + "/", tkSnap},
      {flatpakLower, {flatpakLower + "/", snap + "/"}, flatpakLower + "/", tkFlatpak},
      {flatpak, {flatpak + "/", flatpakLower + "/", snap + "/"}, flatpak + "/", tkFlatpak},
      {NativeDir(), {NativeDir() + "/", flatpak + "/", flatpakLower + "/", snap + "/"}, NativeDir() + "/", tkNative},
  };
  for (const Step& step : steps) {
    MakeThunderbird(step.create, "[Profile0]\nName=p\nPath=Profiles/p\n", {"Profiles/p"});
    EXPECT_EQ(ThunderbirdInstallations(home), step.installations) << step.create.toStdString();
    EXPECT_EQ(FindThunderbirdDir(home, ""), step.found) << step.create.toStdString();
    EXPECT_EQ(ThunderbirdKindOf(step.create), step.kind) << step.create.toStdString();
  }
  // A folder chosen by option or setting replaces the search, relative to the current folder.
  EXPECT_EQ(FindThunderbirdDir(home, snap + "/"), snap + "/");
  // A relative folder is resolved against the current folder and given a trailing slash.
  sltest::ScopedCurrentDir current(home);
  EXPECT_EQ(FindThunderbirdDir(home, "elsewhere"), home + "/elsewhere/");
}

TEST(ProfileMap, KeepsOtherProfilesAndReadsEmptyOnErrors) {
  const QString backup = sltest::MakeFolder("backup");
  // The map holds one entry per profile and rewrites the file on each call.
  WriteProfileMap(backup, "Work", "/old/work");
  WriteProfileMap(backup, "default-release", "/h/.thunderbird/Profiles/ab");
  // "work" matches "Work" regardless of case and replaces its folder, while default-release stays.
  WriteProfileMap(backup, "work", "/new/work");
  const QString map = backup + "/bu-profiles.ini";
  // The map file begins with the UTF-16 LE byte order mark.
  EXPECT_TRUE(sltest::ReadFile(map).startsWith("\xFF\xFE"));
  EXPECT_EQ(ReadProfileMap(map, "WORK"), "/new/work");
  EXPECT_EQ(ReadProfileMap(map, "default-release"), "/h/.thunderbird/Profiles/ab");
  EXPECT_EQ(ReadProfileMap(map, "other"), "");
  // A map that does not exist reads as empty, like a missing profile.
  EXPECT_EQ(ReadProfileMap(backup + "/none.ini", "work"), "");
  // A folder in the map's place cannot be written.
  const QString blocked = sltest::MakeFolder("blocked/bu-profiles.ini");
  // A folder named bu-profiles.ini stands in the file's place, so writing throws sl::EWriteError.
  EXPECT_THROW(WriteProfileMap(Home() + "/blocked", "Work", "/x"), sl::EWriteError);
}

TEST(BackupData, CompressionFromPrefsJs) {
  struct Case {
    QStringList files;
    int expected;
  };
  // prefs.js gives 0, .gz and .gze give 1, and .zip gives 3. When several exist, .zip outranks the
  // others and .gze outranks plain. Names are matched by case, so "Prefs.JS" counts as nothing.
  const Case cases[] = {
      {{"prefs.js"}, 0},
      {{"prefs.js.gz"}, 1},
      {{"prefs.js.gze"}, 1},
      {{"prefs.js.zip"}, 3},
      {{"prefs.js", "prefs.js.gz", "prefs.js.zip"}, 3},
      {{"prefs.js", "prefs.js.gze"}, 1},
      {{"Prefs.JS", "user.js"}, kNoBackupData},
      {{}, kNoBackupData},
  };
  // A counter names each case's folder, since the case lists have no text of their own.
  int n = 0;
  for (const Case& c : cases) {
    const QString folder = sltest::MakeFolder(QStringLiteral("data%1").arg(n++));
    for (const QString& file : c.files) sltest::WriteFile(folder + u'/' + file, "x");
    EXPECT_EQ(DetectBackupData(folder), c.expected) << c.files.join(u',').toStdString();
  }
}

}  // namespace
