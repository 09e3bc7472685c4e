#pragma once
// Devstow's main window: devices, the folder tree and file list of the selected device,
// the backup configuration, tasks and the progress log. The core controller holds the
// state; this window shows it and forwards the user's actions.
#include "devstow/DevstowCore.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QPointer>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QTimeEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace sl {
class THistoryCombo;
class TRangeEdit;
class TNumUpDown;
class TShellDirDialog;
}  // namespace sl

namespace devstow {

class TMainForm : public QMainWindow {
  Q_OBJECT
public:
  // messages: where questions and messages go (null: the message dialogs).
  TMainForm(const TDevstowPaths& paths, const QStringList& arguments, sl::TDeviceBackendPtr backend,
            sl::UserMessages* messages = nullptr, QWidget* parent = nullptr);
  ~TMainForm() override;

  TDevstowCore& Core() { return *m_core; }
  // The one-second step after showing; public so that tests need not wait for it.
  void TimerStep();
  // Exit status of an unattended run done in the window.
  int RunStatus() const { return m_runStatus; }

  // Controls, named as in the form.
  QListWidget* lbDevices;
  QGroupBox* gbDevice;
  QLabel *laManu, *laDesc, *laPower, *laType, *laFirmware;
  QTreeWidget* tvObjects;
  QTreeWidget* lvFiles;
  QLabel* imgWarning;
  QPlainTextEdit* meProgress;
  QToolButton* bbRefresh;
  QToolButton* bbCopy;
  sl::THistoryCombo* edDestDir;
  QRadioButton* rgOverwrite[3];
  QCheckBox* cbArchive;
  QCheckBox* cbComp;
  QCheckBox* cbZipComp;
  QLineEdit* NoCompList;
  QLineEdit* edFilterMask;
  QLabel* laRegular;
  QPushButton* bbFilter;
  QComboBox* cbTimeSlot;
  QLabel* laFrom;
  QLabel* laTo;
  QDateTimeEdit* dtFrom;
  QDateTimeEdit* dtTo;
  QTimeEdit* tiFrom;  // the from-picker as a time of day ("Today from")
  sl::TRangeEdit* edDays;
  sl::TNumUpDown* udDays;
  QLabel* laDays;
  QPushButton* bbStart;
  QPushButton* bbSaveTask;
  QPushButton* bbSaveNewTask;
  QPushButton* bbOpenTask;
  QPushButton* bbReset;
  QPushButton* bbShortcut;
  QPushButton* bbHelp;
  QPushButton* bbInfo;
  QPushButton* bbQuit;
  QProgressBar* pbFiles;
  QProgressBar* pbBytes;
  QPushButton* bbCancel;

  // Actions (public for tests and keys).
  void RefreshDevices();
  void DeviceClick(int row);
  void ShowFiles(QTreeWidgetItem* node);
  void FileColumnClick(int column);
  void CopyLogToClipboard();
  bool SaveTaskClick();
  bool SaveTaskAs(const QString& fileName);
  bool OpenTaskFile(const QString& fileName);
  void ResetClick();
  void FilterClick();
  void SelectDirClick();
  void InsertPlaceholderClick();
  void StartCopyClick();
  void CancelCopy();
  bool CopyRunning() const { return m_running; }
  // Shows the configuration held by the core in the controls.
  void ShowConfig();
  // Sort column and direction as kept in the list's tag: column in bits 0-3, bit 4 descending.
  int FileSortTag() const { return m_sortTag; }

protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void BuildWindow();
  void ConnectButtons();
  void FollowLog();
  void ReadSettings();
  void WriteSettings();
  QWidget* BuildDevicePanel();
  QWidget* BuildTreePanel();
  QWidget* BuildSettingsPanel();
  QGroupBox* BuildDestinationBox(QWidget* parent);
  QGroupBox* BuildOverwriteBox(QWidget* parent);
  QGroupBox* BuildOptionsBox(QWidget* parent);
  QGroupBox* BuildFilterBox(QWidget* parent);
  QGroupBox* BuildTimeSlotBox(QWidget* parent);
  QWidget* BuildLogPanel();
  void ConnectConfigControls();
  void ConnectTimeSlotControls();

  void ShowDeviceInfo();
  void ShowTree();
  void AddChildren(QTreeWidgetItem* node);
  void NodeExpanded(QTreeWidgetItem* node);
  QTreeWidgetItem* NodeOf(int objectIndex, bool create);
  void SelectionToTree();
  void TreeSelectionChanged();
  void SortFiles();

  void ShowFilter();
  void ShowTimeSlotControls();
  void ShowCompressControls();
  void ShowPeriodDates();
  void ConfigControlChanged();
  void UpdateTaskControls();
  void SetRunning(bool running);
  // Throttled unless always is set.
  void ShowProgress(qint64 bytes, bool always = false);

  sl::UserMessages& Messages() { return *m_messages; }

  std::unique_ptr<sl::UserMessages> m_ownMessages;
  sl::UserMessages* m_messages;
  std::unique_ptr<TDevstowCore> m_core;
  std::unique_ptr<sl::TShellDirDialog> m_dirDialog;
  TCopyRunTotals m_totals;  // what the running copy takes up
  int m_filesDone = 0;
  QElapsedTimer m_progressShown;
  qint64 m_bytesDone = 0;   // of the files finished or skipped
  bool m_loading = false;   // controls being filled from the configuration
  bool m_treeSync = false;  // tree selection being set from the core
  bool m_timerStarted = false;
  bool m_running = false;
  int m_sortTag = 0;
  QList<TFileEntry> m_entries;  // the files shown, in list order
  int m_destCaret = 0;
  int m_runStatus = 0;
  int m_windowTop = -1, m_windowLeft = -1;  // where the window was when it last closed
};

}  // namespace devstow
