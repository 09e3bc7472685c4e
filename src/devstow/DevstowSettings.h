#pragma once
// Devstow's settings file ("devstow.ini" in the settings folder): the configuration the
// program starts with and the destination history. A window keeps its own values in the
// same file through the hooks.
#include "devstow/DevstowConfig.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace sl {
class TUnicodeIniFile;
}

namespace devstow {

class TDevstowSettings {
public:
  using TReadHook = std::function<void(const sl::TUnicodeIniFile&)>;
  using TWriteHook = std::function<void(sl::TUnicodeIniFile&)>;

  TDevstowSettings(QString file, TDevstowConfig& config);

  const QString& File() const { return m_file; }
  // Reads the settings file; missing values keep the defaults.
  void Read(const TReadHook& own = {});
  // Writes the settings file as a whole; raises sl::EWriteError.
  void Write(const TWriteHook& own = {});

  // Destination history, newest first, at most 15.
  QStringList& DestinationHistory() { return m_destHistory; }
  // Where "Select backup directory" starts: the destination with its path placeholders
  // expanded.
  QString DestinationStartFolder() const;
  // The folder becomes the destination and the newest history entry.
  void AddDestination(const QString& folder);

private:
  QString m_file;
  TDevstowConfig& m_config;
  QStringList m_destHistory;
};

}  // namespace devstow
