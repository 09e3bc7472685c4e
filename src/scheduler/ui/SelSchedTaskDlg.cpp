/*
 * Implements the scheduled-task chooser: a sortable list of the program's tasks above a details
 * panel for the selected one. FillList gets the rows matching m_filter from TaskListRows, sorts
 * them and restores the selection by task name. ShowRows then rebuilds the tree and ShowDetails
 * fills the panel. Run, stop, enable and delete each end in FillList, so the view follows the
 * folder. m_selected is a folder index, not a row number, and SelectedTask looks it up through the
 * scheduler on each call.
 */
#include "scheduler/ui/SelSchedTaskDlg.h"

#include "common/SystemErrors.h"
#include "common/Translation.h"
#include "common/ui/GuiUserMessages.h"
#include "common/ui/ListDialogs.h"
#include "common/ui/Placement.h"
#include "scheduler/WinTask.h"
#include "scheduler/ui/SchedUi.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace sl {

namespace {

// A green tick for success, a red cross for failure.
QIcon StateIcon(bool failed) {
  // Draws a 32-pixel icon on a transparent background: a filled circle, then a white cross or tick
  // with round caps.
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(failed ? QColor(207, 46, 46) : QColor(46, 160, 67));
  painter.drawEllipse(2, 2, 28, 28);
  painter.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  if (failed) {
    painter.drawLine(11, 11, 21, 21);
    painter.drawLine(21, 11, 11, 21);
  } else {
    painter.drawPolyline(QPolygon({QPoint(9, 16), QPoint(14, 21), QPoint(23, 11)}));
  }
  return QIcon(pixmap);
}

// Puts the caption in column 0 and an eliding value across columns 1 and 2; the caption is the
// value's hint while the value fits.
TElidedLabel* DetailRow(QGridLayout* grid, int row, const QString& caption, QWidget* parent) {
  auto* label = new QLabel(caption, parent);
  auto* field = new TElidedLabel(parent);
  field->SetCaption(caption);
  grid->addWidget(label, row, 0, Qt::AlignVCenter);
  grid->addWidget(field, row, 1, 1, 2);
  return field;
}

}  // namespace

