// Mutated input from fixed seeds for every reader of outside data: settings files,
// enciphered strings, AES streams, masks and filters, task files. Nothing may crash or
// hang; settings files read back what was set, tampered secrets never read as another text.
#include "common/AesLib.h"
#include "common/Crypt.h"
#include "common/Errors.h"
#include "common/IniFileUtils.h"
#include "common/TextFilter.h"
#include "devstow/DevstowCore.h"
#include "engine/TaskFiles.h"
#include "hopstart/StarterSettings.h"
#include "support/FakePhone.h"
#include "support/ScriptedUserMessages.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QStringConverter>

#include <random>

using namespace sltest;
using sl::TUnicodeIniFile;

namespace {

// Mutations that reach the parsers' edges: single bytes, runs cut out or doubled, a cut end
// and tokens that mean something to them.
class TMutator {
public:
  // Seeding the Mersenne Twister from a fixed number makes every run replay the same mutations, so
  // a round named by SCOPED_TRACE can be reproduced exactly.
  explicit TMutator(std::uint32_t seed) : m_random(seed) {}

  // Reduces the raw draw modulo the bound, giving a value from 0 to bound - 1. A bound of 0 or
  // below counts as 1, so Below(0) on an empty array yields position 0 instead of dividing by
  // zero.
  int Below(int bound) { return int(m_random() % std::uint32_t(std::max(bound, 1))); }

  // Makes one to four edits. Each edit picks a position from 0 up to and including the size, so
  // inserts can land at the very end.
  QByteArray Mutate(QByteArray bytes) {
    // Brackets, equals signs, line ends, NUL, comment and number markers, and numbers at and
    // beyond the 32-bit and 64-bit limits: each token is something a settings reader or number
    // parser treats specially.
    static const QByteArray tokens[] = {"[", "]",        "=",          "\r\n",        QByteArray(1, '\0'),
                                        ";", "\xFF\xFE", "2147483647", "-2147483648", "99999999999999999999",
                                        "%", "\n[A]\n",  "\xD8\x00",   "0x",          "$"};
    for (int n = 1 + Below(4); n > 0; --n) {
      const int at = Below(int(bytes.size()) + 1);
      switch (Below(7)) {
        case 0:
          // Flips one bit of the byte. This case and the next do nothing when the position equals
          // the size.
          if (at < bytes.size()) bytes[at] = char(bytes[at] ^ (1 << Below(8)));
          break;
        case 1:
          if (at < bytes.size()) bytes[at] = char(Below(256));
          break;
        case 2: bytes.insert(at, tokens[Below(std::size(tokens))]); break;
        // Cuts up to 15 bytes. QByteArray::remove stops at the end of the array, so a cut near the
        // end is simply shorter.
        case 3: bytes.remove(at, Below(16)); break;
        // Doubles a run of up to 31 bytes taken from anywhere in the array. A start equal to the
        // size gives an empty run and leaves the bytes unchanged.
        case 4: bytes.insert(at, bytes.mid(Below(int(bytes.size()) + 1), Below(32))); break;
        // Cuts the end off, which leaves a half-written line or entry. A position equal to the
        // size changes nothing.
        case 5: bytes.truncate(at); break;
        // Handles draws 6 and above: one random byte is inserted.
        default: bytes.insert(at, char(Below(256))); break;
      }
    }
    return bytes;
  }

  // UTF-16 files mutated as text, so that tokens land as characters.
  QByteArray MutateUtf16(const QByteArray& bytes) {
    // The decoder follows a byte order mark if there is one. The text is mutated in its UTF-8 form
    // and then re-encoded as UTF-16LE with a mark, so bytes that form broken UTF-8 come back as
    // replacement characters, not as broken UTF-16.
    const QString text = QStringDecoder(QStringConverter::Utf16).decode(bytes);
    return QStringEncoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom)
        .encode(QString::fromUtf8(Mutate(text.toUtf8())));
  }

  // Text from an alphabet of the characters the settings format and its encodings care about.
  QString Text(int maxLength) {
    // Three draws in four take one of the first five characters; the rest take from the whole
    // table, which holds the format's own signs, line breaks, NUL and characters the encodings
    // treat specially.
    static const char16_t alphabet[] = {u'a',  u'Z',  u'0',  0xE4, 0x20AC, u'=', u'[',   u']',   u';',   u' ',
                                        u'\t', u'\r', u'\n', u'%', u'"',   0,    0xFEFF, 0x2028, 0xD83D, 0xDE00};
    QString text;
    // Mostly plain characters, so that many texts are ones a settings file can hold.
    for (int n = Below(maxLength + 1); n > 0; --n)
      text += QChar(alphabet[Below(4) ? Below(5) : Below(std::size(alphabet))]);
    return text;
  }

private:
  std::mt19937 m_random;
};

