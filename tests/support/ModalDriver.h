#pragma once
// Drives modal dialogs in window tests: once a modal dialog is up, act gets it. A dialog
// still open after 20 s is closed with 99 so that a broken close fails instead of hanging.
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

namespace sltest {

class ModalDriver {
public:
  // Acts on the next modal dialogs in turn, one function each.
  explicit ModalDriver(std::vector<std::function<void(QDialog*)>> acts) : m_acts(std::move(acts)) {
    m_poll.setInterval(5);
    QObject::connect(&m_poll, &QTimer::timeout, [this] { Poll(); });
    m_poll.start();
    m_guard.setSingleShot(true);
    m_guard.setInterval(20000);
    QObject::connect(&m_guard, &QTimer::timeout, [] {
      if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->done(99);
    });
    m_guard.start();
  }
  explicit ModalDriver(std::function<void(QDialog*)> act) : ModalDriver(std::vector{std::move(act)}) {}

  // How many dialogs were handled.
  int Handled() const { return m_next; }

private:
  void Poll() {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible() || dialog->property(kHandled).toBool()) return;
    if (m_next >= static_cast<int>(m_acts.size())) return;
    // Marked until it closes, so that the same dialog shown again counts anew.
    dialog->setProperty(kHandled, true);
    QObject::connect(
        dialog, &QDialog::finished, dialog, [dialog] { dialog->setProperty(kHandled, false); },
        Qt::SingleShotConnection);
    auto act = m_acts[m_next++];
    if (act) act(dialog);
  }

  std::vector<std::function<void(QDialog*)>> m_acts;
  int m_next = 0;
  static constexpr const char* kHandled = "sltestHandled";
  QTimer m_poll, m_guard;
};

}  // namespace sltest
