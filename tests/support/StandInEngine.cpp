// Stand-in for the backup engine in tests. Appends one JSON line per run to the file named
// by STOWLINE_STANDIN_RECORD: {"arguments": [...], "cwd": "...", "files": {path: text}},
// where files holds the decoded content of every argument that names an existing file.
// Sleeps STOWLINE_STANDIN_SLEEP_MS, then exits with STOWLINE_STANDIN_EXIT (default 0).
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringConverter>
#include <QThread>

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  const QStringList arguments = QCoreApplication::arguments();
  QJsonObject record;
  record[QStringLiteral("arguments")] = QJsonArray::fromStringList(arguments.mid(1));
  record[QStringLiteral("cwd")] = QDir::currentPath();
  QJsonObject files;
  for (const QString& argument : arguments.mid(1)) {
    if (!QFileInfo(argument).isFile()) continue;
    QFile file(argument);
    if (!file.open(QIODevice::ReadOnly)) continue;
    const QByteArray bytes = file.readAll();
    const auto encoding = QStringConverter::encodingForData(bytes).value_or(QStringConverter::Latin1);
    files[argument] = QString(QStringDecoder(encoding).decode(bytes));
  }
  record[QStringLiteral("files")] = files;

  const QString recordFile = qEnvironmentVariable("STOWLINE_STANDIN_RECORD");
  if (!recordFile.isEmpty()) {
    QFile out(recordFile);
    if (out.open(QIODevice::Append)) out.write(QJsonDocument(record).toJson(QJsonDocument::Compact) + '\n');
  }
  const int sleepMs = qEnvironmentVariableIntValue("STOWLINE_STANDIN_SLEEP_MS");
  if (sleepMs > 0) QThread::msleep(static_cast<unsigned long>(sleepMs));
  return qEnvironmentVariableIntValue("STOWLINE_STANDIN_EXIT");
}
