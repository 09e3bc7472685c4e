/*
 * Loads and saves the shared configuration and the destination history through one ini file. Read
 * runs the window's hook first, then the copy options, filter, time slot and history; Write
 * creates the file afresh, stamps it, runs the hook and writes the same parts, and nothing reaches
 * the disk before UpdateFile.
 */
#include "devstow/DevstowSettings.h"

#include "common/Histories.h"
#include "common/IniFileUtils.h"
#include "common/PlaceHolders.h"
#include "devstow/DevstowTexts.h"

namespace devstow {

TDevstowSettings::TDevstowSettings(QString file, TDevstowConfig& config) : m_file(std::move(file)), m_config(config) {}

void TDevstowSettings::Read(const TReadHook& own) {
  const sl::TUnicodeIniFile ini = sl::TUnicodeIniFile::CreateForRead(File());
  if (own) own(ini);
  ReadCopyOptions(ini, m_config);
  ReadFilter(ini, m_config.Filter);
  ReadTimeSlot(ini, m_config.TimeSlot);
  sl::ReadHistory(ini, kSectDestination, m_destHistory, kMaxHistory);
  // The newest history entry becomes the destination; an empty history keeps the destination
  // already set.
  if (!m_destHistory.isEmpty()) m_config.Destination = m_destHistory.first();
}

void TDevstowSettings::Write(const TWriteHook& own) {
  sl::TUnicodeIniFile ini = sl::TUnicodeIniFile::CreateForWrite(File());
  WriteProgramStamp(ini);
  if (own) own(ini);
  WriteCopyOptions(ini, m_config);
  WriteFilter(ini, m_config.Filter);
  WriteTimeSlot(ini, m_config.TimeSlot);
  // The destination in use is the newest entry, so the next start selects it.
  sl::AddToHistory(m_destHistory, m_config.Destination, kMaxHistory);
  sl::WriteHistory(ini, kSectDestination, m_destHistory, kMaxHistory, true);
  ini.UpdateFile();
}

// The stored destination stays unexpanded; only the dialog's start folder gets its placeholders
// expanded.
QString TDevstowSettings::DestinationStartFolder() const { return sl::ExpandPath(m_config.Destination); }

void TDevstowSettings::AddDestination(const QString& folder) {
  m_config.Destination = folder;
  // The history changes in memory only and reaches the file on the next Write.
  sl::AddToHistory(m_destHistory, folder, kMaxHistory);
}

}  // namespace devstow
