#pragma once
// The user's standard folders. Every path is absolute and has no trailing delimiter;
// an empty text means the folder is unknown.
#include <QString>

namespace platform {

class KnownFolders {
public:
  virtual ~KnownFolders() = default;
  virtual QString AppData() const = 0;       // roaming application data
  virtual QString LocalAppData() const = 0;  // local application data
  virtual QString Documents() const = 0;
  virtual QString Desktop() const = 0;
  virtual QString Profile() const = 0;  // the user's home folder
  virtual QString ProgramFiles() const = 0;
  // Folders a platform may not have; empty there.
  virtual QString Favorites() const { return {}; }
  virtual QString CommonAppData() const { return {}; }       // data shared by all users
  virtual QString CommonProgramFiles() const { return {}; }  // code shared by programs
};

KnownFolders& knownFolders();
void SetKnownFolders(KnownFolders* replacement);

}  // namespace platform
