/*
 * Edits a text filter's mode, expression and expression kind in a dialog. The expression history
 * is kept in an ini section. Execute loads the filter into the controls and runs the dialog
 * modally. The control handlers keep two conventions in the edit text: a leading "+" marks AND
 * evaluation of "|"-separated masks, and the match-all text is "*" for masks and "." for regular
 * expressions. OKBtnClick writes back into the filter only when the expression is accepted, so
 * Cancel leaves the filter untouched.
 */
#include "devstow/ui/FilterDialog.h"

#include "common/Translation.h"
#include "common/ui/GuiUserMessages.h"
#include "common/ui/ListDialogs.h"
#include "common/ui/Placement.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace devstow {
namespace {

QString Tr(const char* text) { return SL_TR("devstow", text); }

// Removes the AND marker so the masks can be split, e.g. "+a*|b*" gives "a*|b*".
QString WithoutPlus(const QString& text) { return text.startsWith(u'+') ? text.mid(1) : text; }

}  // namespace

TFilterDialog::TFilterDialog(QWidget* parent, const QString& historyFile, const QString& historySection)
    : QDialog(parent), m_historyFile(historyFile), m_historySection(historySection) {
  setObjectName(QStringLiteral("FilterDialog"));
  setWindowTitle(Tr("Text filter dialog"));
  auto* layout = new QVBoxLayout(this);
  gbFilter = new QGroupBox(this);
  auto* grid = new QGridLayout(gbFilter);
  grid->setVerticalSpacing(8);
  NoMaskBtn = new QRadioButton(Tr("All"), gbFilter);
  IncMaskBtn = new QRadioButton(Tr("All matching"), gbFilter);
  ExcMaskBtn = new QRadioButton(Tr("All not matching"), gbFilter);
  auto* modes = new QHBoxLayout;
  modes->addWidget(NoMaskBtn);
  modes->addWidget(IncMaskBtn);
  modes->addWidget(ExcMaskBtn);
  modes->addStretch(1);
  grid->addLayout(modes, 0, 0, 1, 2);
  lbMask = new QLabel(Tr("Filter expressions:"), gbFilter);
  grid->addWidget(lbMask, 1, 0, 1, 2);
  cbFilter = new QComboBox(gbFilter);
  cbFilter->setEditable(true);
  cbFilter->setInsertPolicy(QComboBox::NoInsert);
  cbFilter->setMaxVisibleItems(15);
  cbFilter->setMinimumContentsLength(36);
  cbFilter->setToolTip(Tr("Filter expressions:"));
  lbMask->setBuddy(cbFilter);
  grid->addWidget(cbFilter, 2, 0);
  btnEditMask = new QPushButton(Tr("Edit expressions"), gbFilter);
  grid->addWidget(btnEditMask, 2, 1);
  rgEval = new QGroupBox(Tr("Evaluate multiple expressions by"), gbFilter);
  auto* eval = new QHBoxLayout(rgEval);
  OrBtn = new QRadioButton(Tr("OR operation"), rgEval);
  AndBtn = new QRadioButton(Tr("AND operation"), rgEval);
  eval->addWidget(OrBtn, 1);
  eval->addWidget(AndBtn, 1);
  grid->addWidget(rgEval, 3, 0, 1, 2);
  RegExpCB = new QCheckBox(Tr("Use regular expressions"), gbFilter);
  grid->addWidget(RegExpCB, 4, 0, 1, 2);
  grid->setColumnStretch(0, 1);
  layout->addWidget(gbFilter);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  OKBtn = new QPushButton(Tr("OK"), this);
  OKBtn->setDefault(true);
  auto* cancel = new QPushButton(Tr("Cancel"), this);
  buttons->addWidget(OKBtn);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  // A fixed-size constraint lets the dialog shrink and grow as the evaluation group is shown or
  // hidden.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  for (QRadioButton* mode : {NoMaskBtn, IncMaskBtn, ExcMaskBtn})
    connect(mode, &QRadioButton::clicked, this, &TFilterDialog::ModeClicked);
  connect(RegExpCB, &QCheckBox::clicked, this, &TFilterDialog::RegExpClicked);
  connect(OrBtn, &QRadioButton::clicked, this, &TFilterDialog::EvalClicked);
  connect(AndBtn, &QRadioButton::clicked, this, &TFilterDialog::EvalClicked);
  connect(cbFilter, &QComboBox::activated, this, &TFilterDialog::HistoryPicked);
  connect(btnEditMask, &QPushButton::clicked, this, &TFilterDialog::EditMaskClick);
  connect(OKBtn, &QPushButton::clicked, this, [this] {
    // The dialog closes only when OKBtnClick accepts the expression.
    if (OKBtnClick()) accept();
  });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  sl::InstallHintKey(this);

  // With no history file the history starts empty and is never saved.
  if (!m_historyFile.isEmpty()) m_history.LoadFromIni(m_historyFile, m_historySection);
}

