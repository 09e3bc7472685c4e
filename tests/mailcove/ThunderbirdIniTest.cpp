// Thunderbird's INI files edited in place: unchanged lines keep their bytes, the file its
// encoding and line ends; a failed write leaves the file as it was.
#include "MailcoveFixtures.h"

#include "common/CodePages.h"
#include "common/Errors.h"
#include "mailcove/ThunderbirdIni.h"

#include <QStringEncoder>

#include <gtest/gtest.h>

using namespace mailcove;

namespace {

// Builds UTF-16 file bytes: the byte-order mark, then the text in the chosen byte order. For
// example, "A" little-endian gives FF FE 41 00.
QByteArray Utf16(const QString& text, bool littleEndian) {
  const QByteArray bom = littleEndian ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
  const QByteArray encoded =
      QStringEncoder(littleEndian ? QStringConverter::Utf16LE : QStringConverter::Utf16BE).encode(text);
  return bom + encoded;
}

// The same edits go to one file held in five forms. The output must match the input except that
// Path changes, IsRelative is inserted after it, and the new section is appended after a blank
// line, all in the original encoding and line ends.
TEST(ThunderbirdIni, EditsOnlyTheChangedLinesInEveryEncoding) {
  const QString before = QStringLiteral(
      "; comment\r\n[General]\r\nVersion=2\r\n\r\n[Profile0]\r\nName=Jürgen\r\nPath=Profiles/a\r\n\r\n"
      "[Profile1]\r\nName=b\r\nPath=Profiles/b\r\n");
  const QString after = QStringLiteral(
      "; comment\r\n[General]\r\nVersion=2\r\n\r\n[Profile0]\r\nName=Jürgen\r\nPath=/mnt/Müll\r\nIsRelative=0\r\n\r\n"
      "[Profile1]\r\nName=b\r\nPath=Profiles/b\r\n\r\n[New]\r\nKey=v\r\n");
  struct Case {
    const char* what;
    QByteArray bytes;
    QByteArray expected;
    TTextEncoding encoding;
  };
  const Case cases[] = {
      {"UTF-8 without mark", before.toUtf8(), after.toUtf8(), teUtf8},
      {"UTF-8 with mark", "\xEF\xBB\xBF" + before.toUtf8(), "\xEF\xBB\xBF" + after.toUtf8(), teUtf8Bom},
      {"UTF-16 LE", Utf16(before, true), Utf16(after, true), teUtf16LE},
      {"UTF-16 BE", Utf16(before, false), Utf16(after, false), teUtf16BE},
      {"LF only", before.toUtf8().replace("\r\n", "\n"), after.toUtf8().replace("\r\n", "\n"), teUtf8},
  };
  for (const Case& c : cases) {
    TThunderbirdIni ini;
    ini.SetBytes(c.bytes);
    EXPECT_EQ(ini.Encoding(), c.encoding) << c.what;
    // Section and key names are matched without regard to case.
    EXPECT_EQ(ini.ReadString("profile0", "NAME"), "Jürgen") << c.what;
    ini.SetValue("Profile0", "Name", "Jürgen");  // the same value: nothing changes
    // A value equal to the stored one does not count as a change.
    EXPECT_FALSE(ini.Modified()) << c.what;
    ini.SetValue("Profile0", "Path", "/mnt/Müll");
    ini.SetValue("Profile0", "IsRelative", "0");
    ini.SetValue("New", "Key", "v");
    // Bytes re-encodes in the detected encoding: a byte-order mark stays and LF-only line ends
    // stay LF.
    EXPECT_EQ(ini.Bytes(), c.expected) << c.what;
    // Sections keep file order, and a new section is appended at the end.
    EXPECT_EQ(ini.Sections(), QStringList({"General", "Profile0", "Profile1", "New"})) << c.what;
  }
}

TEST(ThunderbirdIni, AnsiLinesKeepTheirBytesAndNewTextIsUtf8) {
  // An old file in the ANSI code page: the untouched profile keeps its 8-bit name.
  const QByteArray before = "[Profile0]\nName=M" + sl::ToAnsi("ü") + "ller\nPath=Profiles/m\n[Profile1]\nPath=p";
  TThunderbirdIni ini;
  ini.SetBytes(before);
  EXPECT_EQ(ini.Encoding(), teAnsi);
  EXPECT_EQ(ini.ReadString("Profile0", "Name"), "Müller");
  // Lines written by SetValue are encoded as UTF-8 while untouched lines keep their ANSI bytes.
  // The last line "Path=p", which had no line end, gets one before the appended key.
  ini.SetValue("Profile1", "Path", "/home/ä");
  ini.SetValue("Profile1", "Default", "1");
  EXPECT_EQ(ini.Bytes(), "[Profile0]\nName=M" + sl::ToAnsi("ü") + "ller\nPath=Profiles/m\n[Profile1]\nPath=" +
                             QStringLiteral("/home/ä").toUtf8() + "\nDefault=1\n");
}

// Text before the first section is ignored, and names and values are trimmed. ReadBool takes any
// integer, with nonzero as true, and falls back to the default for other text. A line without '='
// has no value.
TEST(ThunderbirdIni, ValuesAndBooleans) {
  TThunderbirdIni ini;
  ini.SetBytes("junk before\n[ A ]\n  key = some value  \nflag=0\nyes=7\nword=true\nbare\n[B]\nkey=b\n");
  EXPECT_EQ(ini.ReadString("a", "KEY"), "some value");
  EXPECT_FALSE(ini.ReadBool("A", "flag", true));
  EXPECT_TRUE(ini.ReadBool("A", "yes", false));
  EXPECT_TRUE(ini.ReadBool("A", "word", true));  // no integer: the default
  EXPECT_FALSE(ini.ReadBool("A", "word", false));
  EXPECT_FALSE(ini.Value("A", "bare").has_value());
  EXPECT_EQ(ini.ReadString("A", "missing", "d"), "d");
  EXPECT_EQ(ini.ReadString("B", "key"), "b");
  EXPECT_FALSE(ini.HasSection("C"));
}

TEST(ThunderbirdIni, FailedWriteLeavesTheFileIntact) {
  const QByteArray original = "[Profile0]\nName=a\nPath=Profiles/a\n";
  const QString file = sltest::WriteFile("tb/profiles.ini", original);
  // The owner-only mode set here must survive the later successful Save.
  QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
  TThunderbirdIni ini;
  ASSERT_TRUE(ini.Load(file));
  // The 4000-character value pushes the file well past the 100-byte limit below.
  ini.SetValue("Profile0", "Path", QString(4000, u'x'));
  {
    // Saving under the size limit must throw EWriteError.
    mctest::FileSizeLimit full(100);  // the write fails part-way
    EXPECT_THROW(ini.Save(), sl::EWriteError);
  }
  // After the failure the file still has its original bytes, and no other file is left in the
  // folder.
  EXPECT_EQ(sltest::ReadFile(file), original);
  EXPECT_EQ(QDir(sltest::HomeFolder() + "/tb").entryList(QDir::Files), QStringList{"profiles.ini"});

  // The change made before the failed save is still pending, so a save after the limit ends writes
  // it.
  ini.Save();
  EXPECT_EQ(sltest::ReadFile(file), "[Profile0]\nName=a\nPath=" + QByteArray(4000, 'x') + "\n");
  const QFileDevice::Permissions everybody(0x7077);  // owner, group, others
  EXPECT_EQ(QFile::permissions(file) & everybody, QFile::ReadOwner | QFile::WriteOwner) << "Thunderbird's mode stays";
}

}  // namespace