// With bom false the reader must recognise UTF-16 without a byte order mark.
QByteArray Utf16(const QString& text, bool bom = true) {
  return QStringEncoder(QStringConverter::Utf16LE,
                        bom ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default)
      .encode(text);
}

// Every section with its "Name=Value" lines.
QList<QStringList> Content(const TUnicodeIniFile& ini) {
  // Flattens a file into one list per section, with the section name first and then its lines, in
  // file order. Two files then compare with a single equality.
  QList<QStringList> content;
  for (const QString& section : ini.ReadSections())
    content.append(QStringList{section} + ini.ReadSectionValues(section));
  return content;
}

TEST(InputFuzz, SettingsFilesReadBackWhatWasSetAndKeepTheRest) {
  TMutator mutator(20261213);
  const QString seed = QStringLiteral(
      "[Unicode]\r\nEncoding=UTF-16LE\r\n\r\n[Mail]\r\nServer=smtp.example\r\nPort=25\r\nFlag\r\n; note\r\n"
      "[Zahlen]\r\nHex=$1F\r\nBig=0x7FFFFFFFFFFFFFFF\r\nName=Jürgen\r\n");
  // The same settings in four encodings: UTF-16LE with and without a byte order mark, Latin-1 (the
  // ü fits) and UTF-8 with a byte order mark.
  const QByteArray seeds[] = {Utf16(seed), Utf16(seed, false), seed.toLatin1(), "\xEF\xBB\xBF" + seed.toUtf8()};
  const QString path = HomeFolder() + QStringLiteral("/fuzz.ini");
  int writes = 0;
  for (int round = 0; round < 1200; ++round) {
    SCOPED_TRACE(round);
    // The mutated bytes are kept, because a round that writes nothing must leave exactly these
    // bytes on disk.
    const QByteArray before = mutator.Mutate(seeds[round % std::size(seeds)]);
    QFile::remove(path);
    WriteFile(QStringLiteral("fuzz.ini"), before);
    // Reading every key as a 64-bit number drives the number parser over mutated values such as
    // "$1F" and out-of-range hex. The results are dropped, because only crashes and hangs count
    // here.
    const TUnicodeIniFile old = TUnicodeIniFile::CreateForRead(path);
    for (const QString& section : old.ReadSections())
      for (const QString& key : old.ReadSection(section)) (void)old.ReadInt64(section, key, 0);

    // What sltool's "ini set" does: refuse what would not read back, write the rest.
    const QString section = round % 3 ? QStringLiteral("Mail") : mutator.Text(6);
    const QString key = mutator.Text(6);
    const QString value = mutator.Text(12);
    // An empty fault text is the only case in which the entry is written. Any reported fault sends
    // the round to the unchanged-file check.
    const bool exact = sl::IniEntryFault(section, key, value, true).isEmpty();
    bool written = false;
    if (exact) {
      try {
        TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(path, false);
        ini.WriteString(section, key, value);
        ini.UpdateFile();
        written = true;
      } catch (const sl::EWriteError&) {
      }
    }
    const TUnicodeIniFile back = TUnicodeIniFile::CreateForRead(path);
    if (!written) {
      EXPECT_EQ(ReadFile(path), before);
      continue;
    }
    ++writes;
    // After a write, the exact value must read back, including tabs, blanks and other characters
    // from the alphabet.
    EXPECT_TRUE(back.ValueExists(section, key));
    EXPECT_EQ(back.ReadString(section, key), value);
    QList<QStringList> kept = Content(old);
    QList<QStringList> now = Content(back);
    // The section written to and the Unicode section (both matched without regard to case) are
    // left out of the comparison, so changes in them are tolerated.
    const auto touched = [&](const QStringList& lines) {
      return lines.first().compare(section, Qt::CaseInsensitive) == 0 ||
             lines.first().compare(QStringLiteral("Unicode"), Qt::CaseInsensitive) == 0;
    };
    kept.removeIf(touched);
    now.removeIf(touched);
    // Every other section must survive with the same lines in the same order.
    EXPECT_EQ(now, kept);
  }
  // Requiring more than 300 writes out of 1200 rounds keeps the round-trip check from being
  // emptied by refusals.
  EXPECT_GT(writes, 300);  // enough rounds reached the round trip
}

TEST(InputFuzz, TamperedEncipheredStringsNeverReadAsAnotherText) {
  TMutator mutator(4711);
  for (int round = 0; round < 800; ++round) {
    SCOPED_TRACE(round);
    const QString text = QStringLiteral("pw%1").arg(round);
    // One round in five uses a random cipher length from 1 to 300 instead of the default.
    const QString value = sl::EncryptString(text, round % 5 == 0 ? 1 + mutator.Below(300) : sl::DefaultCipherLength);
    const QString tampered = QString::fromLatin1(mutator.Mutate(value.toLatin1()));
    const QString result = sl::DecryptString(tampered);
    // "z" and "!!!!!" both stand for four zero bytes: the one change that keeps the value.
    if (!result.isEmpty()) {
      EXPECT_EQ(result, text) << tampered.toStdString();
    }
  }
}

