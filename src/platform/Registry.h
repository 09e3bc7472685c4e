#pragma once
// Registry-like settings of the product family: string values under key paths in the
// current user's and the local machine's hive.
#include <QString>
#include <optional>

namespace platform {

enum class RegistryHive { CurrentUser, LocalMachine };

class Registry {
public:
  virtual ~Registry() = default;
  // Empty optional when the key or the value is missing.
  virtual std::optional<QString> ReadString(RegistryHive hive, const QString& keyPath,
                                            const QString& valueName) const = 0;
  virtual bool WriteString(RegistryHive hive, const QString& keyPath, const QString& valueName,
                           const QString& value) = 0;
};

// The process-wide instance; tests install a fake with SetRegistry (nullptr restores).
Registry& registry();
void SetRegistry(Registry* replacement);

}  // namespace platform
