/*
 * Binds gettext domains lazily to one catalogue folder and looks texts up through them. The
 * language is switched for the whole process by setting LANGUAGE and invalidating gettext's cache.
 * The folder comes from an environment variable, else a share/locale tree beside the executable,
 * else a build-time path.
 */
#include "common/Translation.h"

#include "BuildInfo.h"
#include "platform/SystemInfo.h"
#include "platform/Environment.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <clocale>
#include <cstdlib>
#include <libintl.h>
#include <mutex>

extern "C" int _nl_msg_cat_cntr;  // glibc: bumping it drops cached translations

namespace sl {
namespace {
std::mutex g_domainsMutex;
// Domains already bound, guarded by the mutex so that concurrent Translate calls bind each domain
// only once.
QSet<QByteArray> g_boundDomains;
}  // namespace

QString LocaleFolder() {
  const QString configured = platform::EnvironmentValue(QStringLiteral("STOWLINE_LOCALEDIR"));
  if (!configured.isEmpty()) return configured;
  // Installed: <prefix>/bin/prog and <prefix>/share/locale; the build tree has the same shape.
  const QString beside =
      QFileInfo(platform::systemInfo().ExecutablePath()).absolutePath() + QStringLiteral("/../share/locale");
  if (QFileInfo(beside).isDir()) return QDir::cleanPath(beside);
  return QStringLiteral(SL_LOCALE_DIR_BUILD);
}

void BindDomain(const char* domain) {
  std::lock_guard lock(g_domainsMutex);
  if (g_boundDomains.contains(domain)) return;
  const QByteArray folder = QFile::encodeName(LocaleFolder());
  bindtextdomain(domain, folder.constData());
  bind_textdomain_codeset(domain, "UTF-8");
  g_boundDomains.insert(domain);
}

void ActivateLanguage(const QString& code) {
  // gettext ignores LANGUAGE under the "C" locale; C.UTF-8 keeps untranslated texts intact.
  const char* current = setlocale(LC_MESSAGES, "");
  // setlocale with "" takes the locale from the environment; C.UTF-8 is forced in only when that
  // yields C or POSIX, or fails.
  if (!current || strcmp(current, "C") == 0 || strcmp(current, "POSIX") == 0) setlocale(LC_MESSAGES, "C.UTF-8");
  setenv("LANGUAGE", code.toLatin1().constData(), 1);
  ++_nl_msg_cat_cntr;
}

QString Translate(const char* domain, const char* text) {
  if (!text || !*text) return QString();
  BindDomain(domain);
  return QString::fromUtf8(dgettext(domain, text));
}

}  // namespace sl
