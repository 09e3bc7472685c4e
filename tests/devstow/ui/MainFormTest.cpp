/*
 * Exercises TMainForm against a fake phone backend. The Fixture adds three camera files of
 * different sizes and dates plus one card file, sends user messages to a scripted recorder, and
 * points settings and tasks at test folders. Each test builds a form through Fixture::Form, which
 * calls RefreshDevices so the device list is filled; most then select the device with DeviceClick
 * before working the folder tree, the file list, task saving, configuration controls, a copy run,
 * an unattended run from arguments, the window position or placeholders. Modal dialogs are
 * answered by ModalDriver callbacks or by scripted answers.
 */
#include "devstow/ui/MainForm.h"

#include "common/FileUtils.h"
#include "common/IniFileUtils.h"
#include "common/ui/GuiUserMessages.h"
#include "common/ui/HistoryCombo.h"
#include "common/ui/NumberEdit.h"
#include "support/FakePhone.h"
#include "support/ModalDriver.h"
#include "support/QtPrinters.h"
#include "support/ScriptedUserMessages.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QTimeEdit>
#include <QGroupBox>
#include <QProgressBar>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace devstow;
using Fake = sl::TFakeDeviceBackend;

namespace {

// kOld and kNew give the files distinct dates, so the date sort has a fixed order.
const QDateTime kOld(QDate(2025, 3, 1), QTime(9, 0));
const QDateTime kNew(QDate(2026, 5, 4), QTime(10, 0));

// The phone with three files of different sizes and dates in Internal\DCIM\Camera and
// Card\card.txt.
struct Fixture : sltest::FakePhone {
  sltest::ScriptedUserMessages messages;
  TDevstowPaths paths;

  Fixture() {
    sl::SetWindowMessages(&messages);
    backend->AddFile(*phone, "cam", "f1", "b-medium.jpg", QByteArray(2000, 'm'), kOld);
    backend->AddFile(*phone, "cam", "f2", "a-large.mp4", QByteArray(9000, 'l'), kNew);
    // Three days before kNew: newest first the order is a-large, c-small, b-medium.
    backend->AddFile(*phone, "cam", "f3", "c-small.txt", QByteArray(10, 's'), kNew.addDays(-3));
    backend->AddFile(*phone, "s2", "f4", "card.txt", "card data", kNew);
    paths.SettingsFolder = sltest::MakeFolder("settings");
    paths.TaskFolder = sltest::MakeFolder("tasks");
    paths.ProgramFile = "/usr/bin/devstow";
  }
  ~Fixture() { sl::SetWindowMessages(nullptr); }

