// sltool cipher: enciphered strings as settings and task files hold them.
#include "common/Crypt.h"
#include "sltool/Command.h"

namespace {

// Far beyond what any setting needs; keeps a typing slip from filling the memory.
constexpr int kMaxLength = 65536;

// TEXT, or standard input's first line for "-".
std::optional<QString> Argument(const QString& text) {
  if (text != QStringLiteral("-")) return text;
  std::optional<QString> line = sltool::ReadInputLine();
  if (!line) sltool::PrintError(QStringLiteral("sltool cipher: nothing on standard input"));
  return line;
}

int RunCipher(const QStringList& args) {
  const QString verb = args.value(0);
  if (verb == QStringLiteral("encrypt") && (args.size() == 2 || args.size() == 3)) {
    int length = sl::DefaultCipherLength;
    if (args.size() == 3) {
      bool ok = false;
      length = args[2].toInt(&ok);
      if (!ok || length < 1 || length > kMaxLength) {
        sltool::PrintError(QStringLiteral("sltool cipher: \"%1\" is not a length from 1 to 65536").arg(args[2]));
        return 2;
      }
    }
    const std::optional<QString> text = Argument(args[1]);
    if (!text) return 2;
    sltool::Print(sl::EncryptString(*text, length));
    return 0;
  }
  if (verb == QStringLiteral("decrypt") && args.size() == 2) {
    const std::optional<QString> enciphered = Argument(args[1]);
    if (!enciphered) return 2;
    sltool::Print(sl::DecryptString(*enciphered));
    return 0;
  }
  return sltool::UsageError(QStringLiteral("cipher"));
}

}  // namespace

SLTOOL_COMMAND(cipher, QStringLiteral("cipher"),
               QStringLiteral("cipher encrypt TEXT|- [LENGTH]   (\"-\": the text from standard input; TEXT on the "
                              "command line is visible to other users)\n"
                              "cipher decrypt STRING|-"),
               RunCipher);
