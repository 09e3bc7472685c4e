// sltool profiles: the Thunderbird profiles mailcove sees, one line per profile.
#include "common/Translation.h"
#include "mailcove/MailProfiles.h"
#include "mailcove/Thunderbird.h"
#include "platform/KnownFolders.h"
#include "sltool/Command.h"

namespace {

QString WithoutTrailingSlash(QString path) {
  while (path.size() > 1 && path.endsWith(u'/')) path.chop(1);
  return path;
}

int RunProfiles(const QStringList& args) {
  QStringList folders;
  if (args.isEmpty()) {
    folders = mailcove::ThunderbirdInstallations(platform::knownFolders().Profile());
  } else if (args.size() == 2 && args[0] == QStringLiteral("--tbdir") && !args[1].isEmpty()) {
    folders = {mailcove::FindThunderbirdDir(QString(), args[1])};
  } else {
    return sltool::UsageError(QStringLiteral("profiles"));
  }
  int printed = 0;
  for (const QString& folder : folders) {
    mailcove::TProfileList list;
    mailcove::TTextEncoding encoding = mailcove::teUtf8;
    // A folder whose profiles cannot be loaded is skipped without a message.
    if (!mailcove::LoadProfiles(folder, list, encoding)) continue;
    for (int i = 0; i < list.Count(); ++i, ++printed)
      sltool::Print(QStringLiteral("%1\t%2\t%3\t%4")
                        .arg(list.Profile(i).Default ? QStringLiteral("*") : QStringLiteral("-"), list.Name(i),
                             list.Profile(i).FullPath, WithoutTrailingSlash(folder)));
  }
  // Status 1 and the message come only when no folder yielded any profile.
  if (printed > 0) return 0;
  sltool::PrintError(SL_TR("mailcove", "No Thunderbird profiles found!"));
  return 1;
}

}  // namespace

SLTOOL_COMMAND(profiles, QStringLiteral("profiles"),
               QStringLiteral("profiles [--tbdir D]  (default mark, name, profile folder, Thunderbird folder; "
                              "every installation found, or only D)"),
               RunProfiles);
