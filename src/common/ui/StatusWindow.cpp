/*
 * Builds and drives a frameless, always-on-top tool window that reports a long action. ShowStatus
 * clears the cancel flag, fills in the texts, starts the bar's busy animation, then places, shows
 * and paints the window. SetStatus changes the status line while the action runs, and CloseStatus
 * stops the animation and hides the window. The Cancel button only sets a flag and emits
 * Cancelled, so the working code must poll CancelRequested or connect to the signal.
 */
#include "common/ui/StatusWindow.h"

#include "common/Translation.h"
#include "common/ui/Placement.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace sl {

TStatusWindow::TStatusWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setObjectName("statusWindow");
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  // Without a title bar the window draws its own edge.
  auto* frame = new QFrame(this);
  frame->setFrameShape(QFrame::Box);
  frame->setFrameShadow(QFrame::Plain);
  frame->setAutoFillBackground(true);
  outer->addWidget(frame);
  auto* layout = new QVBoxLayout(frame);
  layout->setContentsMargins(14, 10, 14, 12);
  m_caption = new QLabel(frame);
  QFont bold = m_caption->font();
  bold.setBold(true);
  m_caption->setFont(bold);
  layout->addWidget(m_caption);
  m_status = new QLabel(frame);
  m_status->setMinimumWidth(300);
  layout->addWidget(m_status);
  auto* row = new QHBoxLayout;
  m_bar = new QProgressBar(frame);
  m_bar->setTextVisible(false);
  row->addWidget(m_bar, 1);
  m_cancel = new QPushButton(DialogsTr("Cancel"), frame);
  // The flag stays set until the next ShowStatus clears it.
  connect(m_cancel, &QPushButton::clicked, this, [this] {
    m_cancelled = true;
    Q_EMIT Cancelled();
  });
  row->addWidget(m_cancel);
  layout->addLayout(row);
}

void TStatusWindow::ShowStatus(const QString& caption, const QString& status, bool showCancel) {
  m_cancelled = false;
  setWindowTitle(caption);
  m_caption->setText(caption);
  m_status->setText(status);
  m_cancel->setVisible(showCancel);
  // A bar without range runs by itself.
  m_bar->setRange(0, 0);
  // Sizes the window to the new texts before placing it, so the centring uses the real size.
  adjustSize();
  PlaceDialog(this, parentWidget() ? kDefaultPos : kScreenCentrePos, parentWidget());
  show();
  raise();
  // Lets the window paint before the caller's long work blocks the event loop; user input stays
  // queued, so no click runs other code meanwhile.
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TStatusWindow::SetStatus(const QString& status) { m_status->setText(status); }

void TStatusWindow::CloseStatus() {
  // A real range ends the busy animation that the range (0, 0) started, before the window hides.
  m_bar->setRange(0, 1);
  hide();
}

QString TStatusWindow::Caption() const { return m_caption->text(); }
QString TStatusWindow::Status() const { return m_status->text(); }

}  // namespace sl
