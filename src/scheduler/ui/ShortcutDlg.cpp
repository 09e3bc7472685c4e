/*
 * Lets the user pick backup groups, an action after the backups, whether to terminate running
 * programs, a name and run-as settings, and turns them into a command line. Execute parses the
 * incoming command line into m_options through TShortcutOptions::Read, copies those options into
 * the controls and runs the dialog modally. OK goes through OkClick, which validates with
 * CheckShortcut and keeps the dialog open on a refusal. On acceptance Chosen reads the controls
 * back over a copy of m_options, and Build produces the new command line. ActionClick keeps the
 * terminate box consistent with the chosen action.
 */
#include "scheduler/ui/ShortcutDlg.h"

#include "common/InitProg.h"
#include "common/Translation.h"
#include "common/ui/GuiUserMessages.h"
#include "common/ui/ListDialogs.h"
#include "common/ui/Placement.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace sl {

TShortcutDialog::TShortcutDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("ShortcutDialog"));
  setWindowTitle(DialogsTr("Create Desktop shortcut"));
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  auto* groups = new QGroupBox(DialogsTr("Select backup groups"), this);
  auto* groupBox = new QVBoxLayout(groups);
  lbConfigs = new QListWidget(groups);
  // Clicks toggle items without a modifier key; the set of selected items is what Execute restores
  // and Chosen reports.
  lbConfigs->setSelectionMode(QAbstractItemView::MultiSelection);
  lbConfigs->setMinimumSize(220, 150);
  lbConfigs->setToolTip(DialogsTr("Select backup groups"));
  groupBox->addWidget(lbConfigs);
  top->addWidget(groups, 1);

  rgAction = new QGroupBox(DialogsTr("Action after backups"), this);
  auto* actionBox = new QVBoxLayout(rgAction);
  m_action = new QButtonGroup(this);
  const QStringList actions = {DialogsTr("None"),   DialogsTr("Prompt"),   DialogsTr("Standby"), DialogsTr("Hibernate"),
                               DialogsTr("Logoff"), DialogsTr("Shutdown"), DialogsTr("Restart")};
  for (int i = 0; i < actions.size(); ++i) {
    auto* button = new QRadioButton(actions[i], rgAction);
    // Button ids equal the index in actions, so checkedId can be stored directly as
    // TShortcutOptions::Action, and Execute can check a button by that value.
    m_action->addButton(button, i);
    actionBox->addWidget(button);
    rbAction.append(button);
  }
  top->addWidget(rgAction);
  layout->addLayout(top);
  cbTerm = new QCheckBox(DialogsTr("Terminate all running programs before starting backups"), this);
  layout->addWidget(cbTerm);

  auto* nameRow = new QHBoxLayout;
  laName = new QLabel(this);
  edName = new QLineEdit(this);
  laName->setBuddy(edName);
  nameRow->addWidget(laName);
  nameRow->addWidget(edName, 1);
  layout->addLayout(nameRow);

  gbRunAs = new QGroupBox(DialogsTr("Settings to start backups as different user"), this);
  auto* runAs = new QGridLayout(gbRunAs);
  cbWritelog = new QCheckBox(DialogsTr("Write log file"), gbRunAs);
  cbLockScreen = new QCheckBox(DialogsTr("Lock screen during backup"), gbRunAs);
  runAs->addWidget(cbWritelog, 0, 0);
  runAs->addWidget(cbLockScreen, 0, 1);
  auto* pathLabel = new QLabel(DialogsTr("Path for settings and log:"), gbRunAs);
  lbIniPath = new QLabel(gbRunAs);
  lbIniPath->setTextInteractionFlags(Qt::TextSelectableByMouse);
  runAs->addWidget(pathLabel, 1, 0, 1, 2);
  runAs->addWidget(lbIniPath, 2, 0, 1, 2);
  layout->addWidget(gbRunAs);

  // The dialog only accepts when OkClick passes validation; otherwise it stays open with the
  // refused field focused.
  auto* buttons = OkCancelButtons(this, [this] {
    if (OkClick()) accept();
  });
  btOk = buttons->button(QDialogButtonBox::Ok);
  layout->addWidget(buttons);

  // idClicked fires only on user clicks, so Execute calls ActionClick itself after checking a
  // button in code.
  connect(m_action, &QButtonGroup::idClicked, this, &TShortcutDialog::ActionClick);
  InstallHintKey(this);
}

