#include "devstow/StagedFile.h"

#include "platform/ErrorCodes.h"
#include "platform/Files.h"

#include <QRandomGenerator>

namespace devstow {
namespace {

constexpr int kNameAttempts = 20;

QString FolderOf(const QString& path) {
  const qsizetype slash = path.lastIndexOf(u'/');
  return slash > 0 ? path.left(slash) : slash == 0 ? QStringLiteral("/") : QStringLiteral(".");
}

QString TemporaryName(const QString& folder) {
  return folder +
         QStringLiteral("/.devstow-%1.part").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

bool NameTaken(std::uint32_t error) {
  return error == platform::kErrorFileExists || error == platform::kErrorAlreadyExists;
}

}  // namespace

TStagedFile::~TStagedFile() { Discard(); }

std::uint32_t TStagedFile::Create(const QString& target, bool replacing, std::uint32_t mode) {
  Discard();
  m_target = target;
  m_hasWriteTime = false;
  const QString folder = FolderOf(target);
  // An unnamed file can only be given a free name, never replace one.
  if (!replacing) {
    const platform::FileHandleResult unnamed = platform::CreateUnnamedFile(folder, mode);
    m_handle = unnamed.handle;
    if (unnamed.handle >= 0 || unnamed.error != platform::kErrorNotSupported) return unnamed.error;
  }
  return CreateNamed(folder, mode);
}

std::uint32_t TStagedFile::CreateNamed(const QString& folder, std::uint32_t mode) {
  std::uint32_t error = 0;
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const QString name = TemporaryName(folder);
    const platform::FileHandleResult created = platform::CreateFileHandle(name, false, false, mode);
    if (created.handle >= 0) {
      m_handle = created.handle;
      m_temporary = name;
      return 0;
    }
    error = created.error;
    if (!NameTaken(error)) break;
  }
  return error;
}

int TStagedFile::WriterHandle(std::uint32_t& error) const {
  const platform::FileHandleResult copy = platform::DuplicateHandle(m_handle);
  error = copy.error;
  return copy.handle;
}

void TStagedFile::SetWriteTime(std::uint64_t fileTime) {
  m_writeTime = fileTime;
  m_hasWriteTime = true;
}

std::uint32_t TStagedFile::PutInPlace(std::uint32_t& timeError) {
  timeError = 0;
  if (m_handle < 0) return platform::kErrorInvalidHandle;
  return m_temporary.isEmpty() ? LinkUnnamed(timeError) : RenameNamed(timeError);
}

std::uint32_t TStagedFile::LinkUnnamed(std::uint32_t& timeError) {
  if (m_hasWriteTime) timeError = platform::SetHandleTimes(m_handle, nullptr, &m_writeTime);
  std::uint32_t error = platform::LinkUnnamedFile(m_handle, m_target);
  // A file of the target's name came after the check: it is replaced, as an older copy is.
  if (NameTaken(error)) {
    error = LinkUnderTemporaryName();
    if (error == 0) error = platform::ReplaceFile(m_temporary, m_target);
    if (error != 0 && !m_temporary.isEmpty()) platform::RemoveFile(m_temporary);
    m_temporary.clear();
  }
  const std::uint32_t closed = platform::CloseFile(m_handle);
  m_handle = -1;
  if (error == 0 && closed != 0) {
    // A write the system reports only now: the copy in place is not whole.
    platform::RemoveFile(m_target);
    error = closed;
  }
  return error;
}

std::uint32_t TStagedFile::LinkUnderTemporaryName() {
  const QString folder = FolderOf(m_target);
  std::uint32_t error = 0;
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const QString name = TemporaryName(folder);
    error = platform::LinkUnnamedFile(m_handle, name);
    if (error == 0) {
      m_temporary = name;
      return 0;
    }
    if (!NameTaken(error)) break;
  }
  return error;
}

// Closed before the rename: some file systems (NFS, FUSE) report a failed write only when
// the last handle closes, and the time is set after that, so that no late write moves it.
std::uint32_t TStagedFile::RenameNamed(std::uint32_t& timeError) {
  std::uint32_t error = platform::CloseFile(m_handle);
  m_handle = -1;
  if (error == 0) {
    if (m_hasWriteTime) timeError = platform::SetFileTimes(m_temporary, nullptr, nullptr, &m_writeTime, false);
    error = platform::ReplaceFile(m_temporary, m_target);
  }
  if (error != 0) platform::RemoveFile(m_temporary);
  m_temporary.clear();
  return error;
}

void TStagedFile::Discard() {
  if (m_handle >= 0) platform::CloseFile(m_handle);
  m_handle = -1;
  if (!m_temporary.isEmpty()) platform::RemoveFile(m_temporary);
  m_temporary.clear();
}

}  // namespace devstow