TFilterDialog::~TFilterDialog() {
  if (m_historyFile.isEmpty()) return;
  try {
    // Saving happens in the destructor, so entries added during any Execute are kept.
    m_history.SaveToIni(m_historyFile, m_historySection, true);
  } catch (const sl::ESlError&) {
    // The history is a convenience; the main window reports problems with its settings file.
  }
}

void TFilterDialog::ShowHistory() {
  const QString text = cbFilter->currentText();
  // Refilling the combo is done with its signals blocked so that activated does not fire and
  // switch the AND/OR buttons. The edit text is put back because clear() empties it.
  const QSignalBlocker block(cbFilter);
  cbFilter->clear();
  cbFilter->addItems(m_history.Strings());
  cbFilter->setEditText(text);
}

// When no radio button is checked, the result is off.
sl::TFilterMode TFilterDialog::ChosenMode() const {
  if (IncMaskBtn->isChecked()) return sl::fmInclude;
  if (ExcMaskBtn->isChecked()) return sl::fmExclude;
  return sl::fmOff;
}

bool TFilterDialog::Execute(QPoint position, const QString& title, const QString& groupCaption, sl::TTextFilter& filter,
                            bool showEditButton, bool showRegExp) {
  m_filter = &filter;
  if (!title.isEmpty()) setWindowTitle(title);
  gbFilter->setTitle(groupCaption);
  btnEditMask->setVisible(showEditButton);
  RegExpCB->setVisible(showRegExp);
  m_regExpShown = showRegExp;
  const QString expression = filter.Filter();
  (expression.startsWith(u'+') ? AndBtn : OrBtn)->setChecked(true);
  // The current expression is put into the history before the list is shown, so it can be picked
  // again.
  m_history.AddString(expression);
  ShowHistory();
  // The edit text is set again after ShowHistory, because the history's first entry could have
  // replaced it.
  cbFilter->setEditText(expression);
  RegExpCB->setChecked(filter.Regular());
  (filter.Mode() == sl::fmInclude   ? IncMaskBtn
   : filter.Mode() == sl::fmExclude ? ExcMaskBtn
                                    : NoMaskBtn)
      ->setChecked(true);
  // UpdateControls runs after the mode is checked, so an off mode forces "*" and clears the
  // regular-expression box.
  UpdateControls();
  sl::PlaceDialog(this, position, parentWidget());
  return exec() == QDialog::Accepted;
}

void TFilterDialog::UpdateControls() {
  const bool active = ChosenMode() != sl::fmOff;
  cbFilter->setEnabled(active);
  lbMask->setEnabled(active);
  RegExpCB->setEnabled(active);
  // In the off mode the expression is reset to "*" and the regular-expression box is cleared, so
  // switching back on starts from match-all masks.
  if (!active) {
    RegExpCB->setChecked(false);
    cbFilter->setEditText(QStringLiteral("*"));
  }
  const bool masks = !RegExpCB->isChecked();
  btnEditMask->setEnabled(masks);
  // AND/OR only applies to masks, and only when the edit button is offered.
  rgEval->setVisible(masks && !btnEditMask->isHidden());
}

