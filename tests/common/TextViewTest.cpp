// The text viewer's core: decoding, the code-page list, writing back, positioning,
// searching and stepping through a log, and the print rules.
#include "common/CodePageList.h"
#include "common/CodePages.h"
#include "common/IniFileUtils.h"
#include "common/TextDecoding.h"
#include "common/TextPrint.h"
#include "common/TextView.h"
#include "support/QtPrinters.h"
#include "support/ScopedFileSizeLimit.h"
#include "support/TestEnvironment.h"

#include <QFile>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

using namespace sl;
using namespace sltest;

namespace {

// Writes each UTF-16 code unit as two bytes in the chosen order, with no byte-order mark; the
// callers prepend the mark themselves.
QByteArray Utf16(const QString& text, bool bigEndian) {
  QByteArray bytes;
  for (const QChar c : text) {
    const char high = static_cast<char>(c.unicode() >> 8), low = static_cast<char>(c.unicode() & 0xFF);
    bytes += bigEndian ? QByteArray{&high, 1} + QByteArray{&low, 1} : QByteArray{&low, 1} + QByteArray{&high, 1};
  }
  return bytes;
}

TEST(TextDecoding, MarksCodePagesZerosAndFallback) {
  const QByteArray utf8Bom("\xEF\xBB\xBF");
  const struct {
    const char* name;
    QByteArray bytes;
    unsigned codePage;
    QString text;
    unsigned codePageAfter;
    bool fellBack;
  } cases[] = {
      {"UTF-8 mark, automatic", utf8Bom + "H\xC3\xA4llo\r\nWelt", 0, u"Hällo\nWelt"_qs, 0, false},
      {"UTF-8 mark read as 1252", utf8Bom + "H\xC3\xA4llo", 1252, u"ï»¿HÃ¤llo"_qs, 1252, false},
      {"UTF-8 mark with 65001", utf8Bom + "x", 65001, "x", 65001, false},
      {"zero bytes, 8-bit", QByteArray("ab\0c\0\r\nd", 8), 0, "abc\nd", 0, false},
      {"UTF-16LE", "\xFF\xFE" + Utf16(u"Grüße\r\n€"_qs, false), 0, u"Grüße\n€"_qs, 0, false},
      {"UTF-16BE", "\xFE\xFF" + Utf16(u"Grüße\r\n€"_qs, true), 0, u"Grüße\n€"_qs, 0, false},
      {"UTF-16LE zero character", "\xFF\xFE" + Utf16(QString("a") + QChar(0) + "b", false), 0, "ab", 0, false},
      {"no mark: Windows-1252", "\xE4\xF6\x80 CR\rLF\n", 0, u"äö€ CR\nLF\n"_qs, 0, false},
      {"invalid UTF-8 with 65001",
       "\xC3\x28"
       "abc",
       65001, u"Ã(abc"_qs, 1252, true},
      {"IBM 437", "\x81\x84\x94\xE1\xC9", 437, u"üäöß╔"_qs, 437, false},
      {"Windows-1251", "\xCF\xF0\xE8\xE2\xE5\xF2", 1251, u"Привет"_qs, 1251, false},
      {"odd UTF-16 bytes",
       "\xFF\xFE"
       "a",
       1200, u"ÿþa"_qs, 1252, true},
  };
  for (const auto& c : cases) {
    const TDecodedText decoded = DecodeText(c.bytes, c.codePage);
    EXPECT_EQ(decoded.Text, c.text) << c.name;
    EXPECT_EQ(decoded.CodePage, c.codePageAfter) << c.name;
    EXPECT_EQ(decoded.FellBack, c.fellBack) << c.name;
  }
}

TEST(TextDecoding, WritesBackInTheEncodingItWasReadIn) {
  // Each file must come back byte for byte: the Encoding recorded by DecodeText keeps the mark,
  // the UTF-16 byte order and the line-end style, lone CR included.
  const QByteArray files[] = {
      "\xFF\xFE" + Utf16(u"line 1\r\nΩ line 2\r\n"_qs, false),
      "\xFE\xFF" + Utf16(u"α\nβ"_qs, true),
      "\xEF\xBB\xBF"
      "caf\xC3\xA9\r\n",
      "plain \xE9\rold mac\r",
  };
  for (const QByteArray& bytes : files) {
    const TDecodedText decoded = DecodeText(bytes, 0);
    EXPECT_EQ(EncodeText(decoded.Text, decoded.Encoding), bytes) << bytes.toHex().constData();
  }
  // A deletion keeps UTF-16 and the mark; the characters outside any 8-bit code page stay.
  const QString path = WriteFile("log.txt", files[0]);
  TDecodedText decoded = DecodeText(ReadFile(path), 0);
  SaveTextFile(path, decoded.Text.mid(7), decoded.Encoding);
  EXPECT_EQ(ReadFile(path), "\xFF\xFE" + Utf16(u"Ω line 2\r\n"_qs, false));
  // A folder that does not exist is not created; the save throws instead.
  EXPECT_THROW(SaveTextFile(HomeFolder() + "/no/such/folder/x.txt", "x", decoded.Encoding), EWriteError);
}

TEST(TextDecoding, FailedWriteLeavesTheFileAsItWas) {
  const QString path = WriteFile("keep.log", "original text\r\n");
  const TDecodedText decoded = DecodeText(ReadFile(path), 0);
  {
    // While the limit is active, writes past 64 bytes fail. The 1000-character save must throw,
    // and the file must still hold its original bytes afterwards.
    ScopedFileSizeLimit limit(64);
    EXPECT_THROW(SaveTextFile(path, QString(1000, u'x'), decoded.Encoding), EWriteError);
  }
  EXPECT_EQ(ReadFile(path), "original text\r\n");
}

TEST(CodePageList, AutomaticFirstThenSortedSupportedPages) {
  // Entry 0 is the automatic choice. Its leading space sorts it ahead of the rest, which are
  // ordered case-insensitively, end in " - (number)" and each map to an encoding name.
  const QList<TCodePageItem> list = CodePageList();
  ASSERT_GT(list.size(), 30);
  EXPECT_EQ(list.first().Number, 0u);
  EXPECT_EQ(list.first().Text, " Automatic");
  QList<unsigned> numbers;
  for (qsizetype i = 1; i < list.size(); ++i) {
    EXPECT_LE(list[i - 1].Text.compare(list[i].Text, Qt::CaseInsensitive), 0) << list[i].Text.toStdString();
    EXPECT_TRUE(list[i].Text.endsWith(QString(" - (%1)").arg(list[i].Number))) << list[i].Text.toStdString();
    EXPECT_FALSE(CodePageEncoding(list[i].Number).isEmpty());
    numbers << list[i].Number;
  }
  for (unsigned expected : {437u, 850u, 866u, 932u, 1200u, 1201u, 1250u, 1252u, 1258u, 10000u, 20866u, 21866u, 28591u,
                            28599u, 28603u, 28605u, 65001u})
    EXPECT_TRUE(numbers.contains(expected)) << expected;
  EXPECT_FALSE(CodePageListed(12345));
  EXPECT_TRUE(CodePageListed(0));
  // Different names of one page give the same number. An unsupported encoding gives 0, the same
  // number as automatic. The ANSI page expected in this environment is 1252.
  EXPECT_EQ(CodePageOfEncoding("cp1251"), 1251u);
  EXPECT_EQ(CodePageOfEncoding("Windows-1252"), 1252u);
  EXPECT_EQ(CodePageOfEncoding("EBCDIC-US"), 0u);
  EXPECT_EQ(AnsiCodePage(), 1252u);
}

TEST(TextView, LinesAndFirstCaretPosition) {
  const QString three = "a\nbb\nc\n", open = "a\nbb";
  EXPECT_EQ(MemoLineCount(""), 0);
  EXPECT_EQ(MemoLineCount(three), 3);
  EXPECT_EQ(MemoLineCount(open), 2);
  EXPECT_EQ(LineOfPosition(three, 4), 1);
  const struct {
    QString text;
    int firstLine;
    qsizetype caret;
  } cases[] = {
      {three, 1, 0}, {three, 2, 2},  {three, 3, 7},  // the last line is not a first line: end
      {three, 0, 7}, {three, -5, 7}, {open, 1, 0},  {open, 2, 4}, {"", 1, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(InitialCaretPosition(c.text, c.firstLine), c.caret) << c.firstLine;
}

TEST(TextView, SearchDirectionsCaseAndWholeWords) {
  const QString text = "Copy copy COPY copying copy";
  const struct {
    qsizetype selStart, selEnd;
    TSearchOptions options;
    const char* pattern;
    qsizetype start;
  } cases[] = {
      {0, 0, {true, false, false}, "copy", 0},     {0, 4, {true, false, false}, "copy", 5},  // after the selection
      {0, 4, {true, true, false}, "COPY", 10},     {0, 4, {true, false, true}, "copy", 5},
      {11, 14, {true, false, true}, "copy", 23},    // "copying" is no whole word
      {23, 27, {false, false, false}, "copy", 15},  // backwards, before the selection
      {23, 27, {false, false, true}, "copy", 10},  {5, 9, {false, true, false}, "Copy", 0},
      {0, 0, {false, false, false}, "copy", -1},   {0, 0, {true, false, false}, "paste", -1},
      {0, 0, {true, false, false}, "", -1},
  };
  for (const auto& c : cases) {
    const TTextHit hit = FindText(text, c.pattern, c.selStart, c.selEnd, c.options);
    EXPECT_EQ(hit.Start, c.start) << c.pattern << " from " << c.selStart;
    // Length is checked only when something was found.
    if (hit.Found()) {
      EXPECT_EQ(hit.Length, QString(c.pattern).size());
    }
  }
}

TEST(TextView, StepsThroughSectionsAndErrorsOfALog) {
  const QString log =
      "Stowline - run 1\n  copy a\n  *** error one\nStowline - run 2\n  copy b\n  *** error two\n  done\n";
  const qsizetype run2 = log.indexOf("Stowline - run 2"), error2 = log.indexOf("  *** error two");
  // Each step passes the previous hit as the new selection, so the same section is not found
  // twice.
  TMarkerStep step = StepToMarker(log, "Stowline -", 0, 0, true);
  EXPECT_EQ(step.Hit.Start, 0);
  step = StepToMarker(log, "Stowline -", step.Hit.Start, step.Hit.Start + step.Hit.Length, true);
  EXPECT_EQ(step.Hit.Start, run2);
  step = StepToMarker(log, "Stowline -", run2, run2 + 10, true);
  EXPECT_FALSE(step.Hit.Found());
  EXPECT_EQ(step.Caret, log.size());  // "next" without a hit: the end
  step = StepToMarker(log, "  *** ", log.size(), log.size(), false);
  EXPECT_EQ(step.Hit.Start, error2);
  step = StepToMarker(log, "  *** ", 0, 0, false);
  EXPECT_FALSE(step.Hit.Found());
  EXPECT_EQ(step.Caret, 0);  // "previous" without a hit: the start
  // A log of another program has no engine sections at all.
  step = StepToMarker("Hopstart 1\n  *** x\n", "Stowline -", 0, 0, true);
  EXPECT_FALSE(step.Hit.Found());
  // Without a hit the caret moves to the end when stepping forward; 19 is the length of this log.
  EXPECT_EQ(step.Caret, 19);
}

TEST(TextView, FileFilterAndViewSettings) {
  // Description and pattern pairs become dialog filters joined by ";;", and ";" between patterns
  // turns into a space.
  EXPECT_EQ(DialogFileFilter("Log files|*.log|all|*.*"), "Log files (*.log);;all (*.*)");
  EXPECT_EQ(DialogFileFilter("Texts|*.txt;*.log"), "Texts (*.txt *.log)");
  const QString path = HomeFolder() + "/Stowline.ini";
  {
    TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(path);
    // The block ends the writer's lifetime before the file is read back. The values follow field
    // order: Top, Left, Height, Width, font name, size and style.
    WriteViewSettings(ini, {10, 20, 300, 400, "Mono", 11, 3});
  }
  const TViewSettings view = ReadViewSettings(TUnicodeIniFile::CreateForRead(path));
  EXPECT_EQ(view.Top, 10);
  EXPECT_EQ(view.Left, 20);
  EXPECT_EQ(view.Height, 300);
  EXPECT_EQ(view.Width, 400);
  EXPECT_EQ(view.FontName, "Mono");
  EXPECT_EQ(view.FontSize, 11);
  EXPECT_EQ(view.FontStyle, 3);
  // A missing file gives settings whose IsSet is false.
  EXPECT_FALSE(ReadViewSettings(TUnicodeIniFile::CreateForRead(HomeFolder() + "/none.ini")).IsSet());
}

TEST(TextPrint, PrinterSettingsWithDefaults) {
  // A missing file still yields full defaults, and IniName keeps the path that was asked for.
  const TPrinterSettings defaults = ReadPrinterSettings(HomeFolder() + "/missing.ini");
  EXPECT_TRUE(defaults.PrtName.isEmpty());
  EXPECT_EQ(defaults.Margins.Top, 150);
  EXPECT_EQ(defaults.Margins.Bottom, 150);
  EXPECT_EQ(defaults.Margins.Left, 200);
  EXPECT_EQ(defaults.Margins.Right, 100);
  EXPECT_EQ(defaults.FontName, "Courier New");
  EXPECT_EQ(defaults.FontSize, 10);
  EXPECT_EQ(defaults.IniName, HomeFolder() + "/missing.ini");

  const QString path = WriteFile("Stowline.ini",
                                 "[Printer]\nPrinter=Office Laser\nTopMargin=100\nLeftMargin=50\nFontName=Mono\n"
                                 "FontSize=8\nFontStyle=1\nOrientation=7\n");
  // Entries absent from the file keep their defaults, so Bottom stays 150. Orientation 7 is out of
  // range and reads as 0.
  const TPrinterSettings read = ReadPrinterSettings(path);
  EXPECT_EQ(read.PrtName, "Office Laser");
  EXPECT_EQ(read.Margins.Top, 100);
  EXPECT_EQ(read.Margins.Left, 50);
  EXPECT_EQ(read.Margins.Bottom, 150);
  EXPECT_EQ(read.FontName, "Mono");
  EXPECT_EQ(read.FontSize, 8);
  EXPECT_EQ(read.FontStyle, 1);
  EXPECT_EQ(read.Orientation, 0);  // only 0 and 1 exist
}

TEST(TextPrint, WrapRule) {
  const QString longLine(200, u'x');
  // At width 80 the first piece takes 80 characters. Each continuation starts with "* " and so
  // holds 78, which leaves 200 - 80 - 78 = 42 for the last piece.
  EXPECT_EQ(WrapPrintLine(longLine, 80),
            QStringList({QString(80, u'x'), "* " + QString(78, u'x'), "* " + QString(42, u'x')}));
  const struct {
    const char* line;
    int width;
    QStringList pieces;
  } cases[] = {
      {"short", 80, {"short"}},
      {"aaa bbb\\ccc}ddd", 9, {"aaa bbb\\", "* ccc}ddd"}},  // the last break that fits
      {"a}bcdefghij", 6, {"a}", "* bcde", "* fghi", "* j"}},
      {"abcdefgh", 4, {"abcd", "* ef", "* gh"}},  // the continuation mark is no break
      {"C:\\Users\\me\\file.txt", 10, {"C:\\Users\\", "* me\\", "* file.txt"}},
  };
  // A break may follow a space, backslash or closing brace, and the last one that fits is used.
  // Where no break fits, the line is cut at the width, as "abcdefgh" at 4 shows.
  for (const auto& c : cases) EXPECT_EQ(WrapPrintLine(c.line, c.width), c.pieces) << c.line;
  // Measured widths: "w" twice as wide as the rest.
  const auto measure = [](const QString& text) { return text.size() + 1.0 * text.count(u'w'); };
  // With a measure function the width is in measured units: "ww " counts 3 + 2 = 5 and "* ab "
  // counts 5.
  EXPECT_EQ(WrapPrintLine("ww ab cd", 5.0, measure), QStringList({"ww ", "* ab ", "* cd"}));
}

TEST(TextPrint, ShortenedFileLineAndSelectedLines) {
  // A short path is kept whole. A long one keeps its start and as many trailing folders as fit in
  // 80 characters, with "..." in between. At 40 only the first folder and the file name remain. A
  // single oversized name keeps its last characters: 6 + 4 + 20 = 30.
  EXPECT_EQ(ShortenedFileLine("File: ", "/var/log/x.log"), "File: /var/log/x.log");
  const QString path = "/home/someone/Documents/Stowline/Logs/2024/December/a-rather-long-folder/backup-task.log";
  const QString line = ShortenedFileLine("File: ", path);
  EXPECT_LE(line.size(), 80);
  EXPECT_EQ(line.toStdString(), "File: /home/someone/Documents/.../December/a-rather-long-folder/backup-task.log");
  const QString tight = ShortenedFileLine("File: ", path, 40);
  EXPECT_EQ(tight.toStdString(), "File: /home/.../backup-task.log");
  EXPECT_EQ(ShortenedFileLine("File: ", "/" + QString(100, u'n'), 30), "File: .../" + QString(20, u'n'));

  const QString text = "one\ntwo\nthree\nfour\n";
  EXPECT_EQ(SelectedLines(text, 5, 6), std::make_pair(1, 1));
  EXPECT_EQ(SelectedLines(text, 2, 10), std::make_pair(0, 2));
  EXPECT_EQ(SelectedLines(text, 4, 8), std::make_pair(1, 1));  // ends with the line break
}

}  // namespace
