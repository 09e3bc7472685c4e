/*
 * Registers itself as the platform's known-folders provider while it lives. Each getter returns
 * the public field the test set, so an unset field answers an empty string.
 */
#pragma once
// Standard folders chosen by the test while it lives (empty: unknown).
#include "platform/KnownFolders.h"

namespace sltest {

class FakeKnownFolders final : public platform::KnownFolders {
public:
  FakeKnownFolders() { platform::SetKnownFolders(this); }
  ~FakeKnownFolders() override { platform::SetKnownFolders(nullptr); }
  QString AppData() const override { return appData; }
  QString LocalAppData() const override { return localAppData; }
  QString Documents() const override { return documents; }
  QString Desktop() const override { return desktop; }
  QString Profile() const override { return profile; }
  QString ProgramFiles() const override { return programFiles; }

  QString appData, localAppData, documents, desktop, profile, programFiles;
};

}  // namespace sltest
