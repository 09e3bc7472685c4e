// sltool text: a file as the text viewer reads it, and the viewer's code-page list.
#include "common/CodePageList.h"
#include "common/TextDecoding.h"
#include "sltool/Command.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

// codePage stays 0 when --codepage is absent and is passed to DecodeText as is. A later --codepage
// overrides an earlier one. Only one FILE is accepted.
int Decode(const QStringList& args) {
  unsigned codePage = 0;
  QString fileName;
  for (qsizetype i = 0; i < args.size(); ++i) {
    if (args[i] == QStringLiteral("--codepage") && i + 1 < args.size()) {
      bool ok = false;
      // A value that is not a number, such as "x", fails toUInt. A number missing from the list
      // fails too; both cases print the hint and then the usage, and return 2.
      codePage = args[++i].toUInt(&ok);
      if (!ok || !sl::CodePageListed(codePage)) {
        sltool::PrintError(
            QStringLiteral("sltool text: %1 is not a code page of the list (sltool text codepages)").arg(args[i]));
        return sltool::UsageError(QStringLiteral("text"));
      }
    } else if (fileName.isEmpty() && !args[i].startsWith(QStringLiteral("--"))) {
      fileName = args[i];
    } else {
      return sltool::UsageError(QStringLiteral("text"));
    }
  }
  if (fileName.isEmpty()) return sltool::UsageError(QStringLiteral("text"));
  // A missing path or a directory is reported with exit status 1 before any open is tried.
  if (!QFileInfo(fileName).isFile()) {
    sltool::PrintError(QStringLiteral("File: \"%1\" not found!").arg(fileName));
    return 1;
  }
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) {
    sltool::PrintError(QStringLiteral("*** Error loading file: \"%1\"").arg(fileName));
    return 1;
  }
  // The whole file is read at once. The decoded text is written to stdout as UTF-8 with no newline
  // added.
  const sl::TDecodedText decoded = sl::DecodeText(file.readAll(), codePage);
  const QByteArray text = decoded.Text.toUtf8();
  fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout);
  // The fallback warning goes to stderr after the text, and the exit status stays 0.
  if (decoded.FellBack) sltool::PrintError(QStringLiteral("Invalid code page - Windows default is used!"));
  return 0;
}

int RunText(const QStringList& args) {
  const QString verb = args.value(0);
  if (verb == QStringLiteral("decode")) return Decode(args.mid(1));
  // Prints one line per code page: its number, a tab, then its text.
  if (verb == QStringLiteral("codepages") && args.size() == 1) {
    for (const sl::TCodePageItem& item : sl::CodePageList())
      sltool::Print(QString::number(item.Number) + u'\t' + item.Text);
    return 0;
  }
  return sltool::UsageError(QStringLiteral("text"));
}

}  // namespace

SLTOOL_COMMAND(text, QStringLiteral("text"),
               QStringLiteral("text decode [--codepage N] FILE\n"
                              "text codepages"),
               RunText);
