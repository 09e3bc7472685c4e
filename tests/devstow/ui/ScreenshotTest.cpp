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
#include "support/Screenshots.h"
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
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPixmap>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>

#include <gtest/gtest.h>

using namespace devstow;
using Fake = sl::TFakeDeviceBackend;

namespace {

using sltest::ShotFolder;

void Save(QWidget* widget, const QString& name) { sltest::SaveScreenshot(widget, name); }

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

// The texts a window shows on its widgets (not the items of lists and trees: data).
QStringList ShownTexts(QWidget* window) {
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
  texts.removeAll(QString());
  return texts;
}

// Texts of a window that the catalogues still translate: English left over. German texts,
// names and numbers pass through the catalogues unchanged.
QStringList CatalogueTexts(const QStringList& texts) {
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

// The German entries of the catalogues the windows use, as patterns: a placeholder stands
// for any text of its line.
QList<QRegularExpression> GermanPatterns() {
  QStringList entries;
  for (const char* domain : {"devstow", "dialogs", "Units"}) {
    QFile file(QStringLiteral(SL_SOURCE_DIR "/po/%1/de.po").arg(QString::fromLatin1(domain)));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << domain;
    QString current;
    bool inMsgstr = false;
    const auto flush = [&] {
      if (inMsgstr && !current.isEmpty()) entries << current;
      current.clear();
    };
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
      if (line.startsWith(QStringLiteral("msgstr \""))) {
        flush();
        inMsgstr = true;
        current = line.mid(8, line.size() - 9);
      } else if (inMsgstr && line.startsWith(u'"')) {
        current += line.mid(1, line.size() - 2);
      } else {
        flush();
        inMsgstr = false;
      }
    }
    flush();
  }
  QList<QRegularExpression> patterns;
  static const QRegularExpression placeholder(QStringLiteral("%(?:[0-9]+|[sdu]|\\.[0-9]*[sdu])"));
  static const QRegularExpression letters(QStringLiteral("\\p{L}{2}"));
  for (QString entry : entries) {
    entry.remove(u'&');  // accelerators, taken out of the shown texts as well
    entry.replace(QStringLiteral("\\n"), QStringLiteral("\n")).replace(QStringLiteral("\\t"), QStringLiteral("\t"));
    entry.replace(QStringLiteral("\\r"), QString()).replace(QStringLiteral("\\\""), QStringLiteral("\""));
    entry.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
    QStringList pieces;
    for (const QString& piece : entry.split(placeholder)) pieces << QRegularExpression::escape(piece.trimmed());
    if (!entry.contains(letters)) continue;  // "%s (%s)" would explain anything
    patterns << QRegularExpression(QStringLiteral("(?<!\\w)") + pieces.join(QStringLiteral("[^\n]*")) +
                                   QStringLiteral("(?!\\w)"));
  }
  // Longest first, so that a short entry does not split a longer one.
  std::sort(patterns.begin(), patterns.end(),
            [](const auto& a, const auto& b) { return a.pattern().size() > b.pattern().size(); });
  return patterns;
}

// Texts that neither a German entry nor the shown data explain: English the sources show
// without marking it. What is left of a text after taking out both, longest first, must
// hold no word.
QStringList UnexplainedTexts(const QStringList& texts, const QStringList& data) {
  static const QList<QRegularExpression> german = GermanPatterns();
  QList<QRegularExpression> patterns = german;
  for (const QString& item : data)
    patterns << QRegularExpression(QStringLiteral("(?<!\\w)") + QRegularExpression::escape(item) +
                                   QStringLiteral("(?!\\w)"));
  std::stable_sort(patterns.begin(), patterns.end(),
                   [](const auto& a, const auto& b) { return a.pattern().size() > b.pattern().size(); });
  static const QRegularExpression word(QStringLiteral("\\p{L}{2}"));
  // Sizes, key sequences and absolute paths are data too.
  static const QRegularExpression other(
      QStringLiteral("\\b[kKMGT]i?B\\b|\\b(?:Ctrl|Alt|Shift|Meta)\\+\\S+|(?:^|(?<=[\\s\\[(]))/[^\\s\\])]*"));
  QStringList unexplained;
  for (QString text : texts) {
    const QString shown = text;
    text.remove(u'&');
    for (const QRegularExpression& pattern : patterns) text.replace(pattern, QStringLiteral(" "));
    text.replace(other, QStringLiteral(" "));
    if (text.contains(word)) unexplained << shown;
  }
  return unexplained;
}

// Saves the next modal dialog under name, collects its texts, and closes it.
sltest::ModalDriver SaveDialog(const QString& name, QStringList* shown = nullptr) {
  return sltest::ModalDriver([name, shown](QDialog* d) {
    Save(d, name);
    if (shown) *shown << ShownTexts(d);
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
      TFilterDialog filter(&form, form.Core().Settings().File());
      sltest::ModalDriver driver([&](QDialog* d) {
        Save(d, "devstow-filter-dialog-dark.png");
        d->reject();
      });
      filter.Execute(sl::kDefaultPos, "Filter for filenames", "Backup files", form.Core().Config().Filter, true, true);
    }
    sl::SetDarkStyle(false);
    {
      TFilterDialog filter(&form, form.Core().Settings().File());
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

// The window and every shared dialog with German texts. No English may be left: neither a
// text the catalogues would translate nor one that no German entry or data explains (an
// unmarked text). The language is switched before the windows exist, as at program start.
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
  ASSERT_EQ(CatalogueTexts(ShownTexts(&probe)).join(" | ").toStdString(), "Start backup");
  // ... and so does English that no catalogue knows, while German texts and data pass.
  ASSERT_EQ(UnexplainedTexts({"Copying finished", "Sicherung starten", "Ausgewählt: Pixel 8", "12,5 KiB",
                              "Ausgewählt: Pixel 8 (none)"},
                             {"Pixel 8"})
                .join(" | ")
                .toStdString(),
            "Copying finished | Ausgewählt: Pixel 8 (none)");
  QStringList shown;
  {
    TMainForm form(Paths(), {}, Phone(), &messages);
    ShowPhone(form, folders.known.documents);
    Save(&form, shot("de-devstow-main.png"));
    shown << ShownTexts(&form);
    {
      TFilterDialog filter(&form);
      auto driver = SaveDialog(shot("de-devstow-filter-dialog.png"), &shown);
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
        shown << ShownTexts(d);
        d->reject();
      });
      dir.Execute(DialogsTr("Select directory"), folder, folders.known.documents);
    }
    {
      sl::TShowMsgDialog message(&form);
      auto driver = SaveDialog(shot("de-shared-message-dialog.png"), &shown);
      message.Execute(sl::kDefaultPos, "Sicherung|Einstellungen speichern?", 0, 0, sl::mtConfirmYesNoCancel, &form);
    }
    {
      sl::TInputTextDialog input(&form);
      QString text = "%date%";
      auto driver = SaveDialog(shot("de-shared-input-dialog.png"), &shown);
      input.Execute(sl::kDefaultPos, "Eingabe", "Text:", text, QString(), true);
    }
    {
      sl::TCharTableDialog table(&form);
      auto driver = SaveDialog(shot("de-shared-character-table.png"), &shown);
      table.Execute(sl::kDefaultPos, QString());
    }
    {
      sl::TEditHistListDialog edit(&form);
      QStringList texts{"/home/a/Sicherung", "/media/stick"};
      int index = 0;
      auto driver = SaveDialog(shot("de-shared-edit-list-dialog.png"), &shown);
      edit.Execute(sl::kDefaultPos, "Verlauf", "Einträge:", index, true, texts);
    }
    {
      sl::TSelectFromListDialog select(&form);
      QString text;
      QStringList list{"*.jpg", "*.mp4"};
      auto driver = SaveDialog(shot("de-shared-select-from-list-dialog.png"), &shown);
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
      shown << ShownTexts(&viewer);
    }
    {
      sl::TNewPwdDialog password;
      password.Prepare("Sicherung", 8, true);
      password.resize(password.sizeHint());
      Save(&password, shot("de-shared-new-password.png"));
      shown << ShownTexts(&password);
    }
    {
      sl::TStatusWindow status;
      status.ShowStatus("Sicherung", "Dateien werden gelesen");
      Save(&status, shot("de-shared-status-window.png"));
      shown << ShownTexts(&status);
      status.CloseStatus();
    }
    for (const auto& [group, name] : {std::pair{sl::pgDateTime, "de-shared-placeholder-date.png"},
                                      std::pair{sl::pgPath, "de-shared-placeholder-path.png"},
                                      std::pair{sl::pgExternalAfter, "de-shared-placeholder-external.png"}}) {
      sl::TPlaceHolderDialog placeholders(&form);
      auto driver = SaveDialog(shot(name), &shown);
      placeholders.Execute(sl::kDefaultPos, group);
    }
  }
  sl::SetWindowMessages(nullptr);
  sl::ActivateLanguage(language.isEmpty() ? QStringLiteral("en") : QString::fromLatin1(language));
  QLocale::setDefault(locale);
  for (const QString& name : shots) EXPECT_TRUE(QFileInfo::exists(ShotFolder() + "/" + name)) << name.toStdString();
  const QStringList english = CatalogueTexts(shown);
  EXPECT_TRUE(english.isEmpty()) << english.join(" | ").toStdString();
  // The fixture's own names and the texts the test passes to the dialogs are data.
  const QStringList data{"devstow",  // the program's name in the title
                         "Pixel 8", "Google",  "Devstow",   "Sicherung", "Einstellungen speichern?", "Eingabe",
                         "Text:",   "Verlauf", "Einträge:", "Filter",    "Dateien werden gelesen",   "*.jpg",
                         "*.mp4",   "*.png"};
  const QStringList unexplained = UnexplainedTexts(shown, data);
  EXPECT_TRUE(unexplained.isEmpty()) << unexplained.join(" | ").toStdString();
}

}  // namespace
