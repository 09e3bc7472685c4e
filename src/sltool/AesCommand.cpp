// sltool aes: password-based encryption of files in the AES stream format.
#include "common/AesLib.h"
#include "platform/Environment.h"
#include "sltool/Command.h"

#include <QFile>
#include <QSaveFile>

namespace {

// Takes the output and throws it away: "-" as OUT.
class TDiscardDevice : public QIODevice {
protected:
  // Reads always fail, and every write reports all bytes taken, so the encryption succeeds without
  // storing any output.
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char*, qint64 length) override { return length; }
};

struct TAesArguments {
  QString verb, password, passwordEnv, in, out;
  int mode = 0;
  // Each password option adds one, including a repeat of the same option; ParseArguments accepts
  // only a count of exactly 1, so "--password x --password-stdin" (count 2) is rejected.
  int passwordSources = 0;  // --password, --password-env, --password-stdin
  bool passwordStdin = false, hasMode = false;
};

bool ParseArguments(const QStringList& args, TAesArguments* parsed) {
  QStringList positional;
  for (qsizetype i = 0; i < args.size(); ++i) {
    // When a value-taking option is the last argument, hasValue is false and the option falls
    // through to the positionals, where it spoils the count of three.
    const bool hasValue = i + 1 < args.size();
    if (args[i] == QStringLiteral("--password") && hasValue) {
      parsed->password = args[++i];
      ++parsed->passwordSources;
    } else if (args[i] == QStringLiteral("--password-env") && hasValue) {
      parsed->passwordEnv = args[++i];
      ++parsed->passwordSources;
    } else if (args[i] == QStringLiteral("--password-stdin")) {
      parsed->passwordStdin = true;
      ++parsed->passwordSources;
    } else if (args[i] == QStringLiteral("--mode") && hasValue) {
      bool ok = false;
      parsed->mode = args[++i].toInt(&ok);
      // A mode that is not an integer from 1 to 3 rejects the whole command line.
      if (!ok || parsed->mode < 1 || parsed->mode > 3) return false;
      parsed->hasMode = true;
    } else {
      positional << args[i];
    }
  }
  // There must be exactly three positionals: verb, IN and OUT.
  if (positional.size() != 3 || parsed->passwordSources != 1) return false;
  parsed->verb = positional[0];
  parsed->in = positional[1];
  parsed->out = positional[2];
  // decrypt needs --mode, encrypt takes it optionally, and any other verb fails.
  if (parsed->verb == QStringLiteral("decrypt")) return parsed->hasMode;
  return parsed->verb == QStringLiteral("encrypt");
}

// The password from the environment or standard input; false with a message when there
// is none there.
bool TakePassword(TAesArguments* a) {
  // The environment is checked first, then standard input. With --password the value is already in
  // a->password, so the final return true leaves it as it is.
  if (!a->passwordEnv.isEmpty()) {
    a->password = platform::EnvironmentValue(a->passwordEnv);
    if (!a->password.isEmpty()) return true;
    sltool::PrintError(QStringLiteral("sltool aes: the environment variable %1 holds no password").arg(a->passwordEnv));
    return false;
  }
  if (a->passwordStdin) {
    const std::optional<QString> line = sltool::ReadInputLine();
    if (line && !line->isEmpty()) {
      a->password = *line;
      return true;
    }
    sltool::PrintError(QStringLiteral("sltool aes: no password on standard input"));
    return false;
  }
  return true;
}

int RunAes(const QStringList& args) {
  TAesArguments a;
  if (!ParseArguments(args, &a)) return sltool::UsageError(QStringLiteral("aes"));
  // A missing password exits with 2, the same status UsageError returns.
  if (!TakePassword(&a)) return 2;

  QFile source(a.in);
  if (!source.open(QIODevice::ReadOnly)) {
    sltool::PrintError(QStringLiteral("sltool aes: cannot open \"%1\": %2").arg(a.in, source.errorString()));
    return 1;
  }
  // The output appears only when the whole operation succeeded: a wrong password or
  // damaged data never leaves a partial or unauthenticated file behind.
  TDiscardDevice discard;
  QSaveFile saved(a.out);
  // OUT "-" sends the result to the discard device, so the data is only processed and checked, not
  // written anywhere.
  const bool toFile = a.out != QStringLiteral("-");
  QIODevice* dest = &discard;
  if (toFile) {
    if (!saved.open(QIODevice::WriteOnly)) {
      sltool::PrintError(QStringLiteral("sltool aes: cannot write \"%1\": %2").arg(a.out, saved.errorString()));
      return 1;
    }
    dest = &saved;
  } else {
    // QIODevice refuses writes on a device that is not open, so the discard device must be opened
    // too.
    discard.open(QIODevice::WriteOnly);
  }

  // Mode 0 is passed when --mode is absent, which ParseArguments allows only for encrypt.
  sl::TEncryption encryption(a.password, a.hasMode ? a.mode : 0);
  const sl::TOpResult result = a.verb == QStringLiteral("encrypt")
                                   ? encryption.EncryptStreamEx(&source, dest)
                                   : encryption.DecryptStreamEx(&source, dest, source.size());
  // The save file is committed only after a successful run; a failed commit is reported as a write
  // error.
  if (result == sl::orOk && toFile && !saved.commit()) {
    sltool::PrintError(QStringLiteral("sltool aes: cannot write \"%1\": %2").arg(a.out, saved.errorString()));
    return 1;
  }
  if (result != sl::orOk) {
    // cancelWriting makes QSaveFile discard the data instead of writing it to OUT.
    if (toFile) saved.cancelWriting();
    sltool::PrintError(QStringLiteral("sltool aes: %1 failed").arg(a.verb));
    return 1;
  }
  return 0;
}

}  // namespace

SLTOOL_COMMAND(aes, QStringLiteral("aes"),
               QStringLiteral("aes encrypt --password-env VAR|--password-stdin|--password P [--mode N] IN OUT\n"
                              "aes decrypt --password-env VAR|--password-stdin|--password P --mode N IN OUT"
                              "   (OUT \"-\": verify only; --password P is visible to other users)"),
               RunAes);
