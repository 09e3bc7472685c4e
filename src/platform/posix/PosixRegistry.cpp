// Registry values kept in plain UTF-8 INI files: the section is the key path, the entry the
// value name. Current user: $XDG_CONFIG_HOME/Stowline6/registry.ini; local machine:
// /etc/Stowline6/registry.ini, or $STOWLINE_SYSCONFDIR/Stowline6/registry.ini.
#include "platform/Defaults.h"
#include "platform/Registry.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>

namespace platform {
namespace {

// Any hive other than CurrentUser maps to the machine-wide file.
QString HiveFile(RegistryHive hive) {
  if (hive == RegistryHive::CurrentUser) {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Stowline6/registry.ini");
  }
  QString root = qEnvironmentVariable("STOWLINE_SYSCONFDIR");
  if (root.isEmpty()) root = QStringLiteral("/etc");
  return root + QStringLiteral("/Stowline6/registry.ini");
}

bool IsSection(const QString& line) { return line.startsWith(u'[') && line.endsWith(u']'); }

class PosixRegistry final : public Registry {
public:
  // A missing file gives nullopt. Sections and value names are matched without case, and the first
  // match in file order wins, even across repeated sections. For example, "[K]" followed by " Path
  // = /opt " gives "/opt" for K/Path.
  std::optional<QString> ReadString(RegistryHive hive, const QString& keyPath,
                                    const QString& valueName) const override {
    QFile file(HiveFile(hive));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    bool inKey = false;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    for (QString line : lines) {
      line = line.trimmed();
      if (IsSection(line)) {
        inKey = line.mid(1, line.size() - 2).trimmed().compare(keyPath, Qt::CaseInsensitive) == 0;
      } else if (inKey) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq > 0 && line.left(eq).trimmed().compare(valueName, Qt::CaseInsensitive) == 0)
          return line.mid(eq + 1).trimmed();
      }
    }
    return std::nullopt;
  }

  // Rewrites the whole file. Trailing blank lines are dropped, and the first section named keyPath
  // is searched. An existing value is replaced in place; otherwise the entry goes after the
  // section's last non-empty line. For example, writing y=2 into "[A]","x=1","","[B]" gives
  // "[A]","x=1","y=2","","[B]".
  bool WriteString(RegistryHive hive, const QString& keyPath, const QString& valueName, const QString& value) override {
    const QString fileName = HiveFile(hive);
    QStringList lines;
    {
      QFile file(fileName);
      if (file.open(QIODevice::ReadOnly)) lines = QString::fromUtf8(file.readAll()).split(u'\n');
    }
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty()) lines.removeLast();
    const QString entry = valueName + u'=' + value;
    qsizetype sectionLine = -1;
    qsizetype insertAt = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
      const QString line = lines[i].trimmed();
      if (IsSection(line)) {
        // Only the first matching section is edited; the loop stops at the next section header.
        if (sectionLine >= 0) break;
        if (line.mid(1, line.size() - 2).trimmed().compare(keyPath, Qt::CaseInsensitive) == 0) {
          sectionLine = i;
          insertAt = i + 1;
        }
      } else if (sectionLine >= 0) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq > 0 && line.left(eq).trimmed().compare(valueName, Qt::CaseInsensitive) == 0) {
          lines[i] = line.left(eq).trimmed() + u'=' + value;  // the stored name keeps its case
          // -2 marks that the value was replaced, so nothing is inserted.
          insertAt = -2;
          break;
        }
        if (!line.isEmpty()) insertAt = i + 1;
      }
    }
    if (sectionLine < 0) {
      // A blank line separates the new section from existing content.
      if (!lines.isEmpty()) lines.append(QString());
      lines.append(u'[' + keyPath + u']');
      lines.append(entry);
    } else if (insertAt >= 0) {
      lines.insert(insertAt, entry);
    }
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    // QSaveFile replaces the file only on a successful commit, so readers never see a partial
    // file.
    QSaveFile out(fileName);
    if (!out.open(QIODevice::WriteOnly)) return false;
    out.write((lines.join(u'\n') + u'\n').toUtf8());
    return out.commit();
  }
};

}  // namespace

Registry& DefaultRegistry() {
  static PosixRegistry instance;
  return instance;
}

}  // namespace platform