TEST(InputFuzz, TamperedAesStreamsAreRefused) {
  TMutator mutator(1234);
  for (int round = 0; round < 400; ++round) {
    SCOPED_TRACE(round);
    // Cycles through modes 1, 2 and 3.
    const int mode = 1 + round % 3;
    const QByteArray password = "password " + QByteArray::number(round);
    // Between 0 and 2999 random bytes, so empty input is covered too.
    QByteArray plain(mutator.Below(3000), '\0');
    for (char& c : plain) c = char(mutator.Below(256));
    QByteArray stream;
    {
      QBuffer source(&plain);
      QBuffer dest(&stream);
      source.open(QIODevice::ReadOnly);
      dest.open(QIODevice::WriteOnly);
      // The inner scope ends both buffers before the enciphered stream is mutated.
      ASSERT_EQ(sl::TEncryption(password, mode).EncryptStreamEx(&source, &dest), sl::orOk);
    }
    QByteArray tampered = mutator.Mutate(stream);
    QBuffer source(&tampered);
    source.open(QIODevice::ReadOnly);
    QByteArray out;
    QBuffer dest(&out);
    dest.open(QIODevice::WriteOnly);
    // The tampered size is passed as the length, so a truncated or lengthened stream is read to
    // its real end.
    const sl::TOpResult result = sl::TEncryption(password, mode).DecryptStreamEx(&source, &dest, tampered.size());
    // A mutation can leave the bytes equal, for example by doubling an empty run or truncating at
    // the end. Only then must decryption succeed; any real change must be reported as an error.
    if (tampered == stream)
      EXPECT_EQ(result, sl::orOk);
    else
      EXPECT_EQ(result, sl::orError) << "a tampered stream was accepted";
  }
}

TEST(InputFuzz, MasksAndExpressionsCompileOrFailAndMatchWithinLimits) {
  TMutator mutator(99);
  const QByteArray masks[] = {"*.jpg|IMG_??.*|+*.txt|!a*", "[a-z]*[!0-9].[jJ]pg", "*.|x*y*z*"};
  // The nested quantifier in "(a+)+b" is a well-known cause of heavy backtracking, so matching
  // against long names must still finish.
  const QByteArray patterns[] = {"^IMG_\\d+\\.jpe?g$", "(a+)+b|c", "(?i)[[:alpha:]]{2,}\\.(txt|md)"};
  for (int round = 0; round < 2000; ++round) {
    SCOPED_TRACE(round);
    // Odd rounds test regular expressions, even rounds test masks.
    const bool regular = round % 2;
    sl::TTextFilter filter(true, round % 3 != 0);
    filter.SetRegular(regular);
    // Three rounds in four include and the fourth excludes, so both verdict paths are reached.
    filter.SetMode(round % 4 ? sl::fmInclude : sl::fmExclude);
    const QByteArray seed = regular ? patterns[round % 3] : masks[round % 3];
    try {
      // A rejected filter must leave the filter matching everything, which the catch block checks.
      filter.SetFilter(QString::fromLatin1(mutator.Mutate(seed)));
    } catch (const sl::EFilterError&) {
      EXPECT_EQ(filter.Filter(), filter.MatchAll());
    }
    for (int n = 0; n < 4; ++n) {
      // Names of up to 40 characters; every second one ends in ".jpg" so that masks have something
      // to match.
      const QString name = mutator.Text(40) + (n % 2 ? QStringLiteral(".jpg") : QString());
      QString error;
      const sl::TFilterVerdict verdict = filter.Verdict(name, &error);
      // MatchesFilter must agree with Verdict, and error text must be present exactly when the
      // verdict is an error.
      EXPECT_EQ(filter.MatchesFilter(name), verdict == sl::fvPass);
      EXPECT_EQ(error.isEmpty(), verdict != sl::fvError);
    }
    // A mutated mask is matched directly. The result is dropped; the call only has to return.
    const QString mask = QString::fromLatin1(mutator.Mutate(masks[round % 3]));
    bool malformed = false;
    (void)sl::MatchesMask(mutator.Text(60), mask, &malformed);
  }
}

