#pragma once
// A folder's files in a list; "One directory up" as far as the folder it started with.
#include <QDialog>

class QFileSystemModel;
class QLabel;
class QListView;
class QToolButton;

namespace sl {
class UserMessages;
}

namespace mailcove {

class TShowFilesDialog : public QDialog {
  Q_OBJECT
public:
  explicit TShowFilesDialog(QWidget* parent = nullptr);
  // Shows folder; a missing one is reported instead (messages null: the message dialog).
  // False when the folder is missing.
  bool Prepare(const QString& title, const QString& folder, sl::UserMessages* messages = nullptr);
  void Execute(const QString& title, const QString& folder);
  void ShowFolder(const QString& folder);
  void UpClick();
  QString Folder() const { return m_folder; }

  QLabel* laFolder;
  QListView* lvFiles;
  QToolButton* btUp;

private:
  QFileSystemModel* m_model;
  QString m_start, m_folder;
};

}  // namespace mailcove
