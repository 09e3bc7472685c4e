// Pictures of the windows for review: the main window in both styles, the filter dialog
// and the directory dialog, and all of them with the shared dialogs in German, written as
// PNG files below the build tree.
#include "common/Translation.h"
#include "common/ui/GuiUserMessages.h"
#include "common/ui/HistoryCombo.h"
#include "common/ui/ListDialogs.h"
#include "common/ui/PasswordDialogs.h"
#include "common/ui/PlaceHolderDialog.h"
#include "common/ui/ShellDirDialog.h"
#include "common/ui/ShowMsgDialog.h"
#include "common/ui/ShowTextDialog.h"
#include "common/ui/StatusWindow.h"
#include "common/ui/Style.h"
#include "support/FakeDeviceBackend.h"
#include "devstow/ui/FilterDialog.h"
#include "devstow/ui/MainForm.h"
#include "support/FakeKnownFolders.h"
#include "support/ModalDriver.h"
#include "support/ScriptedUserMessages.h"
#include "support/TestEnvironment.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPixmap>
#include <QProgressBar>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace devstow;
using Fake = sl::TFakeDeviceBackend;

namespace {

QString ShotFolder() {
  const QString folder = QStringLiteral(SL_BIN_DIR) + "/../screenshots";
  QDir().mkpath(folder);
  return QDir::cleanPath(folder);
}

void Save(QWidget* widget, const QString& name) {
  QApplication::processEvents();
  const QPixmap picture = widget->grab();
  ASSERT_FALSE(picture.isNull());
  EXPECT_GT(picture.width(), 200);
  ASSERT_TRUE(picture.save(ShotFolder() + "/" + name, "PNG")) << name.toStdString();
}

std::shared_ptr<Fake> Phone() {
  auto backend = std::make_shared<Fake>();
  Fake::TFakeDevice& phone = backend->AddDevice("usb#pixel", "Pixel 8");
  phone.Manufacturer = "Google";
  phone.Description = "Pixel 8";
  backend->AddStorage(phone, "s1", "Internal shared storage");
  backend->AddFolder(phone, "s1", "dcim", "DCIM");
  backend->AddFolder(phone, "dcim", "cam", "Camera");
  backend->AddFolder(phone, "s1", "docs", "Documents");
  backend->AddFolder(phone, "s1", "music", "Music");
  backend->AddFolder(phone, "s1", "dl", "Download");
  const QDateTime base(QDate(2026, 11, 28), QTime(10, 15));
  const char* names[] = {"IMG_20261128_101500.jpg", "IMG_20261129_174210.jpg", "PXL_20261130_083301.mp4",
                         "IMG_20261201_120005.jpg", "Screenshot_20261202.png", "notes.txt"};
  for (int i = 0; i < 6; ++i)
    backend->AddFile(phone, "cam", QString("f%1").arg(i), names[i], QByteArray(40000 * (i + 1) + 1234 * i, 'x'),
                     base.addSecs(i * 86000));
  backend->AddStorage(phone, "s2", "SD card");
  backend->AddFolder(phone, "s2", "backup", "Backups");
  return backend;
}

// Folders for the directory dialog and the known folders that point at them.
struct Folders {
  sltest::FakeKnownFolders known;
  Folders() {
    known.documents = sltest::MakeFolder("Documents");
    known.desktop = sltest::MakeFolder("Desktop");
    known.profile = sltest::HomeFolder();
    sltest::MakeFolder("Documents/Backups/Phone");
    sltest::MakeFolder("Documents/Projects");
    sltest::WriteFile("Documents/Backups/readme.txt", "x");
  }
};

TDevstowPaths Paths() {
  TDevstowPaths paths;
  paths.SettingsFolder = sltest::MakeFolder("settings");
  paths.TaskFolder = sltest::MakeFolder("tasks");
  paths.ProgramFile = "/usr/bin/devstow";
  return paths;
}

// The phone selected, a compressed copy with a filter and a time period, the camera's files.
void ShowPhone(TMainForm& form, const QString& documents) {
  form.resize(1180, 780);
  form.show();
  form.RefreshDevices();
  form.DeviceClick(0);
  form.Core().Config().Filter.SetFilter("*.jpg|*.mp4");
  form.Core().Config().Filter.SetMode(sl::fmInclude);
  form.edDestDir->SetText(documents + "/Backups/%device%/%date%");
  form.Core().Config().TimeSlot.Mode = tmPeriod;
  form.Core().Config().Compress = true;
  form.ShowConfig();
  form.tvObjects->findItems("Internal shared storage", Qt::MatchExactly | Qt::MatchRecursive)
      .value(0)
      ->setExpanded(true);
  QTreeWidgetItem* dcim = form.tvObjects->findItems("DCIM", Qt::MatchExactly | Qt::MatchRecursive).value(0);
  ASSERT_NE(dcim, nullptr);
  dcim->setExpanded(true);
  form.ShowFiles(form.tvObjects->findItems("Camera", Qt::MatchExactly | Qt::MatchRecursive).value(0));
}

// Texts of a window that the catalogues still translate: English left over. German texts,
// names and numbers pass through the catalogues unchanged.
QStringList EnglishTexts(QWidget* window) {
  QStringList texts{window->windowTitle()};
  for (QWidget* widget : QList<QWidget*>{window} + window->findChildren<QWidget*>()) {
    texts << widget->toolTip();
    for (const QAction* action : widget->actions()) texts << action->text();
    if (auto* label = qobject_cast<QLabel*>(widget)) texts << label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) texts << button->text();
    if (auto* group = qobject_cast<QGroupBox*>(widget)) texts << group->title();
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) texts << edit->placeholderText();
    if (auto* bar = qobject_cast<QProgressBar*>(widget)) texts << bar->format();
    if (auto* combo = qobject_cast<QComboBox*>(widget); combo && !combo->isEditable())
      for (int i = 0; i < combo->count(); ++i) texts << combo->itemText(i);
    if (auto* tree = qobject_cast<QTreeWidget*>(widget))
      for (int i = 0; i < tree->columnCount(); ++i) texts << tree->headerItem()->text(i);
  }
  QStringList english;
  for (const QString& text : texts) {
    const QByteArray utf8 = text.toUtf8();
    for (const char* domain : {"devstow", "dialogs", "Units"})
      if (!text.isEmpty() && SL_TR(domain, utf8.constData()) != text) {
        english << text;
        break;
      }
  }
  return english;
}