  // Calls RefreshDevices before returning, so every test starts with the device list filled.
  std::unique_ptr<TMainForm> Form(const QStringList& arguments = {}) {
    auto form = std::make_unique<TMainForm>(paths, arguments, backend, &messages);
    form->RefreshDevices();
    return form;
  }
};

// Searches the whole tree, not only the top level, and returns the first exact match or nullptr.
QTreeWidgetItem* Find(QTreeWidget* tree, const QString& text) {
  const QList<QTreeWidgetItem*> found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
  return found.isEmpty() ? nullptr : found.first();
}

QStringList Column(QTreeWidget* list, int column) {
  QStringList texts;
  for (int i = 0; i < list->topLevelItemCount(); ++i) texts << list->topLevelItem(i)->text(column);
  return texts;
}

TEST(MainForm, DeviceSelectionSelectsBothStoragesAndShowsFiles) {
  Fixture f;
  auto form = f.Form();
  ASSERT_EQ(form->lbDevices->count(), 1);
  form->DeviceClick(0);
  EXPECT_EQ(form->gbDevice->title(), "Phone");
  EXPECT_EQ(form->laPower->text(), "");  // the device reports nothing about its power
  QTreeWidgetItem* internal = Find(form->tvObjects, "Internal");
  QTreeWidgetItem* card = Find(form->tvObjects, "Card");
  ASSERT_TRUE(internal && card);
  EXPECT_TRUE(internal->isSelected());
  EXPECT_TRUE(card->isSelected());
  // Both storages are selected, so the session selection holds two nodes.
  EXPECT_EQ(form->Core().Session().Selection().size(), 2);
  EXPECT_TRUE(form->meProgress->toPlainText().contains("Selected: Phone"));

  // Lazy tree: a node gets its folders when expanded.
  EXPECT_EQ(Find(form->tvObjects, "DCIM"), nullptr);
  internal->setExpanded(true);
  QTreeWidgetItem* dcim = Find(form->tvObjects, "DCIM");
  ASSERT_NE(dcim, nullptr);
  dcim->setExpanded(true);
  QTreeWidgetItem* camera = Find(form->tvObjects, "Camera");
  ASSERT_NE(camera, nullptr);
  form->ShowFiles(camera);
  // Listed by name ascending.
  EXPECT_EQ(Column(form->lvFiles, 0), QStringList({"a-large.mp4", "b-medium.jpg", "c-small.txt"}));
  EXPECT_FALSE(form->lvFiles->topLevelItem(0)->icon(0).isNull());

  // Selecting a folder in the tree is the selection of the run.
  form->tvObjects->clearSelection();
  camera->setSelected(true);
  ASSERT_EQ(form->Core().Session().Selection().size(), 1);
  EXPECT_EQ(form->Core().Session().Tree().NodeCaption(form->Core().Session().Selection()[0]), "Camera");

  // The clipboard must receive the whole log text.
  form->CopyLogToClipboard();
  EXPECT_EQ(QApplication::clipboard()->text(), form->meProgress->toPlainText());
}

TEST(MainForm, SortingFilesByColumns) {
  Fixture f;
  auto form = f.Form();
  form->DeviceClick(0);
  Find(form->tvObjects, "Internal")->setExpanded(true);
  Find(form->tvObjects, "DCIM")->setExpanded(true);
  form->ShowFiles(Find(form->tvObjects, "Camera"));
  form->FileColumnClick(2);  // size: largest first
  EXPECT_EQ(Column(form->lvFiles, 0), QStringList({"a-large.mp4", "b-medium.jpg", "c-small.txt"}));
  // The tag holds the column with 0x10 added for descending: 2 | 0x10 = 18 means size, largest
  // first; 2 alone means smallest first.
  EXPECT_EQ(form->FileSortTag(), 2 | 0x10);
  form->FileColumnClick(2);  // again: smallest first
  EXPECT_EQ(Column(form->lvFiles, 0), QStringList({"c-small.txt", "b-medium.jpg", "a-large.mp4"}));
  EXPECT_EQ(form->FileSortTag(), 2);
  form->FileColumnClick(1);  // date: newest first
  // Dates: a-large has kNew, c-small kNew minus three days, b-medium kOld.
  EXPECT_EQ(Column(form->lvFiles, 0), QStringList({"a-large.mp4", "c-small.txt", "b-medium.jpg"}));
  form->FileColumnClick(0);  // name: ascending
  EXPECT_EQ(Column(form->lvFiles, 0), QStringList({"a-large.mp4", "b-medium.jpg", "c-small.txt"}));
  EXPECT_EQ(form->lvFiles->header()->sortIndicatorOrder(), Qt::AscendingOrder);
}

TEST(MainForm, SavedTaskChangedControlAndTheSaveQuestionOnClose) {
  Fixture f;
  const QString task = f.paths.TaskFolder + "/phone.dbj";
  auto form = f.Form();
  form->show();
  form->DeviceClick(0);
  form->edDestDir->SetText(sltest::HomeFolder() + "/dest/%device%");
  // Saving marks the task saved, puts its base name in the title, enables the shortcut button and
  // disables Save until something changes.
  ASSERT_TRUE(form->SaveTaskAs(task));
  EXPECT_TRUE(QFileInfo::exists(task));
  EXPECT_EQ(form->Core().Tasks().EditStatus(), esSaved);
  EXPECT_TRUE(form->windowTitle().endsWith("[phone]"));
  EXPECT_TRUE(form->bbShortcut->isEnabled());
  EXPECT_FALSE(form->bbSaveTask->isEnabled());

  form->cbArchive->click();  // a change
  EXPECT_EQ(form->Core().Tasks().EditStatus(), esChanged);
  EXPECT_TRUE(form->bbSaveTask->isEnabled());

  // Scripted answer to the save question asked on close.
  f.messages.answers = {sl::mrCancel};
  EXPECT_FALSE(form->close());  // Cancel keeps the window
  ASSERT_EQ(f.messages.Texts().size(), 1);
  EXPECT_EQ(f.messages.Texts()[0], "Save changed task to \"" + task + "\"?");
  EXPECT_TRUE(form->isVisible());

  // Yes saves the task and then the settings, and close() succeeds.
  f.messages.answers = {sl::mrYes};
  EXPECT_TRUE(form->close());
  const sl::TUnicodeIniFile saved = sl::TUnicodeIniFile::CreateForRead(task);
  EXPECT_TRUE(saved.ReadBool("Config", "ArchBit", false));  // Yes saved the change
  const sl::TUnicodeIniFile settings = sl::TUnicodeIniFile::CreateForRead(form->Core().Settings().File());
  EXPECT_TRUE(settings.ReadBool("Config", "ArchBit", false));  // and the settings were written

  // The task opens again with its folders and values.
  auto again = f.Form();
  // A fresh form reloads the task: check box, both storage selections and the destination with its
  // %device% placeholder.
  ASSERT_TRUE(again->OpenTaskFile(task));
  EXPECT_TRUE(again->cbArchive->isChecked());
  EXPECT_TRUE(Find(again->tvObjects, "Internal")->isSelected());
  EXPECT_TRUE(Find(again->tvObjects, "Card")->isSelected());
  EXPECT_EQ(again->edDestDir->Text(), sltest::HomeFolder() + "/dest/%device%");
}

TEST(MainForm, VisibilityRulesOfTheConfigurationControls) {
  Fixture f;
  auto form = f.Form();
  form->show();
  EXPECT_FALSE(form->cbZipComp->isVisible());
  form->cbComp->click();
  EXPECT_TRUE(form->cbZipComp->isVisible());
  form->cbZipComp->click();
  form->cbComp->click();  // hidden again, and cleared
  EXPECT_FALSE(form->cbZipComp->isVisible());
  EXPECT_FALSE(form->cbZipComp->isChecked());
  EXPECT_FALSE(form->Core().Config().CompressAsZip);

  struct Case {
    int mode;
    bool from, to, labels, days;
  };
  // For each time-slot index, which controls show: 3 shows both dates and their labels, 5 and 6
  // the days field, 0 and 4 none of these.
  const Case cases[] = {{0, false, false, false, false}, {1, true, false, false, false},
                        {2, false, true, false, false},  {3, true, true, true, false},
                        {4, false, false, false, false}, {5, false, false, false, true},
                        {6, false, false, false, true}};
  for (const Case& c : cases) {
    form->cbTimeSlot->setCurrentIndex(c.mode);
    EXPECT_EQ(form->dtFrom->isVisible(), c.from) << c.mode;
    EXPECT_EQ(form->dtTo->isVisible(), c.to) << c.mode;
    EXPECT_EQ(form->laFrom->isVisible(), c.labels) << c.mode;
    EXPECT_EQ(form->edDays->isVisible(), c.days) << c.mode;
  }
  // A loaded no-compression list longer than its field shows its start.
  form->Core().Config().NoCompTypes = QString("zip,7z,rar,gz,bz2,xz,jpg,jpeg,png,gif,mp3,mp4,mkv,avi,mov").split(',');
  form->ShowConfig();
  EXPECT_EQ(form->NoCompList->cursorPosition(), 0);
  EXPECT_TRUE(form->NoCompList->text().startsWith("zip,7z"));

  form->cbTimeSlot->setCurrentIndex(4);  // "Today from": a time of day
  EXPECT_TRUE(form->tiFrom->isVisible());
  EXPECT_EQ(form->tiFrom->displayFormat(), "HH:mm");

  // A from-date after the to-date moves the to-date one day past it.
  form->cbTimeSlot->setCurrentIndex(3);
  form->dtTo->setDate(QDate(2026, 1, 10));
  form->dtFrom->setDate(QDate(2026, 2, 1));
  // Example: to is 10 Jan and from is set to 1 Feb, so to moves to 2 Feb; then setting to to 5 Jan
  // pulls from back to 5 Jan, and the config's Dat1 follows.
  EXPECT_EQ(form->dtTo->date(), QDate(2026, 2, 2));
  form->dtTo->setDate(QDate(2026, 1, 5));  // before the from-date: the from-date follows
  EXPECT_EQ(form->dtFrom->date(), QDate(2026, 1, 5));
  EXPECT_EQ(form->Core().Config().TimeSlot.Dat1, QDate(2026, 1, 5));
}

TEST(MainForm, CopyRunShowsProgressAndCancelStopsBeforeTheNextFile) {
  Fixture f;
  auto form = f.Form();
  form->show();
  form->DeviceClick(0);
  form->edDestDir->SetText(sltest::HomeFolder() + "/out");
  // Watch the bars from the log: every "+" line is a file being copied.
  int filesSeen = 0;
  bool barsShown = false;
  QString bytesText;
  TDevstowLog::TWatcher watcher;
  auto* shown = form.get();
  // Runs for each log line during the copy; it appends the line to the progress view itself so the
  // log still shows what the run wrote.
  watcher.Added = [&](const QString& line) {
    shown->meProgress->appendPlainText(line);
    if (!line.startsWith("    + ")) return;
    ++filesSeen;
    barsShown = shown->pbFiles->isVisible() && shown->pbBytes->isVisible() && shown->bbCancel->isVisible();
    // Cancelling while the second file's line is handled must stop before a third file begins; the
    // byte bar text is read first to check its total.
    if (filesSeen == 2) {
      bytesText = shown->pbBytes->format();
      shown->CancelCopy();
    }
  };
  form->Core().Log().SetWatcher(watcher);
  form->StartCopyClick();
  EXPECT_TRUE(barsShown);
  EXPECT_EQ(filesSeen, 2);  // cancelled during the second file, no third begins
  // Four files: the three camera files and the card file, whose sizes 2000 + 9000 + 10 + 9 make
  // the byte total.
  EXPECT_EQ(form->pbFiles->maximum(), 4);
  EXPECT_TRUE(bytesText.endsWith(" / " + sl::FormatSize(2000 + 9000 + 10 + 9))) << bytesText.toStdString();
  // After the run the bars are hidden and Start is enabled again.
  EXPECT_FALSE(form->pbFiles->isVisible());
  EXPECT_TRUE(form->bbStart->isEnabled());
}

}  // namespace

