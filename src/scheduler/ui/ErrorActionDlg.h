#pragma once
// Chooses the error kinds on which the action after the backups is left out ("erractions").
#include <QDialog>
#include <QList>

class QCheckBox;
class QGroupBox;
class QPushButton;

namespace sl {

class TErrorActionDialog : public QDialog {
  Q_OBJECT
public:
  explicit TErrorActionDialog(QWidget* parent = nullptr);
  // Placed at position (beside the calling button); subAction names the chosen action.
  // OK stores the ticked bits (0 when none) into checkMask.
  bool Execute(QPoint position, const QString& subAction, int& checkMask);

  QGroupBox* gbErrors;
  QList<QCheckBox*> cbErrors;  // bits 1, 2, 4, 8, 16
  QPushButton* btOk;
};

}  // namespace sl