bool TShortcutDialog::Execute(const QString& title, const QString& caption, bool showLock, const QString& configList,
                              QString& name, QString& cmdLine, const QString& prompt) {
  setWindowTitle(title.isEmpty() ? DialogsTr("Create Desktop shortcut") : title);
  btOk->setText(prompt.isEmpty() ? DialogsTr("OK") : prompt);
  laName->setText(caption.isEmpty() ? DialogsTr("Name of shortcut:") : caption);
  edName->setToolTip(laName->text());
  edName->setText(name);
  // Reset so that nothing from an earlier Execute carries over.
  m_options = TShortcutOptions();
  // Empty parts are skipped and whitespace-only ones are dropped after trimming; for example "A,
  // ,B," gives Groups A and B.
  for (const QString& group : configList.split(u',', Qt::SkipEmptyParts))
    if (!group.trimmed().isEmpty()) m_options.Groups.append(group.trimmed());
  lbConfigs->clear();
  lbConfigs->addItems(m_options.Groups);
  cbLockScreen->setVisible(showLock);
  // Runs after Groups is filled and before any control is set from m_options.
  m_options.Read(cmdLine, showLock);
  // Matches by text. A group named in the command line but absent from the list is selected
  // nowhere, and Chosen drops it because it rebuilds Selected from the list alone.
  for (int i = 0; i < lbConfigs->count(); ++i)
    lbConfigs->item(i)->setSelected(m_options.Selected.contains(lbConfigs->item(i)->text()));
  m_action->button(m_options.Action)->setChecked(true);
  cbTerm->setChecked(m_options.Term);
  cbWritelog->setChecked(m_options.WriteLog);
  cbLockScreen->setChecked(m_options.LockScreen);
  const QString path = m_options.IniPath.isEmpty() ? ProgramInfo().SettingsPath : m_options.IniPath;
  // Elided in the middle to the list's minimum width (220 px); the tooltip keeps the full path.
  lbIniPath->setText(lbIniPath->fontMetrics().elidedText(path, Qt::ElideMiddle, lbConfigs->minimumWidth()));
  lbIniPath->setToolTip(path);
  ActionClick();
  PlaceDialog(this, kDefaultPos, parentWidget());
  if (exec() != QDialog::Accepted) return false;
  name = edName->text();
  // Chosen starts from m_options, so fields the dialog does not edit, such as IniPath, pass
  // through to Build unchanged.
  cmdLine = Chosen().Build();
  return true;
}

void TShortcutDialog::ActionClick() {
  const bool enabled = TermEnabled(m_action->checkedId());
  cbTerm->setEnabled(enabled);
  // Unchecking as well as disabling means Chosen never reports Term for an action where
  // TermEnabled is false.
  if (!enabled) cbTerm->setChecked(false);
}

TShortcutOptions TShortcutDialog::Chosen() const {
  TShortcutOptions chosen = m_options;
  chosen.Selected.clear();
  for (int i = 0; i < lbConfigs->count(); ++i)
    if (lbConfigs->item(i)->isSelected()) chosen.Selected.append(lbConfigs->item(i)->text());
  chosen.Action = m_action->checkedId();
  chosen.Term = cbTerm->isChecked();
  chosen.WriteLog = cbWritelog->isChecked();
  // isHidden reflects only the explicit hide from Execute, whereas isVisible is also false once
  // exec has returned and the dialog is closed.
  chosen.LockScreen = !cbLockScreen->isHidden() && cbLockScreen->isChecked();
  return chosen;
}

bool TShortcutDialog::OkClick() {
  const TShortcutRefusal refusal =
      CheckShortcut(static_cast<int>(lbConfigs->selectedItems().size()), !edName->isHidden(), edName->text());
  if (refusal == srNone) return true;
  WindowMessages().ErrorMsg(ShortcutRefusalText(refusal, edName->text()));
  (refusal == srNoGroup ? static_cast<QWidget*>(lbConfigs) : edName)->setFocus();
  return false;
}

}  // namespace sl
