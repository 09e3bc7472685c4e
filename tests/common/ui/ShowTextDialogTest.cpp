/*
 * Tests the text viewer used for log files: ShowTextFile runs a modal viewer that is freed
 * afterwards or a single modeless one that is reused, and the viewer loads a file, jumps between
 * section and error markers, searches, switches code pages, deletes text or the whole file, keeps
 * its place and font in an ini file and prints. A scripted message fake takes the place of message
 * boxes, and a ModalDriver handler acts inside each modal run before it returns.
 */
#include "common/ui/ShowTextDialog.h"

#include "common/IniFileUtils.h"
#include "common/ui/GuiUserMessages.h"
#include "common/ui/ListDialogs.h"
#include "support/ModalDriver.h"
#include "support/QtPrinters.h"
#include "support/ScriptedUserMessages.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QTest>
#include <QTextBlock>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace sltest;
using sl::TShowTextDialog;

namespace {

struct Messages {
  Messages() { sl::SetWindowMessages(&fake); }
  ~Messages() { sl::SetWindowMessages(nullptr); }
  sltest::ScriptedUserMessages fake;
};

// Builds file bytes from two marker bytes followed by the string's UTF-16 code units, two bytes
// per unit, so a string of 3 units gives 8 bytes.
QByteArray Utf16Le(const QString& text) {
  return QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

// Two runs, each opening with the section marker "Stowline -"; only the first has a line with the
// error marker. Seven newline-ended lines load as eight blocks, the last one empty, which is why
// line counts read "of 8".
const char* const kEngineLog =
    "Stowline - Backup \"Mail\" started 2026-12-10 20:00\n"
    "  Copying profile folder\n"
    "  *** Error: cannot open \"abook.sqlite\" (locked)\n"
    "  Finished with 1 error\n"
    "Stowline - Backup \"Mail\" started 2026-12-11 20:00\n"
    "  Copying profile folder\n"
    "  Finished without errors\n";

// Arguments shared by most tests: the section and error markers that StepMarker searches for and
// the hints for their buttons; dlgType chooses modal or modeless.
sl::TShowTextArgs LogArgs(const QString& file, int dlgType = sl::dtModal) {
  sl::TShowTextArgs args;
  args.Title = "Show log file";
  args.FileName = file;
  args.Buttons = 253;
  args.DlgType = dlgType;
  args.Filter = "Log files|*.log|all|*.*";
  args.SectText = "Stowline -";
  args.ErrText = "  *** ";
  args.PrevSectHint = "Previous section";
  args.NextSectHint = "Next section";
  args.PrevErrHint = "Previous error";
  args.NextErrHint = "Next error";
  return args;
}

// Counts top-level viewer windows, to tell a freed modal viewer (0) from a reused modeless one
// (1).
int Viewers() {
  int count = 0;
  for (QWidget* widget : QApplication::topLevelWidgets()) count += qobject_cast<TShowTextDialog*>(widget) != nullptr;
  return count;
}

TEST(ShowTextDialog, ModalIsFreedModelessIsReused) {
  Messages messages;
  const QString log = WriteFile("engine.log", kEngineLog);
  QString shown;
  {
    sltest::ModalDriver driver([&](QDialog* d) {
      shown = static_cast<TShowTextDialog*>(d)->Memo()->toPlainText();
      EXPECT_EQ(d->windowTitle(), "Show log file [" + log + "]");
      d->reject();
    });
    sl::ShowTextFile(LogArgs(log));
  }
  EXPECT_EQ(shown, kEngineLog);
  // The modal viewer no longer exists once ShowTextFile has returned.
  EXPECT_EQ(Viewers(), 0);

  sl::ShowTextFile(LogArgs(log, sl::dtModeless));
  TShowTextDialog* viewer = sl::ModelessTextViewer();
  ASSERT_NE(viewer, nullptr);
  EXPECT_TRUE(viewer->isVisible());
  WriteFile("engine.log", "a new run\n");
  // A second call while the viewer is visible keeps the same viewer and reloads the file, picking
  // up its new contents.
  sl::ShowTextFile(LogArgs(log, sl::dtModeless));
  EXPECT_EQ(sl::ModelessTextViewer(), viewer);
  EXPECT_EQ(viewer->Memo()->toPlainText(), "a new run\n");  // visible: reloaded
  viewer->close();
  // Even after closing, the hidden viewer is reused rather than a new one created.
  sl::ShowTextFile(LogArgs(log, sl::dtModeless));
  EXPECT_EQ(sl::ModelessTextViewer(), viewer);
  EXPECT_EQ(Viewers(), 1);
  // Deleted here so no viewer window remains for later tests.
  delete viewer;

  // A missing file is reported and shows nothing.
  sl::TShowTextArgs missing = LogArgs(HomeFolder() + "/gone.log");
  // Execute on a missing file returns false and reports it through the fake.
  EXPECT_FALSE(TShowTextDialog().Execute(missing));
  EXPECT_EQ(messages.fake.Texts(), QStringList({"File: \"" + HomeFolder() + "/gone.log\" not found!"}));
}

TEST(ShowTextDialog, PositionLinePanelSectionsAndErrors) {
  Messages messages;
  const QString log = WriteFile("engine.log", kEngineLog);
  TShowTextDialog viewer;
  sl::TShowTextArgs args = LogArgs(log, sl::dtModeless);
  // FirstLine counts from 1, so 2 puts the cursor at the start of block 1.
  args.FirstLine = 2;
  viewer.Execute(args);
  QPlainTextEdit* memo = viewer.Memo();
  EXPECT_EQ(memo->textCursor().position(), memo->document()->findBlockByNumber(1).position());
  EXPECT_EQ(viewer.LinePanel(), " Line: 2 of 8");

  viewer.StepMarker(true, true);  // next error
  EXPECT_EQ(memo->textCursor().selectedText(), "  *** ");
  EXPECT_EQ(viewer.LinePanel(), " Line: 3 of 8");
  viewer.StepMarker(false, true);  // next section
  EXPECT_EQ(memo->textCursor().blockNumber(), 4);
  // With no section after block 4, the cursor goes to the end of the text and the panel reports
  // it.
  viewer.StepMarker(false, true);
  EXPECT_EQ(viewer.MessagePanel(), "No further sections!");
  EXPECT_EQ(memo->textCursor().position(), memo->toPlainText().size());
  viewer.StepMarker(true, false);  // previous error, from the end
  EXPECT_EQ(memo->textCursor().blockNumber(), 2);
  EXPECT_TRUE(viewer.MessagePanel().isEmpty());
  // Stepping back past the only error leaves the cursor at position 0.
  viewer.StepMarker(true, false);
  EXPECT_EQ(viewer.MessagePanel(), "No further errors!");
  EXPECT_EQ(memo->textCursor().position(), 0);

  // A first line beyond the text, and a log without sections.
  WriteFile("own.log", "Hopstart 2026-12-10\n  *** group failed\n");
  args.FileName = HomeFolder() + "/own.log";
  args.FirstLine = 9;
  // OpenFile takes only the name; the two-line file loads as three blocks, and the cursor lands at
  // the end.
  viewer.OpenFile(args.FileName);
  EXPECT_EQ(memo->textCursor().position(), memo->toPlainText().size());
  EXPECT_EQ(viewer.LinePanel(), " Line: 3 of 3");
  viewer.StepMarker(false, true);
  EXPECT_EQ(viewer.MessagePanel(), "No further sections!");
  EXPECT_EQ(memo->textCursor().position(), memo->toPlainText().size());
  // Panel messages do not go through the message fake, so nothing was shown there.
  EXPECT_TRUE(messages.fake.shown.isEmpty());
}

TEST(ShowTextDialog, SearchKeysAndHint) {
  Messages messages;
  TShowTextDialog viewer;
  viewer.Execute(LogArgs(WriteFile("engine.log", kEngineLog), sl::dtModeless));
  QPlainTextEdit* memo = viewer.Memo();
  // Ctrl+F opens the find dialog, whose direction starts upwards after a load.
  QTest::keyClick(memo, Qt::Key_F, Qt::ControlModifier);
  EXPECT_TRUE(viewer.FindDialog()->isVisible());
  EXPECT_FALSE(viewer.FindDialog()->Options().Forward);  // upwards after loading
  viewer.FindDialog()->SetText("copying");
  // The search ignores case, so "copying" matches "Copying"; upwards from the end the first hit is
  // in block 5.
  QTest::keyClick(memo, Qt::Key_F3);  // upwards from the end: the second run
  EXPECT_EQ(memo->textCursor().blockNumber(), 5);
  EXPECT_EQ(memo->textCursor().selectedText(), "Copying");
  // Shift+F3 searches the opposite way; below block 5 there is no match, so the fake gets the
  // not-found text.
  QTest::keyClick(memo, Qt::Key_F3, Qt::ShiftModifier);  // the other way: nothing below
  EXPECT_EQ(messages.fake.Texts(), QStringList({"\"copying\" not found!"}));
  // Plain F3 keeps the upward direction and finds the first run's line in block 1.
  QTest::keyClick(memo, Qt::Key_F3);
  EXPECT_EQ(memo->textCursor().blockNumber(), 1);
}

TEST(ShowTextDialog, FallbackCodePageGivesAHint) {
  Messages messages;
  TShowTextDialog viewer;
  // These bytes do not decode under the given code page, so the viewer falls back to 1252 and
  // shows a hint.
  sl::TShowTextArgs args = LogArgs(WriteFile("bad.log", "\xC3\x28 caf\xE9\n"), sl::dtModeless);
  args.CodePage = 65001;
  viewer.Execute(args);
  // The short wait lets pending events run before the text and the hint are checked.
  QTest::qWait(20);
  EXPECT_EQ(viewer.Memo()->toPlainText(), u"Ã( café\n"_qs);
  EXPECT_EQ(viewer.CodePage(), 1252u);
  EXPECT_EQ(messages.fake.Texts(), QStringList({"Invalid code page - Windows default is used!"}));

  // The list below the button shows the code page in use; a choice reloads the file.
  WriteFile("bad.log", "\xCF\xF0\xE8\xE2\xE5\xF2\n");
  // The code page button opens a list selection popup as a child of the viewer, with the code page
  // in use as its current item.
  viewer.Button(TShowTextDialog::btCodePage)->click();
  auto* popup = viewer.findChild<sl::TListSelectDialog*>();
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(popup->isVisible());
  QListWidget* list = popup->List();
  ASSERT_NE(list->currentItem(), nullptr);
  EXPECT_TRUE(list->currentItem()->text().endsWith("(1252)"));
  const QList<QListWidgetItem*> cyrillic = list->findItems("(1251)", Qt::MatchEndsWith);
  ASSERT_EQ(cyrillic.size(), 1);
  // Emitting itemClicked acts as a click on the entry; the file is reloaded in the chosen code
  // page.
  Q_EMIT list->itemClicked(cyrillic[0]);
  EXPECT_EQ(viewer.CodePage(), 1251u);
  EXPECT_EQ(viewer.Memo()->toPlainText(), u"Привет\n"_qs);
  // The reload adds no hint, so only the fallback message is there.
  EXPECT_EQ(messages.fake.shown.size(), 1);
}

TEST(ShowTextDialog, DeletingASelectionKeepsTheEncoding) {
  // Each row selects all of the second line and deletes it, by key or by button; the file must be
  // rewritten with the same leading bytes and line breaks, with only that line gone.
  const struct {
    const char* name;
    QByteArray before;
    QByteArray after;
    bool key;
  } cases[] = {
      {"UTF-16, Del key", Utf16Le(u"line one\r\nline two\r\n€ Ω three\r\n"_qs),
       Utf16Le(u"line one\r\n€ Ω three\r\n"_qs), true},
      {"UTF-8, button", "\xEF\xBB\xBFline one\nline two\n\xE2\x82\xAC three\n",
       "\xEF\xBB\xBFline one\n\xE2\x82\xAC three\n", false},
  };
  for (const auto& c : cases) {
    Messages messages;
    messages.fake.answers = {sl::mrYes};
    const QString file = WriteFile("delete.log", c.before);
    TShowTextDialog viewer;
    sl::TShowTextArgs args = LogArgs(file, sl::dtModeless);
    args.Buttons = 255;
    viewer.Execute(args);
    // From the start of block 1 to the start of block 2 covers "line two" and its line break.
    QTextCursor cursor(viewer.Memo()->document()->findBlockByNumber(1));
    cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
    viewer.Memo()->setTextCursor(cursor);
    if (c.key)
      QTest::keyClick(viewer.Memo(), Qt::Key_Delete);
    else
      viewer.Button(TShowTextDialog::btDelete)->click();
    EXPECT_EQ(messages.fake.Texts(), QStringList({"Delete selected text?"})) << c.name;
    EXPECT_EQ(ReadFile(file), c.after) << c.name;
    EXPECT_EQ(viewer.LinePanel(), " Line: 2 of 3") << c.name;
  }
}

TEST(ShowTextDialog, DeletingTheFileEndsAModalViewer) {
  Messages messages;
  messages.fake.answers = {sl::mrYes};
  const QString file = WriteFile("old.log", "x\n");
  sl::TShowTextArgs args = LogArgs(file);
  // Only the delete button is requested here.
  args.Buttons = sl::vbDelete;
  bool stillOpen = true;
  {
    sltest::ModalDriver driver([&](QDialog* d) {
      static_cast<TShowTextDialog*>(d)->Button(TShowTextDialog::btDelete)->click();
      // Read right after the click: deleting the file has already closed the modal viewer.
      stillOpen = d->isVisible();
    });
    sl::ShowTextFile(args);
  }
  EXPECT_FALSE(stillOpen);
  EXPECT_FALSE(QFileInfo::exists(file));
  EXPECT_EQ(messages.fake.Texts(), QStringList({"Delete file \"" + file + "\"?"}));
}

TEST(ShowTextDialog, ViewSettingsKeptAcrossRuns) {
  // The ini already holds a printer font size that must survive the viewer writing its own
  // settings.
  const QString ini = WriteFile("Stowline.ini", "[Printer]\nFontSize=9\n");
  const QString log = WriteFile("engine.log", kEngineLog);
  sl::TShowTextArgs args = LogArgs(log);
  // Printer settings come from the same ini that the view settings are read back from below.
  args.Printer = sl::ReadPrinterSettings(ini);
  {
    sltest::ModalDriver driver([&](QDialog* d) {
      d->move(130, 90);
      d->resize(640, 410);
      QFont font = static_cast<TShowTextDialog*>(d)->Memo()->font();
      font.setPointSize(13);
      static_cast<TShowTextDialog*>(d)->Memo()->setFont(font);
      d->reject();
    });
    sl::ShowTextFile(args);
  }
  const sl::TViewSettings view = sl::ReadViewSettings(sl::TUnicodeIniFile::CreateForRead(ini));
  EXPECT_EQ(QRect(view.Left, view.Top, view.Width, view.Height), QRect(130, 90, 640, 410));
  EXPECT_EQ(view.FontSize, 13);
  EXPECT_EQ(sl::TUnicodeIniFile::CreateForRead(ini).ReadInteger("Printer", "FontSize", 0), 9);  // the rest stays

  QRect geometry;
  int fontSize = 0;
  {
    sltest::ModalDriver driver([&](QDialog* d) {
      geometry = QRect(d->pos(), d->size());
      fontSize = static_cast<TShowTextDialog*>(d)->Memo()->font().pointSize();
      d->reject();
    });
    // The stored geometry overrides a position given in the arguments.
    args.Position = QPoint(5, 5);  // the stored place wins
    sl::ShowTextFile(args);
  }
  EXPECT_EQ(geometry, QRect(130, 90, 640, 410));
  EXPECT_EQ(fontSize, 13);
}

TEST(ShowTextDialog, PrintIsEnabledOnlyForAnInstalledPrinter) {
  // Print is enabled only when the configured name matches an installed printer ignoring case, and
  // the kept name takes the installed spelling; an empty name matches nothing.
  const struct {
    QStringList installed;
    QString configured;
    bool enabled;
    QString kept;
  } cases[] = {
      {{}, "Office Laser", false, ""},
      {{"Office Laser", "PDF"}, "Unknown", false, ""},
      {{"Office Laser", "PDF"}, "office laser", true, "Office Laser"},
      {{"Office Laser"}, "", false, ""},
  };
  for (const auto& c : cases) {
    // Replaces the installed-printer query for this row; it is reset to empty after the loop.
    TShowTextDialog::SetPrinterLookup([&] { return c.installed; });
    TShowTextDialog viewer;
    sl::TShowTextArgs args = LogArgs(WriteFile("engine.log", kEngineLog), sl::dtModeless);
    args.Printer.PrtName = c.configured;
    viewer.Execute(args);
    EXPECT_EQ(viewer.Button(TShowTextDialog::btPrint)->isEnabled(), c.enabled) << c.configured.toStdString();
    EXPECT_EQ(viewer.PrinterName(), c.kept);
  }
  TShowTextDialog::SetPrinterLookup({});
}

// Extracts the PDF's text with pdftotext, one string per page split on the form feeds between
// pages, dropping the empty piece after the last one.
QStringList PdfPages(const QString& pdf) {
  const RunResult result = RunProgram("pdftotext", {pdf, "-"});
  EXPECT_EQ(result.exitCode, 0) << "pdftotext (Debian package poppler-utils): " << result.err.constData();
  QStringList pages = QString::fromUtf8(result.out).split(u'\f');
  if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
  return pages;
}

TEST(ShowTextDialog, PrintsPagesWithHeaderAndWrappedLines) {
  QString text;
  // Ninety short lines fill more than one page, and the 200-character line has to wrap.
  for (int i = 1; i <= 90; ++i) text += QString("line %1 of the engine log\n").arg(i);
  text += QString(200, u'x') + "\nlast line\n";
  // A deep folder makes the header's file line longer than 80 characters unless it is shortened.
  const QString folder = MakeFolder("a-rather-long-folder-name/with-another-long-folder/and-more-folders/logs");
  const QString file = WriteFile(folder + "/backup-of-the-mail-profile.log", text.toUtf8());
  TShowTextDialog viewer;
  viewer.Execute(LogArgs(file, sl::dtModeless));

  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setPageSize(QPageSize(QPageSize::A4));
  const QString pdf = HomeFolder() + "/out.pdf";
  printer.setOutputFileName(pdf);
  // false prints the whole text; the later call with true prints only the selected lines.
  viewer.PrintTo(printer, false);

  const QStringList pages = PdfPages(pdf);
  ASSERT_GE(pages.size(), 2);
  for (int i = 0; i < pages.size(); ++i) {
    EXPECT_TRUE(pages[i].contains("Show log file")) << i;
    EXPECT_TRUE(pages[i].contains(QString("Page: %1").arg(i + 1))) << i;
    const qsizetype at = pages[i].indexOf("File: ");
    ASSERT_GE(at, 0);
    const QString fileLine = pages[i].mid(at).section(u'\n', 0, 0);
    EXPECT_LE(fileLine.size(), 80);
    // The header keeps the start of the path and the file name and puts /.../ in place of the
    // middle.
    EXPECT_TRUE(fileLine.contains("/.../")) << fileLine.toStdString();
    EXPECT_TRUE(fileLine.endsWith("/backup-of-the-mail-profile.log")) << fileLine.toStdString();
  }
  const QString all = pages.join(u'\n');
  EXPECT_TRUE(all.contains("line 1 of the engine log") && all.contains("last line"));
  // The long line comes back whole from its first piece and the "* " continuations.
  QStringList lines = all.split(u'\n');
  // Continuation lines start with "* ", so appending each one without its first two characters
  // restores the 200 x's.
  const qsizetype first = lines.indexOf(QRegularExpression("^x+$"));
  ASSERT_GE(first, 0);
  QString joined = lines[first];
  int continuations = 0;
  for (qsizetype i = first + 1; i < lines.size() && lines[i].startsWith("* x"); ++i, ++continuations)
    joined += lines[i].mid(2);
  EXPECT_GE(continuations, 1);
  EXPECT_EQ(joined, QString(200, u'x'));

  // Only the lines a selection touches.
  QTextCursor cursor(viewer.Memo()->document()->findBlockByNumber(4));
  cursor.movePosition(QTextCursor::Right);
  cursor.movePosition(QTextCursor::Down, QTextCursor::KeepAnchor);
  viewer.Memo()->setTextCursor(cursor);
  printer.setOutputFileName(HomeFolder() + "/part.pdf");
  viewer.PrintTo(printer, true);
  const QStringList part = PdfPages(HomeFolder() + "/part.pdf");
  ASSERT_EQ(part.size(), 1);
  EXPECT_TRUE(part[0].contains("line 5 of") && part[0].contains("line 6 of"));
  EXPECT_FALSE(part[0].contains("line 4 of") || part[0].contains("line 7 of"));
}

}  // namespace
