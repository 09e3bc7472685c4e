// The German catalogues against the texts the sources mark: every marked text of every
// domain needs a German entry. The check itself is tried on small trees first, so that a
// check that finds nothing cannot pass unnoticed.
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace sltest;

namespace {

// Runs the extraction and check over tree; the templates go to output.
RunResult CheckTree(const QString& tree, const QString& output) {
  // The -D definitions come before -P because CMake only applies cache definitions given ahead of
  // the script. CHECK=ON makes the script's exit code and its printed report the things the test
  // inspects.
  return RunProgram(
      QStringLiteral(SL_CMAKE_COMMAND),
      {QStringLiteral("-DSOURCE_DIR=") + tree, QStringLiteral("-DOUTPUT_DIR=") + output, QStringLiteral("-DCHECK=ON"),
       QStringLiteral("-P"), QStringLiteral(SL_SOURCE_DIR "/po/Translations.cmake")});
}

// Prepends a header entry with an empty msgid that declares UTF-8, so that umlauts such as
// "Überschreiben" in the entries are read correctly. The entries follow after a blank line.
QByteArray Catalogue(const QByteArray& entries) {
  return "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n" + entries;
}

// Texts are marked in several ways: the SL_TR and SL_N macros with an explicit domain, and the
// UnitsTr, DialogsTr and DialogsN helpers, which the cases expect in the "Units" and "dialogs"
// domains. "Keep; both [old]" must come through whole, because the report has to name it exactly.
const QByteArray kSource = R"cpp(
#include "common/Translation.h"
  namespace {
  QString Tr(const char* text) { return SL_TR("app", text); }
  }  // namespace
  void Build() {
    Tr("Start backup");
    const char* policies[] = {SL_N("app", "Overwrite"), SL_N("app", "Keep; both [old]")};
    UnitsTr("Battery");
    DialogsTr("Cancel");
    const char* roots[] = {DialogsN("Desktop")};
    SL_TR("other", "Hello");
    Tr(policies[0]);
  }
)cpp";

TEST(Translations, CheckFindsEveryMarkedTextWithoutGermanEntry) {
  struct {
    const char* name;
    QList<QPair<QString, QByteArray>> catalogues;
    // An empty list means the check must succeed. The second case expects a fuzzy entry
    // (Overwrite), an empty msgstr (Desktop), an absent entry and a domain with no de.po (other)
    // each to be reported.
    QStringList missing;  // "domain: msgid"
  } const cases[] = {
      {"complete",
       {{"app",
         "msgid \"Start backup\"\nmsgstr \"Sicherung starten\"\n\nmsgid \"Overwrite\"\nmsgstr \"Überschreiben\"\n\n"
         "msgid \"Keep; both [old]\"\nmsgstr \"Beide behalten [alt]\"\n"},
        {"Units", "msgid \"Battery\"\nmsgstr \"Akku\"\n"},
        {"dialogs", "msgid \"Cancel\"\nmsgstr \"Abbrechen\"\n\nmsgid \"Desktop\"\nmsgstr \"Desktop\"\n"},
        {"other", "msgid \"Hello\"\nmsgstr \"Hallo\"\n"}},
       {}},
      {"missing, empty, fuzzy and a domain without catalogue",
       {{"app",
         "msgid \"Start backup\"\nmsgstr \"Sicherung starten\"\n\n#, fuzzy\nmsgid \"Overwrite\"\n"
         "msgstr \"Überschreiben\"\n"},
        {"Units", "msgid \"Battery\"\nmsgstr \"Akku\"\n"},
        {"dialogs", "msgid \"Cancel\"\nmsgstr \"Abbrechen\"\n\nmsgid \"Desktop\"\nmsgstr \"\"\n"}},
       {"app: Overwrite", "app: Keep; both [old]", "dialogs: Desktop", "other: Hello"}},
  };
  // Each case gets its own tree (tree1, tree2), so catalogues written for the complete case cannot
  // satisfy the check in the incomplete one.
  int number = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString name = QStringLiteral("tree%1").arg(++number);
    WriteFile(name + QStringLiteral("/src/app/Main.cpp"), kSource);
    for (const auto& [domain, entries] : c.catalogues)
      WriteFile(name + QStringLiteral("/po/%1/de.po").arg(domain), Catalogue(entries));
    // The absolute path is built from HomeFolder and the same relative name the files were written
    // under.
    const QString tree = HomeFolder() + u'/' + name;
    const QString output = tree + QStringLiteral("/build");
    const RunResult result = CheckTree(tree, output);
    // Stdout and stderr are joined, so the expectations hold whichever stream the script reports
    // on.
    const QString report = QString::fromUtf8(result.out + result.err);
    // Booleans are compared, so any nonzero exit code counts as failure when something is expected
    // to be missing.
    EXPECT_EQ(result.exitCode == 0, c.missing.isEmpty()) << report.toStdString();
    for (const QString& entry : c.missing) {
      // For "app: Keep; both [old]" this gives domain "app". The msgid is everything after the
      // first ": ", namely "Keep; both [old]".
      const QString domain = entry.section(QStringLiteral(": "), 0, 0);
      const QString msgid = entry.section(QStringLiteral(": "), 1);
      EXPECT_TRUE(report.contains(QStringLiteral("Domain \"%1\"").arg(domain))) << report.toStdString();
      EXPECT_TRUE(report.contains(QStringLiteral("msgid \"%1\"").arg(msgid))) << report.toStdString();
    }
    // Translated texts must never appear in the report in either case, so a check that simply
    // lists every text would fail here.
    for (const char* translated : {"Start backup", "Battery", "Cancel"})
      EXPECT_FALSE(report.contains(QStringLiteral("msgid \"%1\"").arg(QString::fromLatin1(translated))))
          << report.toStdString();
    // Only the incomplete case lacks po/other/de.po.
    if (!c.missing.isEmpty()) {
      EXPECT_TRUE(report.contains(QStringLiteral("po/other/de.po, which does not exist")));
    }

    // Each template holds its domain's texts and no other domain's.
    const QByteArray app = ReadFile(output + QStringLiteral("/app.pot"));
    // The templates are inspected even in the failing case, so extraction must still write them
    // when the check reports gaps.
    EXPECT_TRUE(app.contains("msgid \"Start backup\"") && app.contains("msgid \"Overwrite\"")) << app.constData();
    EXPECT_FALSE(app.contains("Battery") || app.contains("Hello") || app.contains("Desktop"));
    EXPECT_TRUE(ReadFile(output + QStringLiteral("/dialogs.pot")).contains("msgid \"Desktop\""));
    EXPECT_TRUE(ReadFile(output + QStringLiteral("/other.pot")).contains("msgid \"Hello\""));
  }
}

// The project's own sources: what a helper marks must have its German entry.
TEST(Translations, EveryMarkedTextOfTheProjectHasAGermanEntry) {
  // Runs on the real source tree, writing the templates into a fresh folder.
  const RunResult result = CheckTree(QStringLiteral(SL_SOURCE_DIR), MakeFolder(QStringLiteral("templates")));
  EXPECT_EQ(result.exitCode, 0) << result.out.constData() << result.err.constData();
}

}  // namespace
