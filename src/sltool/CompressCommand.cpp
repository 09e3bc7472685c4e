// sltool gzip / zip: writes a local file as Devstow writes a device file.
#include "common/ContentStream.h"
#include "common/FileUtils.h"
#include "common/SystemErrors.h"
#include "devstow/CopyThread.h"
#include "sltool/Command.h"

#include <QFileInfo>

using namespace devstow;

namespace {

// A device file's record for a local file: its name, size and times, "normal" attributes.
bool LocalFileData(const QString& path, sl::TFileData& data, QString& error) {
  sl::TFileAttributeData attributes;
  std::uint32_t rc = sl::GetFileAttributeData(path, attributes, true);
  if (rc == 0 && (attributes.attributes & sl::kFileAttributeDirectory)) rc = platform::kErrorDirectory;
  sl::TContentStreamPtr stream = rc == 0 ? sl::OpenFileContentStream(path, &rc) : nullptr;
  if (!stream) {
    error = sl::SystemErrorText(rc);
    return false;
  }
  data.Reset();
  data.FileName = QFileInfo(path).fileName();
  data.FullPath = path;
  data.FileSize = attributes.size;
  data.FileAttr = sl::kFileAttributeNormal;
  data.TimeStamps.Valid = true;
  data.TimeStamps.CreationTime = attributes.creationTime;
  data.TimeStamps.LastAccessTime = attributes.lastAccessTime;
  data.TimeStamps.LastWriteTime = attributes.lastWriteTime;
  data.StreamData.FileStream = stream;
  data.StreamData.BufferSize = kDefaultBufferSize;
  return true;
}

int RunCompress(const QString& command, const QStringList& args) {
  const bool zip = command == QStringLiteral("zip");
  QStringList files;
  bool store = false;
  for (const QString& arg : args) {
    if (zip && arg == QStringLiteral("--store"))
      store = true;
    else
      files << arg;
  }
  if (files.size() != 2) return sltool::UsageError(command);

  sl::TFileData source;
  QString error;
  if (!LocalFileData(files[0], source, error)) {
    sltool::PrintError(QStringLiteral("sltool %1: %2: %3").arg(command, files[0], error));
    return 1;
  }
  TCopyOptions options{coOverwrite, coTimeStamp};
  if (zip) options.Include(coZipCompress);
  if (!store) options.Include(coCompress);
  TWinCopyThread thread(source, files[1], options, true);
  thread.Start();
  thread.wait();
  if (thread.ErrorCode() != 0) {
    const QString text = thread.SysErrorMsg().isEmpty()
                             ? QStringLiteral("error 0x%1").arg(thread.ErrorCode(), 4, 16, QLatin1Char('0'))
                             : thread.SysErrorMsg();
    sltool::PrintError(QStringLiteral("sltool %1: %2: %3").arg(command, files[1], text));
    return 1;
  }
  sltool::Print(QStringLiteral("ratio %1 %").arg(thread.Ratio() / 10.0, 0, 'f', 1));
  return 0;
}

}  // namespace

SLTOOL_COMMAND(gzip, QStringLiteral("gzip"), QStringLiteral("gzip SRC DEST"),
               [](const QStringList& args) { return RunCompress(QStringLiteral("gzip"), args); });
SLTOOL_COMMAND(zip, QStringLiteral("zip"), QStringLiteral("zip SRC DEST [--store]"),
               [](const QStringList& args) { return RunCompress(QStringLiteral("zip"), args); });