void TFilterDialog::ModeClicked() {
  UpdateControls();
  if (ChosenMode() != sl::fmOff) cbFilter->setFocus();
}

void TFilterDialog::RegExpClicked(bool checked) {
  const QString text = cbFilter->currentText();
  // The match-all text is swapped between kinds: "*" becomes "." when regular expressions are
  // switched on, and back when they are switched off. Other text is kept.
  if (checked && text.compare(QStringLiteral("*"), Qt::CaseInsensitive) == 0)
    cbFilter->setEditText(QStringLiteral("."));
  else if (!checked && text == QStringLiteral("."))
    cbFilter->setEditText(QStringLiteral("*"));
  UpdateControls();
}

void TFilterDialog::EvalClicked() {
  const QString text = cbFilter->currentText();
  // The "+" prefix is kept in step with the chosen evaluation, e.g. "a*|b*" becomes "+a*|b*" under
  // AND.
  if (AndBtn->isChecked() && !text.startsWith(u'+'))
    cbFilter->setEditText(u'+' + text);
  else if (OrBtn->isChecked() && text.startsWith(u'+'))
    cbFilter->setEditText(text.mid(1));
}

void TFilterDialog::HistoryPicked(int index) {
  const QString entry = cbFilter->itemText(index);
  (entry.startsWith(u'+') ? AndBtn : OrBtn)->setChecked(true);
}

void TFilterDialog::EditMaskClick() {
  // Masks are split on "|" with empty parts skipped, so "+a*||b*" gives the entries "a*" and "b*".
  QStringList entries = WithoutPlus(cbFilter->currentText()).split(u'|', Qt::SkipEmptyParts);
  int index = 0;
  sl::TEditHistListDialog list(this);
  const QPoint at = btnEditMask->mapToGlobal(QPoint(0, btnEditMask->height()));
  // The list dialog is placed just below the edit button; cancelling it leaves the text as it was.
  if (!list.Execute(at, windowTitle() + u':', Tr("Filter expressions:"), index, true, entries)) return;
  QString joined = entries.join(u'|');
  // The AND marker is put back after joining, because the entries were edited without it.
  if (AndBtn->isChecked()) joined.prepend(u'+');
  cbFilter->setEditText(joined);
}

bool TFilterDialog::OKBtnClick() {
  // Without a filter from Execute there is nothing to write, and the dialog may close.
  if (!m_filter) return true;
  QString text = cbFilter->currentText();
  if (!text.isEmpty()) {
    // Regular expressions apply only while their check box is shown, whatever its hidden state.
    m_filter->SetRegular(m_regExpShown && RegExpCB->isChecked());
  } else {
    m_filter->SetRegular(false);
    // An empty expression becomes the filter's match-all text, treated as masks.
    text = m_filter->MatchAll();
  }
  // The mode is stored even when off; the expression is then left unchanged.
  m_filter->SetMode(ChosenMode());
  if (ChosenMode() == sl::fmOff) return true;
  try {
    // SetFilter raises EFilterError on an invalid expression, and the dialog stays open with the
    // focus on the combo.
    m_filter->SetFilter(text);
  } catch (const sl::EFilterError&) {
    const bool regular = m_filter->Regular();
    sl::TMsgRequest request;
    request.type = sl::mtError;
    request.text = SL_TR("devstow", "Invalid filter mask!\nShould resemble %1 or %2")
                       .arg(regular ? QStringLiteral("\\D") : QStringLiteral("*"),
                            regular ? QStringLiteral("A+[bc].") : QStringLiteral("[ab]*"));
    sl::WindowMessages().ShowMessage(request);
    cbFilter->setFocus();
    return false;
  }
  // The history gets the expression as the filter stored it, not the raw edit text.
  m_history.AddString(m_filter->Filter());
  ShowHistory();
  return true;
}

}  // namespace devstow