// Saves the next modal dialog under name, collects its English texts, and closes it.
sltest::ModalDriver SaveDialog(const QString& name, QStringList* english = nullptr) {
  return sltest::ModalDriver([name, english](QDialog* d) {
    Save(d, name);
    if (english) *english << EnglishTexts(d);
    d->reject();
  });
}

TEST(Screenshots, MainWindowFilterAndDirectoryDialogs) {
  sltest::ScriptedUserMessages messages;
  sl::SetWindowMessages(&messages);
  Folders folders;
  const sltest::FakeKnownFolders& known = folders.known;
  const TDevstowPaths paths = Paths();
  {
    TMainForm form(paths, {}, Phone(), &messages);
    ShowPhone(form, known.documents);
    Save(&form, "devstow-main-light.png");

    sl::SetDarkStyle(true);
    Save(&form, "devstow-main-dark.png");
    {
      TFilterDialog filter(&form);
      sltest::ModalDriver driver([&](QDialog* d) {
        Save(d, "devstow-filter-dialog-dark.png");
        d->reject();
      });
      filter.Execute(sl::kDefaultPos, "Filter for filenames", "Backup files", form.Core().Config().Filter, true, true);
    }
    sl::SetDarkStyle(false);
    {
      TFilterDialog filter(&form);
      sltest::ModalDriver driver([&](QDialog* d) {
        Save(d, "devstow-filter-dialog.png");
        d->reject();
      });
      filter.Execute(sl::kDefaultPos, "Filter for filenames", "Backup files", form.Core().Config().Filter, true, true);
    }
    {
      sl::TShellDirDialog dir(&form);
      QString folder = known.documents + "/Backups";
      sltest::ModalDriver driver([&](QDialog* d) {
        d->resize(760, 480);
        QTest::qWait(400);  // the folders are read in the background
        Save(d, "shared-directory-dialog.png");
        d->reject();
      });
      dir.Execute("Select destination directory", folder, known.documents);
    }
    form.Core().Config().Filter.SetMode(sl::fmOff);
  }
  sl::SetWindowMessages(nullptr);
  for (const char* name :
       {"devstow-main-light.png", "devstow-main-dark.png", "devstow-filter-dialog.png", "shared-directory-dialog.png"})
    EXPECT_TRUE(QFileInfo::exists(ShotFolder() + "/" + name)) << name;
}

}  // namespace

