/*
 * A modal dialog for a desktop shortcut that runs tasks. It sets the shortcut's name, description,
 * tasks, status window, splash screen, parallel processing, running as administrator and the
 * action after the backup. Execute parses the option string into m_options, shows it, and on OK
 * returns the name, description, chosen automatic task number, options rebuilt from Chosen and the
 * run-as state. m_task and m_desc keep the caller's tasks and description so that choosing no
 * automatic task restores them. m_act holds the selected action's text for the error-action dialog
 * and its hint.
 */
#include "scheduler/ui/DesktopIconDlg.h"

#include "common/FileUtils.h"
#include "common/Translation.h"
#include "common/ui/ListDialogs.h"
#include "common/ui/Placement.h"
#include "scheduler/ui/ErrorActionDlg.h"
#include "scheduler/ui/SchedUi.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace sl {

namespace {

QLineEdit* LabelledEdit(QFormLayout* form, const QString& label, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setToolTip(label);  // F11 gives the label of a field without its own hint
  form->addRow(label, edit);
  return edit;
}

}  // namespace

TDesktopIconDialog::TDesktopIconDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("DesktopIconDialog"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  edShortcut = LabelledEdit(form, DialogsTr("Name of desktop shortcut:"), this);
  edDescription = LabelledEdit(form, DialogsTr("Description:"), this);
  auto* taskRow = new QHBoxLayout;
  edTasks = new QLineEdit(this);
  edTasks->setReadOnly(true);
  btAutoTask = new QToolButton(this);
  btAutoTask->setArrowType(Qt::DownArrow);
  btAutoTask->setToolTip(DialogsTr("Select automatic task"));
  taskRow->addWidget(edTasks, 1);
  taskRow->setSpacing(5);
  taskRow->addWidget(btAutoTask);
  form->addRow(DialogsTr("Tasks to be executed:"), taskRow);
  edShortcut->setMinimumWidth(340);
  layout->addLayout(form);

  auto* middle = new QHBoxLayout;
  rgStatus = new QGroupBox(DialogsTr("Status window"), this);
  auto* statusBox = new QVBoxLayout(rgStatus);
  // Button ids 0 to 4 follow the order of the texts. ShowOptions picks a button by Status and
  // Chosen reads it back by id, so Status must lie in 0 to 4.
  m_status = new QButtonGroup(this);
  const QStringList statuses = {DialogsTr("Not visible"), DialogsTr("Close automatically"),
                                DialogsTr("Always wait for prompt"), DialogsTr("Wait for prompt only on errors"),
                                DialogsTr("Show only on errors")};
  for (int i = 0; i < statuses.size(); ++i) {
    auto* button = new QRadioButton(statuses[i], rgStatus);
    m_status->addButton(button, i);
    statusBox->addWidget(button);
    rbStatus.append(button);
  }
  auto* left = new QVBoxLayout;
  left->addWidget(rgStatus);
  cbSplash = new QCheckBox(DialogsTr("No splash screen"), this);
  cbParallel = new QCheckBox(DialogsTr("Parallel processing of tasks"), this);
  cbRunAs = new QCheckBox(DialogsTr("Run as administrator"), this);
  for (QCheckBox* box : {cbSplash, cbParallel, cbRunAs}) left->addWidget(box);
  left->addStretch(1);
  middle->addLayout(left);

  gbAction = new QGroupBox(DialogsTr("Action after backup"), this);
  auto* actionBox = new QVBoxLayout(gbAction);
  m_action = new QButtonGroup(this);
  // As with the status buttons, the ids iaNone to iaHybrid are the Action values.
  for (int i = iaNone; i <= iaHybrid; ++i) {
    auto* button = new QRadioButton(IconActionText(i), gbAction);
    m_action->addButton(button, i);
    actionBox->addWidget(button);
    rbAction.append(button);
  }
  cbAction = new QCheckBox(DialogsTr("Action changeable by user"), gbAction);
  actionBox->addWidget(cbAction);
  bbErrorAction = new QPushButton(DialogsTr("Action handling on errors"), gbAction);
  actionBox->addWidget(bbErrorAction);
  middle->addWidget(gbAction);
  layout->addLayout(middle);

  auto* buttons = OkCancelButtons(this);
  btOk = buttons->button(QDialogButtonBox::Ok);
  layout->addWidget(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // idClicked fires only for user clicks, so ShowOptions calls ActionClick itself.
  connect(m_action, &QButtonGroup::idClicked, this, &TDesktopIconDialog::ActionClick);
  connect(cbParallel, &QCheckBox::clicked, this, &TDesktopIconDialog::ParallelClick);
  connect(bbErrorAction, &QPushButton::clicked, this, &TDesktopIconDialog::ErrorActionClick);
  connect(btAutoTask, &QToolButton::clicked, this, &TDesktopIconDialog::AutoTaskClick);
  InstallHintKey(this);
  InstallHelpKey(this, QStringLiteral("sl-dlink.html"));
}

// A negative runAsStat hides the run-as box and stays unchanged; otherwise OK sets it to 1 or 0.
// Cancel returns false and leaves every output as it was.
bool TDesktopIconDialog::Execute(const QString& caption, const QString& tasks, const QString& autoTasks,
                                 QString& shortcut, QString& description, QString& options, int& runAsStat,
                                 int& autoTask) {
  setWindowTitle(caption);
  edShortcut->setText(shortcut);
  edDescription->setText(description);
  m_task = tasks;
  m_desc = description;
  const TIconTaskField field = IconTaskField(tasks);
  edTasks->setText(field.Text);
  edTasks->setToolTip(field.Several ? field.Hint : DialogsTr("Tasks to be executed:"));
  cbParallel->setVisible(field.Several);
  // Automatic tasks are offered only for a single task and only when the caller passes some.
  btAutoTask->setVisible(!field.Several && !autoTasks.isEmpty());
  m_autoTasks = AutoTaskEntries(autoTasks);
  // -1 means no automatic task is chosen. It is what autoTask receives unless the menu picks one.
  m_autoTaskNr = -1;
  m_act.clear();
  cbRunAs->setVisible(runAsStat >= 0);
  cbRunAs->setChecked(false);
  m_options.Read(options);
  ShowOptions();
  PlaceDialog(this, kDefaultPos, parentWidget());
  if (exec() != QDialog::Accepted) return false;
  shortcut = edShortcut->text();
  description = edDescription->text();
  autoTask = m_autoTaskNr;
  options = Chosen().Build();
  // isHidden is used because after exec the dialog is closed and no child counts as visible, while
  // isHidden still reflects the setVisible made in Execute.
  if (!cbRunAs->isHidden()) runAsStat = cbRunAs->isChecked() ? 1 : 0;
  return true;
}

void TDesktopIconDialog::ShowOptions() {
  m_status->button(m_options.Status)->setChecked(true);
  cbSplash->setChecked(m_options.Splash);
  // Parallel processing is kept only while its box is offered, that is, for several tasks.
  cbParallel->setChecked(m_options.Parallel && !cbParallel->isHidden());
  cbAction->setChecked(m_options.ActionChangeable);
  cbAction->setVisible(!cbParallel->isChecked());
  m_action->button(m_options.Action)->setChecked(true);
  // setChecked emits no idClicked, so this call sets m_act and the error-action button for the
  // loaded action.
  ActionClick(m_options.Action);
}

// Starting from m_options carries ActErr, which ErrorActionClick may have changed, and any other
// parsed field without a control here.
TDesktopIconOptions TDesktopIconDialog::Chosen() const {
  TDesktopIconOptions chosen = m_options;
  chosen.Status = m_status->checkedId();
  chosen.Splash = cbSplash->isChecked();
  chosen.Parallel = cbParallel->isChecked();
  chosen.ActionChangeable = cbAction->isChecked();
  chosen.Action = m_action->checkedId();
  return chosen;
}

void TDesktopIconDialog::ActionClick(int action) {
  m_act = IconActionText(action);
  const bool none = action == iaNone;
  bbErrorAction->setEnabled(!none);
  // For example, with the action text "Shutdown" the hint becomes "Disable Shutdown on errors".
  bbErrorAction->setToolTip(none ? QString() : SafeFormat(DialogsTr("Disable %s on errors"), {m_act}));
}

void TDesktopIconDialog::ParallelClick(bool checked) { cbAction->setVisible(!checked); }

void TDesktopIconDialog::ErrorActionClick() {
  if (m_action->checkedId() == iaNone) return;
  TErrorActionDialog dialog(this);
  // The dialog works on a copy, so Cancel leaves ActErr unchanged. It opens below the button's
  // lower left corner.
  int mask = m_options.ActErr;
  if (dialog.Execute(bbErrorAction->mapToGlobal(QPoint(0, bbErrorAction->height())), m_act, mask))
    m_options.ActErr = mask;
}

void TDesktopIconDialog::AutoTaskClick() {
  QMenu menu(this);
  const int widest = [&] {
    int width = 0;
    for (const QString& entry : m_autoTasks) width = qMax(width, menu.fontMetrics().horizontalAdvance(entry));
    return width;
  }();
  for (const QString& entry : m_autoTasks) menu.addAction(entry);
  // The width is capped: a widest entry of 250 px gives 201, and one of 120 px gives 130.
  menu.setMinimumWidth(qMin(widest + 10, 201));
  // The list ends where the task field ends.
  const QPoint right = edTasks->mapToGlobal(QPoint(edTasks->width(), edTasks->height()));
  QAction* chosen = menu.exec(QPoint(right.x() - menu.sizeHint().width(), right.y()));
  // One action was added per entry, so the action's index is the entry's index. Closing the menu
  // without a choice gives a null action and -1.
  AutoTaskClosed(chosen ? static_cast<int>(menu.actions().indexOf(chosen)) : -1);
}

void TDesktopIconDialog::AutoTaskClosed(int index) {
  const TAutoTaskChoice choice = ChooseAutoTask(m_autoTasks, index, m_task, m_desc);
  m_autoTaskNr = choice.Number;
  // With no automatic task, the field again shows the caller's tasks from m_task. The description
  // is always taken from the choice.
  edTasks->setText(choice.Number < 0 ? IconTaskField(m_task).Text : choice.TaskText);
  edDescription->setText(choice.Description);
  // The "changeable" box appears only when the choice allows it and parallel processing is not
  // ticked.
  cbAction->setVisible(choice.ActionChangeableShown && !cbParallel->isChecked());
}

}  // namespace sl
