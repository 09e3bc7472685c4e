#pragma once
// "Select directory": a folder tree with quick roots, a history of chosen folders, folder
// creation and deletion, the free space of the volume and an optional file list. One
// instance per program is kept; history and geometry live in a section of its settings.
#include "common/ui/Placement.h"

#include <QDialog>
#include <QFileIconProvider>
#include <QString>
#include <functional>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QFileSystemModel;
class QLabel;
class QPushButton;
class QSplitter;
class QToolButton;
class QTreeView;

namespace sl {

class THistoryCombo;

class TShellDirDialog : public QDialog {
  Q_OBJECT
public:
  enum TRoot { rtDesktop = 0, rtDocuments, rtComputer, rtNetwork };
  static constexpr int kMaxHistory = 15;

  explicit TShellDirDialog(QWidget* parent = nullptr);
  ~TShellDirDialog() override;

  // Remembers where the history and geometry live; reads them when the file exists.
  void LoadFromIni(const QString& iniName, const QString& section);
  // Rewrites the section (history, geometry, "Fileview"); errors are ignored.
  void SaveToIni() const;

  // folder: in the start folder, out the chosen one with a trailing delimiter. true for OK.
  bool Execute(const QString& title, bool showHidden, QString& folder, const QString& defaultFolder = QString(),
               bool zipAsFiles = true, bool showFilesOffered = true);

  // The usual call: hidden folders shown, "Show files" offered, zip archives as files.
  bool Execute(const QString& title, QString& folder, const QString& defaultFolder = QString()) {
    return Execute(title, true, folder, defaultFolder, true, true);
  }

  QStringList History() const;
  TRoot Root() const;
  QString RootPath() const;
  // The folder selected in the tree (empty for none).
  QString SelectedFolder() const;
  QString DirectoryText() const;
  QString FreeSpaceText() const;
  bool OkEnabled() const;
  bool FilesShown() const;
  QPushButton* OkButton() const { return m_ok; }

  // Actions of the controls (public for keys, menus and tests).
  void NavigateTo(const QString& folder);
  void SetRoot(TRoot root);
  void GoToDefaultFolder();
  void OneFolderUp();
  void CreateFolderClick();
  bool CreateSubfolder(const QString& name);
  void DeleteFolderClick();
  void ShowFiles(bool show);
  void RefreshSelected();
  // OK: the directory text goes to the top of the history.
  void Confirm();

  // The free-space text of a folder: "available free of total", empty when unknown.
  static QString FreeSpaceOf(const QString& folder);

protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void SelectionChanged();
  void DirectoryEdited(const QString& text);
  void SelectInTree(const QString& folder);
  void UpdateFreeSpace(const QString& folder);
  void FitFileColumns();
  QString RootPathOf(TRoot root) const;

  class TIconProvider final : public QFileIconProvider {
  public:
    QIcon icon(const QFileInfo& info) const override;
    using QFileIconProvider::icon;
  };

  TIconProvider m_icons;
  QString m_iniName, m_section, m_defaultFolder;
  QFileSystemModel* m_dirModel;
  QFileSystemModel* m_fileModel;
  QButtonGroup* m_roots;
  QSplitter* m_splitter;
  QTreeView* m_tree;
  QTreeView* m_files;
  THistoryCombo* m_combo;
  QToolButton* m_default;
  QToolButton* m_up;
  QToolButton* m_new;
  QCheckBox* m_showFiles;
  QLabel* m_free;
  QPushButton* m_ok;
  int m_dirWidth = 320, m_fileWidth = 340;
  QString m_navigated;  // the folder the last navigation went to
  bool m_selecting = false;
  bool m_userInput = false;  // a key or mouse event on the tree is being handled
  bool m_keepInView = false;  // the chosen folder is kept in view while the tree fills
  bool m_active = false;
  bool m_centreOnScreen = true;
};

}  // namespace sl
