#pragma once
// Where a copy is written before it takes the target's place.
#include <QString>
#include <cstdint>

namespace devstow {

// A new file for a target: unnamed in the target's folder where the file system has such
// files, else a hidden ".part" file beside the target. An older copy stays whole until the
// new one is complete, and an unnamed file leaves nothing behind when the run is killed.
// What is not put in place is removed when the object goes.
class TStagedFile {
public:
  TStagedFile() = default;
  ~TStagedFile();
  TStagedFile(const TStagedFile&) = delete;
  TStagedFile& operator=(const TStagedFile&) = delete;

  // Creates the file for target; mode gives its permissions (before the umask). An unnamed
  // file is only tried when no file of the target's name exists (replacing). The system
  // error, or 0.
  std::uint32_t Create(const QString& target, bool replacing, std::uint32_t mode);
  bool IsOpen() const { return m_handle >= 0; }
  // A handle of its own for the writer, who closes it; -1 with error set when none is left.
  int WriterHandle(std::uint32_t& error) const;
  // The write time to give the file before it is put in place (Windows file time).
  void SetWriteTime(std::uint64_t fileTime);
  // Puts the file in the target's place, replacing a file of that name. On failure the
  // file is removed. timeError receives a failure to set the write time (the file is put
  // in place all the same).
  std::uint32_t PutInPlace(std::uint32_t& timeError);
  // Removes the file.
  void Discard();

private:
  std::uint32_t CreateNamed(const QString& folder, std::uint32_t mode);
  std::uint32_t LinkUnnamed(std::uint32_t& timeError);
  std::uint32_t RenameNamed(std::uint32_t& timeError);
  // Links the unnamed file under a free hidden name, for a rename onto a name now taken.
  std::uint32_t LinkUnderTemporaryName();

  QString m_target;
  QString m_temporary;  // the named file, empty for an unnamed one
  int m_handle = -1;
  bool m_hasWriteTime = false;
  std::uint64_t m_writeTime = 0;
};

}  // namespace devstow
