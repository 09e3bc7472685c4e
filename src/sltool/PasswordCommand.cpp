// sltool password: the strength score of the password dialogs, for scripts and checks.
#include "common/PasswordStrength.h"
#include "sltool/Command.h"

#include <QFile>

#include <cstdio>

namespace {

void PrintStrength(const QString& password) {
  const int score = sl::PasswordScore(sl::AnalysePassword(password));
  sltool::Print(QStringLiteral("%1\t%2").arg(sl::PasswordQuality(score)).arg(score));
}

int RunPassword(const QStringList& args) {
  // "password strength" with no text takes value(1) as empty, which is not "-", so an empty
  // password is scored.
  if (args.value(0) != QStringLiteral("strength") || args.size() > 2)
    return sltool::UsageError(QStringLiteral("password"));
  if (args.value(1) != QStringLiteral("-")) {
    PrintStrength(args.value(1));
    return 0;
  }
  QFile input;
  if (!input.open(stdin, QIODevice::ReadOnly)) return 1;
  QByteArray all = input.readAll();
  // One final newline is dropped so it adds no empty entry. Empty input prints nothing.
  if (all.endsWith('\n')) all.chop(1);
  if (all.isEmpty()) return 0;
  // Each line is scored on its own; a CR before the newline is removed first.
  for (QByteArray line : all.split('\n')) {
    if (line.endsWith('\r')) line.chop(1);
    PrintStrength(QString::fromUtf8(line));
  }
  return 0;
}

}  // namespace

SLTOOL_COMMAND(password, QStringLiteral("password"), QStringLiteral("password strength [TEXT | -]"), RunPassword);