TSelectSchedTaskDialog::TSelectSchedTaskDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("SelectSchedTaskDialog"));
  auto* layout = new QVBoxLayout(this);
  lvTasks = new QTreeWidget(this);
  lvTasks->setRootIsDecorated(false);
  lvTasks->setUniformRowHeights(true);
  lvTasks->setHeaderLabels(
      {DialogsTr("Name"), DialogsTr("Status"), DialogsTr("Last run time"), DialogsTr("Next run time")});
  // Sorting is done by SortRows through HeaderClick, not by the tree itself; the header only shows
  // the indicator.
  lvTasks->header()->setSectionsClickable(true);
  lvTasks->header()->setSortIndicatorShown(true);
  lvTasks->header()->setStretchLastSection(true);
  // The first three columns fit their contents, and the last column takes the remaining width.
  for (int column = 0; column < 3; ++column)
    lvTasks->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
  lvTasks->setMinimumHeight(120);
  layout->addWidget(lvTasks, 2);

  gbDetails = new QGroupBox(this);
  auto* grid = new QGridLayout(gbDetails);
  grid->addWidget(new QLabel(DialogsTr("Enabled:"), gbDetails), 0, 0);
  tsStatus = new TToggleSwitch(gbDetails);
  tsStatus->setToolTip(DialogsTr("Enabled:"));
  btRun = new QToolButton(gbDetails);
  btRun->setIconSize(QSize(20, 20));
  auto* switchRow = new QHBoxLayout;
  switchRow->addWidget(tsStatus);
  switchRow->addStretch(1);
  switchRow->addWidget(btRun);
  grid->addLayout(switchRow, 0, 1, 1, 2);
  laUser = DetailRow(grid, 1, DialogsTr("User account:"), gbDetails);
  laDescription = DetailRow(grid, 2, DialogsTr("Description:"), gbDetails);
  laCreator = DetailRow(grid, 3, DialogsTr("Creator:"), gbDetails);
  laCreated = DetailRow(grid, 4, DialogsTr("Created:"), gbDetails);
  laApplication = DetailRow(grid, 5, DialogsTr("Application:"), gbDetails);
  laParameters = DetailRow(grid, 6, DialogsTr("Command line parameters:"), gbDetails);
  laWorkDir = DetailRow(grid, 7, DialogsTr("Start in (optional):"), gbDetails);
  grid->addWidget(new QLabel(DialogsTr("Time schedule:"), gbDetails), 8, 0, Qt::AlignTop);
  lbTriggers = new QListWidget(gbDetails);
  lbTriggers->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  lbTriggers->setMaximumHeight(90);
  lbTriggers->setToolTip(DialogsTr("Time schedule:"));
  grid->addWidget(lbTriggers, 8, 1, 1, 2);
  grid->setColumnStretch(1, 1);
  layout->addWidget(gbDetails, 3);

  auto* buttons = new QHBoxLayout;
  btEdit = new QPushButton(DialogsTr("Edit task"), this);
  // As the default button, Enter chooses the task for editing.
  btEdit->setDefault(true);
  btDelete = new QPushButton(DialogsTr("Delete task"), this);
  btClose = new QPushButton(DialogsTr("Close"), this);
  buttons->addWidget(btEdit);
  buttons->addWidget(btDelete);
  buttons->addStretch(1);
  buttons->addWidget(btClose);
  layout->addLayout(buttons);
  setMinimumSize(680, 520);
  resize(780, 600);

  connect(lvTasks, &QTreeWidget::itemSelectionChanged, this, &TSelectSchedTaskDialog::SelectionChanged);
  // A double click goes through EditClick, so it gets the same no-selection check.
  connect(lvTasks, &QTreeWidget::itemDoubleClicked, this, [this] { EditClick(); });
  connect(lvTasks->header(), &QHeaderView::sectionClicked, this, &TSelectSchedTaskDialog::HeaderClick);
  connect(tsStatus, &TToggleSwitch::clicked, this, &TSelectSchedTaskDialog::StatusClick);
  connect(btRun, &QToolButton::clicked, this, &TSelectSchedTaskDialog::RunClick);
  connect(btEdit, &QPushButton::clicked, this, &TSelectSchedTaskDialog::EditClick);
  connect(btDelete, &QPushButton::clicked, this, &TSelectSchedTaskDialog::DeleteClick);
  connect(btClose, &QPushButton::clicked, this, &QDialog::reject);
  tmUpdate.setInterval(1000);
  connect(&tmUpdate, &QTimer::timeout, this, &TSelectSchedTaskDialog::UpdateTimer);
  InstallHintKey(this);
  InstallHelpKey(this, QStringLiteral("sl-sched.html#tasks"));
}

int TSelectSchedTaskDialog::Execute(const QString& title, TWinTaskScheduler& scheduler, int& trgIndex, int& taskIndex,
                                    const QString& filter) {
  m_scheduler = &scheduler;
  m_filter = filter;
  m_changed = false;
  m_selected = -1;
  setWindowTitle(DialogsTr("Select Scheduled Task") + QStringLiteral(" (") + title + u')');
  // With no matching rows, 7 is returned before the window is shown. FillList(true) also reloads
  // the folder first.
  if (FillList(true) == 0) return 7;
  PlaceDialog(this, kScreenCentrePos, parentWidget());
  tmUpdate.start();
  int result = exec() == QDialog::Accepted ? 1 : 2;
  tmUpdate.stop();
  // A deletion, or an empty selection at the end, turns both OK and Close into 6.
  if (m_selected < 0 || m_changed) result = 6;
  taskIndex = m_selected;
  if (result == 1) {
    const TWinRegisteredTask* task = SelectedTask();
    // A task with no schedules gives -1. Otherwise the current schedule row is returned, or 0 when
    // none is selected, because qMax raises -1 to 0.
    trgIndex = !task || task->Definition().TriggerCount() == 0 ? -1 : qMax(0, lbTriggers->currentRow());
  }
  return result;
}

TWinRegisteredTask* TSelectSchedTaskDialog::SelectedTask() const {
  return m_scheduler && m_scheduler->TaskFolder() ? m_scheduler->TaskFolder()->GetTask(m_selected) : nullptr;
}