namespace {

TEST(MainForm, UnattendedRunInTheWindowAfterItsStart) {
  Fixture f;
  const QString task = f.paths.TaskFolder + "/nightly.dbj";
  const QString dest = sltest::HomeFolder() + "/nightly";
  {
    auto form = f.Form();
    form->DeviceClick(0);
    form->edDestDir->SetText(dest);
    ASSERT_TRUE(form->SaveTaskAs(task));
  }
  // Arguments: the task name, then /force and /close; here the run is started by TimerStep.
  auto form = f.Form({"nightly", "/force", "/close"});
  form->show();
  ASSERT_TRUE(form->isVisible());
  form->TimerStep();  // what the one-second timer does
  EXPECT_EQ(form->RunStatus(), rsOk);
  // The run copied the card file below the task's destination.
  EXPECT_TRUE(QFileInfo::exists(dest + "/Card/card.txt"));
  EXPECT_TRUE(form->meProgress->toPlainText().contains("==> Start: "));
  EXPECT_FALSE(form->isVisible());  // "close" ends the window after the run
  // A log named after the task is written in the settings folder.
  EXPECT_TRUE(QFileInfo::exists(f.paths.SettingsFolder + "/db-nightly.log"));
  EXPECT_EQ(form->lbDevices->currentRow(), 0);
}

}  // namespace

