#pragma once
// Thunderbird folders in the test's home, the stand-in engine, scripted dialogs and a
// Thunderbird process that the tests switch on and off.
#include "mailcove/MailcoveCore.h"
#include "mailcove/MailcoveDialogs.h"
#include "platform/Defaults.h"
#include "platform/Processes.h"
#include "platform/Registry.h"
#include "support/ScriptedUserMessages.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <csignal>
#include <deque>
#include <memory>

#include <sys/resource.h>

namespace mctest {

// "profiles.ini" of a native installation with two profiles: "default-release" (the
// installation's default through "installs.ini") and "Work" (marked Default=1).
inline const char kTwoProfiles[] =
    "[Install4F96D1932A9F858E]\n"
    "Default=Profiles/ab12.default-release\n"
    "Locked=1\n"
    "\n"
    "[Profile1]\n"
    "Name=Work\n"
    "IsRelative=1\n"
    "Path=Profiles/cd34.work\n"
    "Default=1\n"
    "\n"
    "[Profile0]\n"
    "Name=default-release\n"
    "IsRelative=1\n"
    "Path=Profiles/ab12.default-release\n"
    "\n"
    "[General]\n"
    "StartWithLastProfile=1\n"
    "Version=2\n";

inline const char kInstalls[] =
    "[4F96D1932A9F858E]\n"
    "Default=Profiles/ab12.default-release\n"
    "Locked=1\n";

inline QString Home() { return sltest::HomeFolder(); }
inline QString NativeDir() { return Home() + QStringLiteral("/.thunderbird"); }

// A profile folder with a "prefs.js" and a mail file, below tbDir when relative.
inline QString MakeProfileFolder(const QString& folder) {
  sltest::WriteFile(folder + QStringLiteral("/prefs.js"), "user_pref(\"mail.x\", 1);\n");
  sltest::WriteFile(folder + QStringLiteral("/Mail/Local Folders/Inbox"), "From - Mon\nSubject: hi\n\n");
  return folder;
}

// A Thunderbird folder with profiles.ini (and installs.ini when given) and the folders of
// the relative profiles named.
inline QString MakeThunderbird(const QString& tbDir, const QByteArray& profilesIni, const QStringList& folders,
                               const QByteArray& installsIni = QByteArray()) {
  sltest::WriteFile(tbDir + QStringLiteral("/profiles.ini"), profilesIni);
  if (!installsIni.isEmpty()) sltest::WriteFile(tbDir + QStringLiteral("/installs.ini"), installsIni);
  for (const QString& folder : folders) MakeProfileFolder(tbDir + u'/' + folder);
  return tbDir;
}

inline void MakeNativeTwoProfiles() {
  MakeThunderbird(NativeDir(), kTwoProfiles,
                  {QStringLiteral("Profiles/ab12.default-release"), QStringLiteral("Profiles/cd34.work")}, kInstalls);
}

// A Flatpak installation beside the native one, with the single profile "Flat".
inline QString FlatpakDir() { return Home() + QStringLiteral("/.var/app/org.mozilla.Thunderbird/.thunderbird"); }
inline void MakeFlatpakProfile() {
  MakeThunderbird(FlatpakDir(), "[Profile0]\nName=Flat\nIsRelative=1\nPath=xy.flat\n", {QStringLiteral("xy.flat")});
}

// The engine the programs find: the stand-in, through the local machine's registry.
inline QString UseStandInEngine() {
  platform::registry().WriteString(platform::RegistryHive::LocalMachine, QStringLiteral("Software\\Stowline6"),
                                   QStringLiteral("Program"), sltest::StandInEnginePath());
  const QString record = Home() + QStringLiteral("/engine-record.jsonl");
  qputenv("STOWLINE_STANDIN_RECORD", QFile::encodeName(record));
  qunsetenv("STOWLINE_STANDIN_EXIT");
  return record;
}

// The runs the stand-in engine recorded, oldest first.
inline QList<QJsonObject> EngineRuns(const QString& record) {
  QList<QJsonObject> runs;
  for (const QByteArray& line : sltest::ReadFile(record).split('\n'))
    if (!line.trimmed().isEmpty()) runs.append(QJsonDocument::fromJson(line).object());
  return runs;
}

inline QStringList Arguments(const QJsonObject& run) {
  QStringList arguments;
  for (const QJsonValue& value : run[QStringLiteral("arguments")].toArray()) arguments.append(value.toString());
  return arguments;
}

// Values of a UTF-16 task or settings file read by python3's configparser, as
// "Section/Key=Value" lines for the keys asked for.
inline QStringList PythonIniValues(const QString& file, const QStringList& keys) {
  static const char script[] =
      "import configparser, sys\n"
      "p = configparser.ConfigParser(interpolation=None, strict=False)\n"
      "p.optionxform = str\n"
      "p.read(sys.argv[1], encoding='utf-16')\n"
      "for k in sys.argv[2:]:\n"
      "    s, _, o = k.partition('/')\n"
      "    print(k + '=' + p.get(s, o, fallback='<missing>'))\n";
  const sltest::RunResult run = sltest::RunPython(QString::fromLatin1(script), QStringList{file} + keys);
  return QString::fromUtf8(run.out).split(u'\n', Qt::SkipEmptyParts);
}

// Answers the directory dialog and the choices from queues; an empty queue cancels.
class ScriptedDialogs final : public mailcove::TMailcoveDialogs {
public:
  struct Choice {
    int button;
    bool option;
  };
  std::optional<QString> SelectDirectory(const QString& title, const QString& start, const QString& home) override {
    directoryCalls.append({title, start, home});
    if (folders.empty()) return std::nullopt;
    const QString folder = folders.front();
    folders.pop_front();
    return folder;
  }
  int ChoiceWithOption(const QString& caption, const QString& text, const QStringList& buttons,
                       const QString& optionText, bool& option) override {
    choiceCalls.append({caption, text, buttons.join(u'|'), optionText});
    if (choices.empty()) return -1;
    const Choice answer = choices.front();
    choices.pop_front();
    option = answer.option;
    return answer.button;
  }