int TSelectSchedTaskDialog::FillList(bool refresh) {
  // The selection is remembered by name, because folder indexes may change after a refresh.
  const QString selectedName = SelectedTask() ? SelectedTask()->TaskName() : QString();
  TWinTaskFolder* folder = m_scheduler->TaskFolder();
  // A missing folder forces a refresh even when refresh is false.
  if (refresh || !folder) {
    m_scheduler->Refresh();
    folder = m_scheduler->TaskFolder();
  }
  // m_lastStatus is passed here and later to StatesChanged in UpdateTimer, which compares the task
  // states with it.
  m_rows = TaskListRows(*folder, m_filter, m_lastStatus);
  SortRows(m_rows, m_sortColumn, m_ascending);
  m_selected = -1;
  for (const TTaskListRow& row : m_rows)
    if (row.Name == selectedName) m_selected = row.TaskIndex;
  // If the named task is gone, the first row is selected; with no rows m_selected stays -1.
  if (m_selected < 0 && !m_rows.isEmpty()) m_selected = m_rows.first().TaskIndex;
  ShowRows();
  ShowDetails();
  return static_cast<int>(m_rows.size());
}

void TSelectSchedTaskDialog::ShowRows() {
  // m_filling keeps the selection signals from clear and setCurrentItem from resetting m_selected
  // through SelectionChanged.
  m_filling = true;
  lvTasks->clear();
  for (const TTaskListRow& row : m_rows) {
    auto* item = new QTreeWidgetItem(lvTasks, {row.Name, row.StatusText, row.LastRunText, row.NextRunText});
    // Each item stores its folder index, so a selection maps back to its task whatever the sort
    // order.
    item->setData(0, Qt::UserRole, row.TaskIndex);
    const bool failed = IsFailedResult(row.LastResult);
    item->setIcon(1, StateIcon(failed));
    // Only failed rows get a hint with the text of the result.
    if (failed) item->setToolTip(1, ResultBalloonText(row.LastResult));
    if (row.TaskIndex == m_selected) lvTasks->setCurrentItem(item);
  }
  lvTasks->header()->setSortIndicator(m_sortColumn, m_ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
  m_filling = false;
}

void TSelectSchedTaskDialog::SelectionChanged() {
  if (m_filling) return;
  const QTreeWidgetItem* item = lvTasks->currentItem();
  m_selected = item ? item->data(0, Qt::UserRole).toInt() : -1;
  ShowDetails();
}

void TSelectSchedTaskDialog::ShowDetails() {
  TWinRegisteredTask* task = SelectedTask();
  gbDetails->setTitle(DialogsTr("Properties of task: ") + (task ? task->TaskName() : QString()));
  btEdit->setEnabled(task != nullptr);
  btDelete->setEnabled(task != nullptr);
  lbTriggers->clear();
  // Every field is cleared first, so no old values remain when there is no task or no matching
  // action.
  for (TElidedLabel* field : {laUser, laDescription, laCreator, laCreated, laApplication, laParameters, laWorkDir})
    field->SetFullText(QString());
  ShowRunButton(task);
  if (!task) return;
  const TWinTaskStatus status = task->Status();
  // Any state other than disabled shows as on, but only ready and disabled tasks can be toggled; a
  // running task shows a green switch that cannot be clicked.
  tsStatus->setChecked(status != tsDisabled);
  tsStatus->setEnabled(status == tsReady || status == tsDisabled);
  TWinTask& definition = task->Definition();
  laUser->SetFullText(definition.UserId());
  laDescription->SetFullText(definition.Description());
  laCreator->SetFullText(definition.Author());
  laCreated->SetFullText(definition.DateAsString());
  // The action shown is the one IndexOfApp finds for the filter; an index of -1 leaves the three
  // action fields empty.
  const int index = task->IndexOfApp(m_filter);
  if (const TWinTaskAction* action = index >= 0 ? definition.GetAction(index) : nullptr) {
    laApplication->SetFullText(action->ApplicationPath());
    laParameters->SetFullText(action->Arguments());
    laWorkDir->SetFullText(action->WorkingDirectory());
  }
  for (int i = 0; i < definition.TriggerCount(); ++i)
    lbTriggers->addItem(QString::number(i + 1) + QStringLiteral(": ") + definition.GetTrigger(i)->TriggerString());
}

void TSelectSchedTaskDialog::ShowRunButton(const TWinRegisteredTask* task) {
  const TWinTaskStatus status = task ? task->Status() : tsUnknown;
  tsStatus->setVisible(task != nullptr);
  // A disabled task cannot be run. The button shows stop while the task runs and play otherwise.
  btRun->setEnabled(task && status != tsDisabled);
  const bool running = status == tsRunning;
  btRun->setIcon(style()->standardIcon(running ? QStyle::SP_MediaStop : QStyle::SP_MediaPlay));
  btRun->setToolTip(running ? DialogsTr("Stop task") : DialogsTr("Run task"));
}

void TSelectSchedTaskDialog::RunClick() {
  TWinRegisteredTask* task = SelectedTask();
  if (!task) return;
  const TWinTaskStatus status = task->Status();
  try {
    // Only running or ready tasks are acted on, each after a confirmation; other states go
    // straight to the refill.
    if (status == tsRunning) {
      if (!WindowMessages().ConfirmMsg(DialogsTr("Stop selected task?"))) return;
      task->Stop();
    } else if (status == tsReady) {
      if (!WindowMessages().ConfirmMsg(DialogsTr("Run selected task?"))) return;
      task->Run();
    }
  } catch (const ETaskSchedulerError& error) {
    // A scheduler error is reported, and the list is still refilled afterwards.
    WindowMessages().ErrorMsg(error.Message());
  }
  // Refills without reloading the folder, so the list and details show the task's new state.
  FillList(false);
}

void TSelectSchedTaskDialog::StatusClick() {
  TWinRegisteredTask* task = SelectedTask();
  if (!task) return;
  try {
    // Uses the switch's new position; if this fails, the refill sets the switch back from the
    // task's actual status.
    task->SetEnabled(tsStatus->isChecked());
  } catch (const ETaskSchedulerError& error) {
    WindowMessages().ErrorMsg(error.Message());
  }
  FillList(false);
}

void TSelectSchedTaskDialog::DeleteClick() {
  TWinRegisteredTask* task = SelectedTask();
  if (!task || !WindowMessages().ConfirmMsg(DialogsTr("Delete selected task?"))) return;
  TWinTaskFolder& folder = *m_scheduler->TaskFolder();
  // Deletes by name. On failure the folder's error is shown and nothing else changes.
  if (!folder.DeleteTask(task->TaskName())) {
    WindowMessages().ErrorMsg(folder.ErrorMessage());
    return;
  }
  m_changed = true;
  m_selected = -1;
  // Reloads the folder. When the last matching task is gone, the dialog closes as rejected, and
  // Execute returns 6 because m_changed is set.
  if (FillList(true) == 0) done(QDialog::Rejected);
}

void TSelectSchedTaskDialog::EditClick() {
  // With nothing selected, answering yes keeps the dialog open for a choice; answering no still
  // accepts, and Execute then returns 6.
  if (m_selected < 0 && WindowMessages().ConfirmMsg(DialogsTr("No task selected - rectify?"))) return;
  accept();
}

void TSelectSchedTaskDialog::UpdateTimer() {
  // Does nothing while hidden or without a folder. The list is refilled only when states differ,
  // so the tree is not rebuilt every second.
  if (!isVisible() || !m_scheduler || !m_scheduler->TaskFolder()) return;
  if (StatesChanged(*m_scheduler->TaskFolder(), m_lastStatus)) FillList(false);
}

void TSelectSchedTaskDialog::HeaderClick(int column) {
  // Clicking the column already sorted reverses the order; a new column starts in the direction
  // StartsAscending gives it.
  if (column == m_sortColumn) {
    m_ascending = !m_ascending;
  } else {
    m_sortColumn = column;
    m_ascending = StartsAscending(column);
  }
  // Re-sorts the cached rows without reloading. The selection survives because m_selected is a
  // folder index.
  SortRows(m_rows, m_sortColumn, m_ascending);
  ShowRows();
}

}  // namespace sl
