#pragma once
// The filename filter's editor: mode, masks or regular expression, and the expression with
// its history in the settings file.
#include "common/Histories.h"
#include "common/TextFilter.h"
#include "devstow/DevstowKeys.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace devstow {

class TFilterDialog : public QDialog {
  Q_OBJECT
public:
  // The expression history lives in a section of historyFile (none: no history is kept).
  explicit TFilterDialog(QWidget* parent = nullptr, const QString& historyFile = QString(),
                         const QString& historySection = kSectFilter);
  // Writes the history back into its section.
  ~TFilterDialog() override;

  // Edits filter; true for OK. The close is refused while the expression is rejected.
  bool Execute(QPoint position, const QString& title, const QString& groupCaption, sl::TTextFilter& filter,
               bool showEditButton, bool showRegExp);

  // Controls, named as in the form, for the main window's tests and this dialog's own.
  QRadioButton* NoMaskBtn;
  QRadioButton* IncMaskBtn;
  QRadioButton* ExcMaskBtn;
  QComboBox* cbFilter;
  QRadioButton* OrBtn;   // "Evaluate multiple expressions by": "OR operation"
  QRadioButton* AndBtn;  // "AND operation"
  QPushButton* btnEditMask;
  QCheckBox* RegExpCB;
  QPushButton* OKBtn;
  QGroupBox* rgEval;

  const sl::THistoryList& History() const { return m_history; }
  // OK pressed: true when the dialog may close.
  bool OKBtnClick();
  void EditMaskClick();

private:
  void UpdateControls();
  void ModeClicked();
  void RegExpClicked(bool checked);
  void EvalClicked();
  void HistoryPicked(int index);
  void ShowHistory();
  sl::TFilterMode ChosenMode() const;

  QGroupBox* gbFilter;
  QLabel* lbMask;
  sl::TTextFilter* m_filter = nullptr;
  sl::THistoryList m_history;
  QString m_historyFile;
  QString m_historySection;
  bool m_regExpShown = true;
};

}  // namespace devstow
