// sltool gzip / zip: writes a local file as Devstow writes a device file.
#include "common/ContentStream.h"
#include "common/FileUtils.h"
#include "common/SystemErrors.h"
#include "devstow/CopyThread.h"
#include "platform/Files.h"
#include "sltool/Command.h"

#include <QFileInfo>
#include <QRandomGenerator>

using namespace devstow;

namespace {

// A device file's record for a local file: its name, size and times, "normal" attributes.
bool LocalFileData(const QString& path, sl::TFileData& data, QString& error) {
  sl::TFileAttributeData attributes;
  std::uint32_t rc = sl::GetFileAttributeData(path, attributes, true);
  // A directory is turned into an error before any stream is opened, so it fails like an
  // unreadable file.
  if (rc == 0 && (attributes.attributes & sl::kFileAttributeDirectory)) rc = platform::kErrorDirectory;
  // The stream is opened only when the attribute query succeeded; otherwise rc keeps the error
  // that SystemErrorText reports.
  sl::TContentStreamPtr stream = rc == 0 ? sl::OpenFileContentStream(path, &rc) : nullptr;
  if (!stream) {
    error = sl::SystemErrorText(rc);
    return false;
  }
  data.Reset();
  data.FileName = QFileInfo(path).fileName();
  data.FullPath = path;
  data.FileSize = attributes.size;
  // The source's own attributes are replaced by the normal attribute; only its size and times are
  // carried over.
  data.FileAttr = sl::kFileAttributeNormal;
  data.TimeStamps.Valid = true;
  data.TimeStamps.CreationTime = attributes.creationTime;
  data.TimeStamps.LastAccessTime = attributes.lastAccessTime;
  data.TimeStamps.LastWriteTime = attributes.lastWriteTime;
  data.StreamData.FileStream = stream;
  data.StreamData.BufferSize = kDefaultBufferSize;
  return true;
}

// A new empty file beside dest for the output, so that dest never holds a partial file;
// empty when none can be created (the error in *error).
QString CreateTemporaryBeside(const QString& dest, std::uint32_t* error) {
  // Candidate names have the form dir/.NAME.XXXXXXXX.tmp, with eight zero-padded hex digits of a
  // random number; for DEST out/a.gz, one is out/.a.gz.00c0ffee.tmp.
  const QFileInfo info(dest);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const QString name = info.path() + u'/' + u'.' + info.fileName() +
                         QStringLiteral(".%1.tmp").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    const platform::FileHandleResult created = platform::CreateFileHandle(name, false, false);
    // A name that already exists is retried with a new random suffix; any other error ends the
    // search with an empty name.
    if (created.error == platform::kErrorFileExists || created.error == platform::kErrorAlreadyExists) continue;
    *error = created.error;
    if (created.error != 0) return QString();
    // The handle is closed at once; only the name is returned, and the copy thread writes to that
    // file later.
    platform::CloseFile(created.handle);
    return name;
  }
  *error = platform::kErrorFileExists;
  return QString();
}

// Puts the finished output in place of dest; an existing dest passes on its permissions.
std::uint32_t MoveIntoPlace(const QString& temporary, const QString& dest) {
  std::uint32_t mode = 0;
  // The permissions are copied only when dest already exists, and a failure to set them is
  // ignored; RenamePath's result is the status that is returned.
  if (platform::GetFileMode(dest, mode) == 0) platform::SetFileMode(temporary, mode);
  return platform::RenamePath(temporary, dest);
}

QString SystemError(std::uint32_t code) { return QStringLiteral("System error: ") + sl::SystemErrorText(code); }

int Fail(const QString& command, const QString& name, const QString& text) {
  sltool::PrintError(QStringLiteral("sltool %1: %2: %3").arg(command, name, text));
  return 1;
}

int RunCompress(const QString& command, const QStringList& args) {
  // --store is recognised only for zip; for gzip it counts as a file name, so with it given the
  // two-file check fails.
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

  // Writing over the source would destroy it before it is read.
  if (platform::IsSameFile(files[0], files[1]))
    return Fail(command, files[1], QStringLiteral("source and destination are the same file"));
  sl::TFileData source;
  QString error;
  if (!LocalFileData(files[0], source, error)) return Fail(command, files[0], error);
  std::uint32_t rc = 0;
  const QString temporary = CreateTemporaryBeside(files[1], &rc);
  if (temporary.isEmpty()) return Fail(command, files[1], SystemError(rc));

  // coOverwrite is needed because the temporary output file already exists, empty.
  TCopyOptions options{coOverwrite, coTimeStamp};
  if (zip) options.Include(coZipCompress);
  // Without --store the data is compressed; zip --store writes a zip without compression.
  if (!store) options.Include(coCompress);
  TWinCopyThread thread(source, temporary, options, true);
  thread.Start();
  // Start followed by wait runs the copy to completion on its thread before the result is checked.
  thread.wait();
  // rc is reused: it holds the rename status only when the copy succeeded.
  if (thread.ErrorCode() == 0) rc = MoveIntoPlace(temporary, files[1]);
  if (thread.ErrorCode() != 0 || rc != 0) {
    // On any failure the temporary file is removed and dest is left as it was. A failed rename is
    // reported first; otherwise the thread's message is used, or its code as at least four hex
    // digits, such as 0x001f.
    platform::RemoveFile(temporary);
    if (rc != 0) return Fail(command, files[1], SystemError(rc));
    const QString text = thread.SysErrorMsg().isEmpty()
                             ? QStringLiteral("error 0x%1").arg(thread.ErrorCode(), 4, 16, QLatin1Char('0'))
                             : thread.SysErrorMsg();
    return Fail(command, files[1], text);
  }
  // Ratio is divided by 10 and shown with one decimal; for example, a Ratio of 457 prints "ratio
  // 45.7 %".
  sltool::Print(QStringLiteral("ratio %1 %").arg(thread.Ratio() / 10.0, 0, 'f', 1));
  return 0;
}

}  // namespace

// gzip and zip share RunCompress, which tells them apart by the command name passed in.
SLTOOL_COMMAND(gzip, QStringLiteral("gzip"), QStringLiteral("gzip SRC DEST"),
               [](const QStringList& args) { return RunCompress(QStringLiteral("gzip"), args); });
SLTOOL_COMMAND(zip, QStringLiteral("zip"), QStringLiteral("zip SRC DEST [--store]"),
               [](const QStringList& args) { return RunCompress(QStringLiteral("zip"), args); });
