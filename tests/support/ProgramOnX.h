#pragma once
// A program of the suite on the private X server (XvfbServer): started on the xcb platform,
// and watched for its window by title with xwininfo (x11-utils).
#include "support/TestEnvironment.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace sltest {

inline void StartOnX(QProcess& process, const QString& program, const QStringList& arguments,
                     const std::vector<std::pair<QString, QString>>& environment = {}) {
  QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
  variables.insert("QT_QPA_PLATFORM", "xcb");
  for (const auto& [name, value] : environment) variables.insert(name, value);
  process.setProcessEnvironment(variables);
  process.start(BinaryPath(program), arguments);
  ASSERT_TRUE(process.waitForStarted(10000)) << program.toStdString();
}

// The X server's window tree, as xwininfo lists it.
inline QString WindowTree() { return QString::fromUtf8(RunProgram("xwininfo", {"-root", "-tree"}).out); }

// True when a window whose title begins with title is there.
inline bool WindowListed(const QString& title) { return WindowTree().contains("\"" + title); }

inline bool WaitForWindow(const QString& title, int timeoutMs = 20000) {
  for (QDeadlineTimer deadline(timeoutMs); !deadline.hasExpired(); QThread::msleep(100))
    if (WindowListed(title)) return true;
  return false;
}

// Lets the program run to its end (at most 30 s more once a window showed) and tells
// whether a window of that title appeared meanwhile.
inline bool WindowShownUntilEnd(QProcess& program, const QString& title) {
  bool listed = false;
  while (program.state() == QProcess::Running && !listed) {
    listed = WindowListed(title);
    program.waitForFinished(100);
  }
  if (program.state() == QProcess::Running) program.waitForFinished(30000);
  return listed;
}

}  // namespace sltest