TEST(InputFuzz, MailBackupTaskFilesAreReadWhateverTheyHold) {
  TMutator mutator(777);
  const QString path = HomeFolder() + QStringLiteral("/tb-default.buj");
  sl::TMailBackupOptions written;
  written.DestDir = QStringLiteral("/backup/%date%");
  written.MailDir = HomeFolder() + QStringLiteral("/.thunderbird/x.default");
  written.EncryptFiles = written.FixedPassword = true;
  written.CryptPwd = QStringLiteral("secret");
  // The seed comes from the writer itself, so mutations start from a real task file with
  // enciphered password fields.
  ASSERT_TRUE(sl::WriteMailBackupTask(path, false, written));
  const QByteArray seed = ReadFile(path);
  for (int round = 0; round < 400; ++round) {
    SCOPED_TRACE(round);
    QFile::remove(path);
    // Odd rounds mutate raw bytes; even rounds mutate the decoded text and write it back as
    // UTF-16.
    WriteFile(QStringLiteral("tb-default.buj"), round % 2 ? mutator.Mutate(seed) : mutator.MutateUtf16(seed));
    sl::TMailBackupOptions options;
    // Reading must report success whatever the file holds.
    EXPECT_TRUE(sl::ReadMailBackupTask(path, options));
    try {
      (void)sl::GetTaskLogName(path, sl::TTaskLogRule{HomeFolder(), true});
    } catch (const sl::ESlError&) {  // an expansion too long is an error, not a fault
    }
  }
}

TEST(InputFuzz, DeviceTaskFilesLoadWhateverTheyHold) {
  sltest::FakePhone phone;
  sltest::ScriptedUserMessages messages;
  devstow::TDevstowPaths paths;
  paths.SettingsFolder = MakeFolder(QStringLiteral("settings"));
  paths.TaskFolder = MakeFolder(QStringLiteral("tasks"));
  paths.ProgramFile = QStringLiteral("/usr/bin/devstow");
  // The core works on a fake phone. Selecting device 0 gives the saved task a device, a
  // destination with %device% and an include filter.
  devstow::TDevstowCore core(messages, paths, phone.backend);
  core.Session().LoadDeviceList();
  core.Session().SelectDevice(0);
  core.Config().Destination = HomeFolder() + QStringLiteral("/dest/%device%");
  core.Config().Filter.SetMode(sl::fmInclude);
  core.Config().Filter.SetFilter(QStringLiteral("*.jpg"));
  const QString path = paths.TaskFolder + QStringLiteral("/phone.dbj");
  // The saved task becomes the seed for mutation.
  core.Tasks().Save(path);
  const QByteArray seed = ReadFile(path);
  TMutator mutator(31337);
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    QFile::remove(path);
    WriteFile(QStringLiteral("tasks/phone.dbj"), round % 2 ? mutator.Mutate(seed) : mutator.MutateUtf16(seed));
    // An absent device is asked for once; the safe answer gives up.
    (void)core.Tasks().Load(path);
  }
  // A folder count far beyond the folders listed.
  for (const char* count : {"2147483647", "-1", "99999999999"}) {
    {
      TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(path, true);
      ini.WriteString(QStringLiteral("Config"), QStringLiteral("DeviceName"), QStringLiteral("Phone"));
      ini.WriteString(QStringLiteral("Config"), QStringLiteral("DirCount"), QString::fromLatin1(count));
      ini.WriteString(QStringLiteral("Directories"), QStringLiteral("Dir00"), QStringLiteral("Internal"));
    }
    // Load must still succeed and must not trust the count beyond the entries present.
    EXPECT_TRUE(core.Tasks().Load(path)) << count;
  }
}

TEST(InputFuzz, StarterSettingsAreReadWhateverTheyHold) {
  // A real task file, so the task references in the seed point at something that exists.
  const QString task = WriteFile(QStringLiteral("t.buj"), "[Global]\n");
  // The seed already carries a task with Count=2147483647 and a task path with a leading minus.
  const QString seed = QStringLiteral(
                           "[Config]\r\nTaskCount=2\r\nLastTask=%1\r\n[Task00]\r\nDescription=Daily\r\nCount=1\r\n"
                           "Task00=%1\r\nPassword=x\r\n[Task01]\r\nCount=2147483647\r\nTask00=-%1\r\n")
                           .arg(task);
  TMutator mutator(2026);
  for (int round = 0; round < 400; ++round) {
    SCOPED_TRACE(round);
    // A file with no path, filled through SetText, keeps each round in memory.
    TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(QString());
    ini.SetText(QString::fromUtf8(mutator.Mutate(seed.toUtf8())));
    hopstart::TStarterSettings settings;
    hopstart::ReadStarterSettings(ini, settings);
  }
  TUnicodeIniFile huge = TUnicodeIniFile::CreateForRead(QString());
  // TaskCount is raised to the int maximum while only two task sections exist.
  huge.SetText(QString(seed).replace(QStringLiteral("TaskCount=2"), QStringLiteral("TaskCount=2147483647")));
  hopstart::TStarterSettings settings;
  hopstart::ReadStarterSettings(huge, settings);
  // At most three groups result, so the count is not trusted beyond the sections that are present.
  EXPECT_LE(settings.Groups.size(), 3);
}

}  // namespace