  std::deque<QString> folders;
  std::deque<Choice> choices;
  QList<QStringList> directoryCalls;  // title, start, home
  QList<QStringList> choiceCalls;     // caption, text, buttons, option text
};

// Runs processes as usual but says whether Thunderbird runs as the test wants; onCheck may
// switch it between two checks (the user closing Thunderbird in between).
class FakeThunderbirdProcess final : public platform::Processes {
public:
  FakeThunderbirdProcess() { platform::SetProcesses(this); }
  ~FakeThunderbirdProcess() override { platform::SetProcesses(nullptr); }
  platform::ProcessStart Start(const QStringList& arguments, const QString& workDir,
                               const platform::StartOptions& options) override {
    return platform::DefaultProcesses().Start(arguments, workDir, options);
  }
  platform::ProcessExit Wait(qint64 pid, int timeoutMs) override {
    return platform::DefaultProcesses().Wait(pid, timeoutMs);
  }
  bool IsRunning(const QStringList& names) const override {
    ++checks;
    asked = names;
    const bool result = running.empty() ? false : running.front();
    if (running.size() > 1) running.pop_front();
    return result && names.contains(QStringLiteral("thunderbird"));
  }
  mutable std::deque<bool> running;  // answers in turn; the last one stays
  mutable int checks = 0;
  mutable QStringList asked;
};

// While it lives, no file of this process may grow beyond a few bytes: a full disk.
class FileSizeLimit {
public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &m_old);
    m_handler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = m_old;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &m_old);
    std::signal(SIGXFSZ, m_handler);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
  struct rlimit m_old {};
  void (*m_handler)(int) = nullptr;
};

// A core as the window or an unattended run creates it.
struct CoreRig {
  sltest::ScriptedUserMessages messages;
  ScriptedDialogs dialogs;
  std::unique_ptr<mailcove::TMailcoveCore> core;

  mailcove::TMailcoveCore& Create(const QStringList& arguments,
                                  mailcove::TFolderMoveOps ops = mailcove::TFolderMoveOps::System()) {
    core = std::make_unique<mailcove::TMailcoveCore>(mailcove::TMailcoveIo{messages, dialogs, true, std::move(ops)});
    core->Create(arguments);
    return *core;
  }
};

}  // namespace mctest
