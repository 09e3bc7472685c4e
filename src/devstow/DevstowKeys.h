#pragma once
// Section and key names of Devstow's settings file and task files, shared by the code that
// reads them and the code that writes them.
#include <QString>

namespace devstow {

// Sections.
inline const QString kSectConfig = QStringLiteral("Config");
inline const QString kSectFilter = QStringLiteral("FileFilter");
inline const QString kSectTimeSlot = QStringLiteral("TimeSlot");
inline const QString kSectDestination = QStringLiteral("Destination");  // settings: the history
inline const QString kSectDirectories = QStringLiteral("Directories");  // task: the folders
inline const QString kSectDirDialog = QStringLiteral("DirDialog");      // settings: the folder dialog
inline const QString kSectGlobal = QStringLiteral("Global");            // task: no longer used, removed on save

// Program information (in the file's "Unicode" section).
inline const QString kKeyProgram = QStringLiteral("Program");
inline const QString kKeyVersion = QStringLiteral("Version");

// "Config": the copy options, both files.
inline const QString kKeyOverwrite = QStringLiteral("Overwrite");
inline const QString kKeyArchBit = QStringLiteral("ArchBit");
inline const QString kKeyCompress = QStringLiteral("Compress");
inline const QString kKeyCompressAsZip = QStringLiteral("CompressAsZip");
inline const QString kKeyNoCompTypes = QStringLiteral("NoCompTypes");
// "Config": the task's device, destination and folder count.
inline const QString kKeyDeviceName = QStringLiteral("DeviceName");
inline const QString kKeyDestination = QStringLiteral("Destination");
inline const QString kKeyDirCount = QStringLiteral("DirCount");
// "Config": the main window's position in the settings file.
inline const QString kKeyTop = QStringLiteral("Top");
inline const QString kKeyLeft = QStringLiteral("Left");

// "FileFilter".
inline const QString kKeyRegular = QStringLiteral("Regular");
inline const QString kKeyFilterMode = QStringLiteral("FilterMode");
inline const QString kKeyFilter = QStringLiteral("Filter");

// "TimeSlot".
inline const QString kKeyTimeMode = QStringLiteral("TimeMode");
inline const QString kKeyDays = QStringLiteral("Days");
inline const QString kKeyDayTime = QStringLiteral("DayTime");
inline const QString kKeyDateFrom = QStringLiteral("DateFrom");
inline const QString kKeyDateTo = QStringLiteral("DateTo");

// "Directories": "Dir00", "Dir01", ...
inline QString DirKey(qsizetype index) { return QStringLiteral("Dir%1").arg(index, 2, 10, QChar(u'0')); }

}  // namespace devstow
