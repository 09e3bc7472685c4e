// Pictures of the Mailcove windows for review, in both styles, written as PNG files below
// the build tree: the main window on each options page, the profile selection, the file
// list, the profile selection with two installations and the restore's choice of target.
#include "WindowFixture.h"
#include "support/Screenshots.h"

#include "common/ui/ShellDirDialog.h"
#include "common/ui/Style.h"
#include "mailcove/ui/MailcoveWindows.h"
#include "mailcove/ui/ShowFilesDialog.h"
#include "support/ModalDriver.h"

#include <QAbstractScrollArea>
#include <QGroupBox>
#include <QDir>
#include <QPixmap>
#include <QTabWidget>

using namespace mailcove;
using namespace mctest;

namespace {

// Every picture goes through sltest::SaveScreenshot, which puts it in sltest::ShotFolder().
void Save(QWidget* widget, const QString& name) { sltest::SaveScreenshot(widget, name); }

using MailcoveScreenshots = WindowFixture;

// The three windows stay open across both style passes, and each file name is collected so the end
// of the test can check that every picture was written.
TEST_F(MailcoveScreenshots, WindowsInBothStyles) {
  TMainForm& window = Open();
  ASSERT_TRUE(shown);
  window.show();
  TSelectProfileDialog profiles(&window);
  profiles.Fill(window.Core().Profiles(), "Work");
  profiles.show();
  TShowFilesDialog files(&window);
  // The file list is filled from the profile's MailDir, and the test stops when preparing it
  // fails.
  ASSERT_TRUE(files.Prepare("Mail profile: Work", window.Core().State().MailDir, &messages));
  files.show();

  QStringList names;
  for (const bool dark : {false, true}) {
    sl::SetDarkStyle(dark);
    const QString style = dark ? "dark" : "light";
    // Page numbers in the names start at 1, so page 0 in the light style becomes
    // "mailcove-main-page1-light.png".
    for (int page = 0; page < window.pcOptions->count(); ++page) {
      window.pcOptions->setCurrentIndex(page);
      names << "mailcove-main-page" + QString::number(page + 1) + "-" + style + ".png";
      Save(&window, names.last());
    }
    names << "mailcove-profiles-" + style + ".png";
    Save(&profiles, names.last());
    names << "mailcove-show-files-" + style + ".png";
    Save(&files, names.last());

    // A fresh dialog helper is built for each style, so the restore choice is drawn in the style
    // that is current.
    sl::TShellDirDialog directories;
    TWindowDialogs dialogs(directories, &window);
    const QString name = "mailcove-restore-choice-" + style + ".png";
    names << name;
    // The driver saves the modal dialog and then rejects it, so ChoiceWithOption returns instead
    // of waiting for a user; Handled() == 1 shows the dialog came up exactly once.
    sltest::ModalDriver driver([name](QDialog* dialog) {
      Save(dialog, name);
      dialog->reject();
    });
    bool option = false;
    dialogs.ChoiceWithOption("Thunderbird mail backup", "Select directory to which to restore files",
                             {"Other directory", "Continue"}, "Clear mail profile completely prior to restoring",
                             option);
    EXPECT_EQ(driver.Handled(), 1);
  }
  // The light style is restored so that later tests do not inherit the dark one.
  sl::SetDarkStyle(false);
  for (const QString& name : names)
    EXPECT_TRUE(QFileInfo::exists(sltest::ShotFolder() + "/" + name)) << name.toStdString();
}

TEST_F(MailcoveScreenshots, ProfileSelectionWithTwoInstallations) {
  // The Flatpak profile adds a second installation to the native one, and that is what makes the
  // installation group box visible.
  MakeFlatpakProfile();
  TMainForm& window = Open();
  ASSERT_TRUE(shown);
  TSelectProfileDialog profiles(&window);
  const TMailcoveCore& core = window.Core();
  // The profile list and the current application come from the same core the window uses, with
  // "Work" preselected.
  profiles.SetInstallations(window.Core().Installations(), core.State().TbApp, core.Profiles(), "Work");
  profiles.show();
  ASSERT_TRUE(profiles.gbInstallation->isVisible());
  for (const bool dark : {false, true}) {
    sl::SetDarkStyle(dark);
    const QString name = QString("mailcove-profiles-installations-") + (dark ? "dark" : "light") + ".png";
    Save(&profiles, name);
    EXPECT_TRUE(QFileInfo::exists(sltest::ShotFolder() + "/" + name)) << name.toStdString();
  }
  sl::SetDarkStyle(false);
}

}  // namespace