namespace {

// The window and every shared dialog with German texts, for a look at what is left in
// English. The language is switched before the windows exist, as at program start.
TEST(Screenshots, GermanWindowAndSharedDialogs) {
  const QByteArray language = qgetenv("LANGUAGE");
  sl::ActivateLanguage("de");
  // Dates and numbers as on a German desktop (LANG=de_DE), the texts from the catalogues.
  const QLocale locale;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  sltest::ScriptedUserMessages messages;
  sl::SetWindowMessages(&messages);
  Folders folders;
  QStringList shots;
  auto shot = [&shots](const char* name) {
    shots.append(QString::fromLatin1(name));
    return shots.last();
  };
  // The finder finds: an English text of the catalogues is reported.
  QLabel probe("Start backup");
  ASSERT_EQ(EnglishTexts(&probe).join(" | ").toStdString(), "Start backup");
  QStringList english;
  {
    TMainForm form(Paths(), {}, Phone(), &messages);
    ShowPhone(form, folders.known.documents);
    Save(&form, shot("de-devstow-main.png"));
    english << EnglishTexts(&form);
    {
      TFilterDialog filter(&form);
      auto driver = SaveDialog(shot("de-devstow-filter-dialog.png"), &english);
      filter.Execute(sl::kDefaultPos, SL_TR("devstow", "Filter for filenames"), SL_TR("devstow", "Backup files"),
                     form.Core().Config().Filter, true, true);
    }
    {
      sl::TShellDirDialog dir(&form);
      QString folder = folders.known.documents + "/Backups";
      sltest::ModalDriver driver([&](QDialog* d) {
        d->resize(760, 480);
        QTest::qWait(400);  // the folders are read in the background
        Save(d, shot("de-shared-directory-dialog.png"));
        english << EnglishTexts(d);
        d->reject();
      });
      dir.Execute(DialogsTr("Select directory"), folder, folders.known.documents);
    }
    {
      sl::TShowMsgDialog message(&form);
      auto driver = SaveDialog(shot("de-shared-message-dialog.png"), &english);
      message.Execute(sl::kDefaultPos, "Sicherung|Einstellungen speichern?", 0, 0, sl::mtConfirmYesNoCancel, &form);
    }
    {
      sl::TInputTextDialog input(&form);
      QString text = "%date%";
      auto driver = SaveDialog(shot("de-shared-input-dialog.png"), &english);
      input.Execute(sl::kDefaultPos, "Eingabe", "Text:", text, QString(), true);
    }
    {
      sl::TCharTableDialog table(&form);
      auto driver = SaveDialog(shot("de-shared-character-table.png"), &english);
      table.Execute(sl::kDefaultPos, QString());
    }
    {
      sl::TEditHistListDialog edit(&form);
      QStringList texts{"/home/a/Sicherung", "/media/stick"};
      int index = 0;
      auto driver = SaveDialog(shot("de-shared-edit-list-dialog.png"), &english);
      edit.Execute(sl::kDefaultPos, "Verlauf", "Einträge:", index, true, texts);
    }
    {
      sl::TSelectFromListDialog select(&form);
      QString text;
      QStringList list{"*.jpg", "*.mp4"};
      auto driver = SaveDialog(shot("de-shared-select-from-list-dialog.png"), &english);
      select.Execute(sl::kDefaultPos, "Filter", {}, true, text, list, "*.jpg|*.png", {}, 1,
                     sl::TSelectFromListDialog::loPrompt | sl::TSelectFromListDialog::loEdit |
                         sl::TSelectFromListDialog::loMove | sl::TSelectFromListDialog::loRemoveAll);
    }
    {
      sl::TShowTextDialog viewer;
      sl::TShowTextArgs args;
      args.Title = "Devstow";
      args.FileName = sltest::WriteFile("db-Handy.log", "Sicherung\n  *** Fehler\n");
      args.Buttons = 253;
      args.DlgType = sl::dtModeless;
      viewer.Execute(args);
      viewer.resize(760, 300);
      Save(&viewer, shot("de-shared-text-viewer.png"));
      english << EnglishTexts(&viewer);
    }
    {
      sl::TNewPwdDialog password;
      password.Prepare("Sicherung", 8, true);
      password.resize(password.sizeHint());
      Save(&password, shot("de-shared-new-password.png"));
      english << EnglishTexts(&password);
    }
    {
      sl::TStatusWindow status;
      status.ShowStatus("Sicherung", "Dateien werden gelesen");
      Save(&status, shot("de-shared-status-window.png"));
      english << EnglishTexts(&status);
      status.CloseStatus();
    }
    for (const auto& [group, name] : {std::pair{sl::pgDateTime, "de-shared-placeholder-date.png"},
                                      std::pair{sl::pgPath, "de-shared-placeholder-path.png"},
                                      std::pair{sl::pgExternalAfter, "de-shared-placeholder-external.png"}}) {
      sl::TPlaceHolderDialog placeholders(&form);
      auto driver = SaveDialog(shot(name), &english);
      placeholders.Execute(sl::kDefaultPos, group);
    }
  }
  sl::SetWindowMessages(nullptr);
  sl::ActivateLanguage(language.isEmpty() ? QStringLiteral("en") : QString::fromLatin1(language));
  QLocale::setDefault(locale);
  for (const QString& name : shots) EXPECT_TRUE(QFileInfo::exists(ShotFolder() + "/" + name)) << name.toStdString();
  EXPECT_TRUE(english.isEmpty()) << english.join(" | ").toStdString();
}

}  // namespace