namespace {

TEST(MainForm, WindowPositionIsKeptInTheSettings) {
  Fixture f;
  {
    auto form = f.Form();
    // Closing writes Left and Top to devstow.ini in the settings folder, and a new form reads them
    // back.
    form->move(40, 30);
    ASSERT_TRUE(form->close());
  }
  const sl::TUnicodeIniFile ini = sl::TUnicodeIniFile::CreateForRead(f.paths.SettingsFolder + "/devstow.ini");
  EXPECT_EQ(ini.ReadInteger("Config", "Left", -1), 40);
  EXPECT_EQ(ini.ReadInteger("Config", "Top", -1), 30);
  auto form = f.Form();
  EXPECT_EQ(form->pos(), QPoint(40, 30));
}

TEST(MainForm, PlaceholderGoesWhereTheCaretWas) {
  Fixture f;
  auto form = f.Form();
  form->show();
  form->edDestDir->SetText("/backup/phone");
  form->edDestDir->lineEdit()->setCursorPosition(8);            // after "/backup/"
  sltest::ModalDriver driver([](QDialog* d) { d->accept(); });  // the first item: "%device%"
  form->InsertPlaceholderClick();
  // The placeholder goes in at the caret, splitting "/backup/phone", and the config's Destination
  // follows the edit.
  EXPECT_EQ(form->edDestDir->Text(), "/backup/%device%phone");
  EXPECT_EQ(form->Core().Config().Destination, "/backup/%device%phone");
}

}  // namespace
