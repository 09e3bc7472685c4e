#pragma once
// Runs a python3 script that measures a peer and prints seconds as its only output.
#include <QProcess>
#include <QStringList>

// The seconds the script printed, or -1 when it failed.
inline double RunPythonSeconds(const QString& script, const QStringList& arguments) {
  QProcess python;
  python.start(QStringLiteral("python3"), QStringList{QStringLiteral("-c"), script} + arguments);
  if (!python.waitForFinished(600000) || python.exitCode() != 0) return -1;
  return python.readAllStandardOutput().trimmed().toDouble();
}
