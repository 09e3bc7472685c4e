/*
 * An IsolatedHome listener creates a temporary folder per test in OnTestStart, points HOME, the
 * XDG variables and the journal socket into it, and deletes it in OnTestEnd. HomeFolder,
 * MakeFolder and WriteFile build paths below that folder, so they belong inside a running test;
 * outside one HomeFolder is empty. RunProgram starts children that inherit the redirected
 * environment.
 */
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace sltest {
namespace {

// Owns the running test's folder; resetting it deletes the folder and its contents, because
// QTemporaryDir removes itself by default.
std::unique_ptr<QTemporaryDir> g_home;

// Pairs of variable and suffix appended to the temporary root. HOME has an empty suffix, so it is
// the root itself; XDG_CONFIG_HOME becomes <root>/.config.
const char* const kIsolatedVariables[][2] = {
    {"HOME", ""},
    {"XDG_CONFIG_HOME", "/.config"},
    {"XDG_DATA_HOME", "/.local/share"},
    {"XDG_CACHE_HOME", "/.cache"},
    {"XDG_STATE_HOME", "/.local/state"},
    {"XDG_RUNTIME_DIR", "/.runtime"},
    {"STOWLINE_SYSCONFDIR", "/etc"},
};

// Gives each test its own home and XDG folders, and removes them afterwards.
class IsolatedHome : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override {
    g_home = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/sltest-XXXXXX"));
    const QString root = g_home->path();
    for (const auto& variable : kIsolatedVariables) {
      const QString path = root + QString::fromLatin1(variable[1]);
      QDir().mkpath(path);
      qputenv(variable[0], QFile::encodeName(path));
    }
    // Owner-only access, as the XDG base directory rules require of XDG_RUNTIME_DIR.
    QFile::setPermissions(root + QStringLiteral("/.runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Events go to a socket nobody listens on unless a test binds it: never the real journal.
    qputenv("STOWLINE_JOURNAL_SOCKET", QFile::encodeName(root + QStringLiteral("/.runtime/journal.socket")));
    qunsetenv("DISPLAY");
    qunsetenv("WAYLAND_DISPLAY");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
  }
  void OnTestEnd(const testing::TestInfo&) override { g_home.reset(); }
};

}  // namespace

void InstallIsolatedHome() { testing::UnitTest::GetInstance()->listeners().Append(new IsolatedHome); }

QString HomeFolder() { return g_home ? g_home->path() : QString(); }

QString MakeFolder(const QString& relative) {
  const QString path = HomeFolder() + u'/' + relative;
  QDir().mkpath(path);
  return path;
}

QString WriteFile(const QString& relative, const QByteArray& bytes) {
  // An absolute path is used as it is, which lets SharedFolder write into /tmp. A path that cannot
  // be opened gives an empty string.
  const QString path = relative.startsWith(u'/') ? relative : HomeFolder() + u'/' + relative;
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return {};
  file.write(bytes);
  return path;
}

QByteArray ReadFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString BinaryPath(const QString& name) { return QStringLiteral(SL_BIN_DIR) + u'/' + name; }

QString StandInEnginePath() { return QStringLiteral(SL_BIN_DIR "/../tests/standin/stowline"); }

RunResult RunProgram(const QString& program, const QStringList& arguments, const QByteArray& input,
                     const QString& workDir) {
  QProcess process;
  if (!workDir.isEmpty()) process.setWorkingDirectory(workDir);
  process.start(program, arguments);
  RunResult result;
  // A program that does not start within 10 s leaves exitCode at -1 with no output.
  if (!process.waitForStarted(10000)) return result;
  if (!input.isEmpty()) process.write(input);
  process.closeWriteChannel();
  // After 60 s the child is killed and reaped, and the result again holds -1. A crash also reports
  // -1 in place of an exit code.
  if (!process.waitForFinished(60000)) {
    process.kill();
    process.waitForFinished();
    return result;
  }
  result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  result.out = process.readAllStandardOutput();
  result.err = process.readAllStandardError();
  return result;
}

RunResult RunPython(const QString& script, const QStringList& arguments) {
  return RunProgram(QStringLiteral("python3"), QStringList{QStringLiteral("-c"), script} + arguments);
}

}  // namespace sltest
