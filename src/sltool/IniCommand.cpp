// sltool ini: read and write settings files.
#include "common/IniFileUtils.h"
#include "sltool/Command.h"

#include <QFileInfo>

using sl::TUnicodeIniFile;

namespace {

// Why fileName cannot be dumped, empty when it can.
QString DumpFault(const QString& fileName) {
  const QFileInfo info(fileName);
  // The checks run in this order, so a missing path reports "does not exist" and never "cannot be
  // read".
  if (!info.exists()) return QStringLiteral("does not exist");
  if (info.isDir()) return QStringLiteral("is a folder");
  if (!info.isReadable()) return QStringLiteral("cannot be read");
  return QString();
}

int RunIni(const QStringList& args) {
  // With no arguments, value(0) is empty, so no verb matches and a usage error follows.
  const QString verb = args.value(0);
  const qsizetype count = args.size();
  if (verb == QStringLiteral("get") && (count == 4 || count == 5)) {
    // With four arguments, value(4) is empty, so a missing key prints an empty line.
    sltool::Print(TUnicodeIniFile::CreateForRead(args[1]).ReadString(args[2], args[3], args.value(4)));
    return 0;
  }
  if (verb == QStringLiteral("getint64") && count == 5) {
    qint64 fallback = 0;
    // The default is checked before the file is opened. Text that is not a number exits with
    // status 2.
    if (!sl::ParseInt64(args[4], &fallback)) {
      sltool::PrintError(QStringLiteral("sltool ini: \"%1\" is not a number").arg(args[4]));
      return 2;
    }
    sltool::Print(QString::number(TUnicodeIniFile::CreateForRead(args[1]).ReadInt64(args[2], args[3], fallback)));
    return 0;
  }
  if (verb == QStringLiteral("set") && count == 5) {
    // Only what reads back exactly as given is written.
    const QString fault = sl::IniEntryFault(args[2], args[3], args[4], true);
    if (!fault.isEmpty()) {
      sltool::PrintError(QStringLiteral("sltool ini: ") + fault);
      return 1;
    }
    // Both write verbs write the change with UpdateFile after changing the entries.
    TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(args[1], false);
    ini.WriteString(args[2], args[3], args[4]);
    ini.UpdateFile();
    return 0;
  }
  if (verb == QStringLiteral("erase-values") && count == 3) {
    TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(args[1], false);
    ini.EraseSectionValues(args[2]);
    ini.UpdateFile();
    return 0;
  }
  if (verb == QStringLiteral("dump") && count == 2) {
    // Unlike get, dump refuses a missing, folder or unreadable file with status 1 instead of
    // printing nothing.
    if (const QString fault = DumpFault(args[1]); !fault.isEmpty()) {
      sltool::PrintError(QStringLiteral("sltool ini: \"%1\" %2").arg(args[1], fault));
      return 1;
    }
    const TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(args[1]);
    // Output looks like a settings file: each "[section]" header, then that section's lines as
    // ReadSectionValues gives them.
    for (const QString& section : ini.ReadSections()) {
      sltool::Print(u'[' + section + u']');
      for (const QString& line : ini.ReadSectionValues(section)) sltool::Print(line);
    }
    return 0;
  }
  return sltool::UsageError(QStringLiteral("ini"));
}

}  // namespace

SLTOOL_COMMAND(ini, QStringLiteral("ini"),
               QStringLiteral("ini get FILE SECTION KEY [DEFAULT]\n"
                              "ini getint64 FILE SECTION KEY DEFAULT\n"
                              "ini set FILE SECTION KEY VALUE\n"
                              "ini erase-values FILE SECTION\n"
                              "ini dump FILE"),
               RunIni);
