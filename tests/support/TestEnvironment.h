#pragma once
// Every test runs with HOME and the XDG folders in a fresh temporary folder, so no test
// touches the real user's files.
#include <QString>
#include <QStringList>

namespace sltest {

// The temporary home of the running test.
QString HomeFolder();
// A fresh folder below the temporary home.
QString MakeFolder(const QString& relative);
// Writes bytes to a file below the temporary home (folders created); returns its path.
QString WriteFile(const QString& relative, const QByteArray& bytes);
QByteArray ReadFile(const QString& path);

// Paths of built programs.
QString BinaryPath(const QString& name);  // <build>/bin/name
QString StandInEnginePath();              // <build>/tests/standin/stowline

struct RunResult {
  int exitCode = -1;
  QByteArray out;
  QByteArray err;
};
// Runs a program with arguments (no shell), optional standard input, waits up to 60 s.
RunResult RunProgram(const QString& program, const QStringList& arguments, const QByteArray& input = QByteArray(),
                     const QString& workDir = QString());
// Runs python3 -c script with arguments.
RunResult RunPython(const QString& script, const QStringList& arguments = {});

}  // namespace sltest
