/*
 * Builds a modal dialog with one check box per error kind and converts between those boxes and a
 * bit mask. The constructor creates kErrorKindCount boxes in index order, each labelled by
 * ErrorKindText. Execute titles the group with the chosen action, ticks each box whose
 * ErrorKindBit(i) is set in checkMask, runs the dialog beside the calling button, and on OK
 * rebuilds the mask from the ticked boxes.
 */
#include "scheduler/ui/ErrorActionDlg.h"

#include "common/FileUtils.h"
#include "common/Translation.h"
#include "common/ui/ListDialogs.h"
#include "common/ui/Placement.h"
#include "scheduler/AdvancedSettings.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace sl {

TErrorActionDialog::TErrorActionDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("ErrorActionDialog"));
  setWindowTitle(DialogsTr("Subsequent action"));
  auto* layout = new QVBoxLayout(this);
  gbErrors = new QGroupBox(this);
  auto* boxes = new QVBoxLayout(gbErrors);
  // Box i belongs to ErrorKindBit(i), so Execute can match boxes to bits by index alone.
  for (int i = 0; i < kErrorKindCount; ++i) {
    auto* box = new QCheckBox(ErrorKindText(i), gbErrors);
    boxes->addWidget(box);
    cbErrors.append(box);
  }
  layout->addWidget(gbErrors);
  auto* buttons = OkCancelButtons(this);
  btOk = buttons->button(QDialogButtonBox::Ok);
  layout->addWidget(buttons);
  // A fixed size constraint keeps the dialog exactly as large as its boxes and buttons.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  InstallHintKey(this);
}

bool TErrorActionDialog::Execute(QPoint position, const QString& subAction, int& checkMask) {
  gbErrors->setTitle(SafeFormat(DialogsTr("No %s on these errors"), {subAction}));
  for (int i = 0; i < cbErrors.size(); ++i) cbErrors[i]->setChecked((checkMask & ErrorKindBit(i)) != 0);
  PlaceDialog(this, position, parentWidget());
  // Cancel returns false and leaves checkMask exactly as the caller passed it.
  if (exec() != QDialog::Accepted) return false;
  // Starting from zero drops any bit that has no box, so an OK with nothing ticked yields 0.
  checkMask = 0;
  for (int i = 0; i < cbErrors.size(); ++i)
    if (cbErrors[i]->isChecked()) checkMask |= ErrorKindBit(i);
  return true;
}

}  // namespace sl
