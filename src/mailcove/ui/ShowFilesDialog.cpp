/*
 * A folder browser dialog. Prepare checks that the folder exists, fixes it as the start folder and
 * shows it; double-clicks on folders and the up button then move the view through ShowFolder. A
 * QFileSystemModel rooted at the start folder feeds the list, and m_start with m_folder decides
 * whether going up is allowed. Prepare must run before exec, as Execute does.
 */
#include "mailcove/ui/ShowFilesDialog.h"

#include "common/FileUtils.h"
#include "common/Translation.h"
#include "common/UserMessages.h"
#include "common/ui/GuiUserMessages.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace mailcove {

TShowFilesDialog::TShowFilesDialog(QWidget* parent) : QDialog(parent) {
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  laFolder = new QLabel(this);
  laFolder->setTextInteractionFlags(Qt::TextSelectableByMouse);
  btUp = new QToolButton(this);
  btUp->setIcon(style()->standardIcon(QStyle::SP_FileDialogToParent));
  btUp->setToolTip(DialogsTr("One directory up"));
  top->addWidget(laFolder, 1);
  top->addWidget(btUp);
  m_model = new QFileSystemModel(this);
  // Hidden entries are listed, but "." and ".." are not, so a double-click can only open a real
  // subfolder.
  m_model->setFilter(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
  lvFiles = new QListView(this);
  lvFiles->setModel(m_model);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  layout->addLayout(top);
  layout->addWidget(lvFiles, 1);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(btUp, &QToolButton::clicked, this, &TShowFilesDialog::UpClick);
  connect(lvFiles, &QListView::doubleClicked, this, [this](const QModelIndex& index) {
    if (m_model->isDir(index)) ShowFolder(m_model->filePath(index));
  });
  resize(520, 400);
}

bool TShowFilesDialog::Prepare(const QString& title, const QString& folder, sl::UserMessages* messages) {
  if (!QDir(folder).exists()) {
    const QString text = sl::SafeFormat(DialogsTr("Directory not found:\n%s!"), {folder});
    if (messages) {
      messages->ErrorMsg(text);
    } else {
      sl::GuiUserMessages(parentWidget()).ErrorMsg(text);
    }
    return false;
  }
  setWindowTitle(title.isEmpty() ? DialogsTr("Show files") : title);
  // cleanPath drops a trailing slash, so the prefix test in ShowFolder compares like with like:
  // "/home/a/" becomes "/home/a".
  m_start = QDir::cleanPath(folder);
  m_model->setRootPath(m_start);
  ShowFolder(m_start);
  return true;
}

void TShowFilesDialog::Execute(const QString& title, const QString& folder) {
  if (Prepare(title, folder)) exec();
}

void TShowFilesDialog::ShowFolder(const QString& folder) {
  m_folder = QDir::cleanPath(folder);
  lvFiles->setRootIndex(m_model->index(m_folder));
  laFolder->setText(m_folder);
  lvFiles->setToolTip(DialogsTr("Directory:") + u' ' + m_folder);
  // Up is enabled only strictly below the start. With start "/home/a", "/home/a/b" enables it,
  // while "/home/a" and "/home/ab" (same prefix, no slash) do not.
  btUp->setEnabled(m_folder.length() > m_start.length() && m_folder.startsWith(m_start + u'/'));
}

void TShowFilesDialog::UpClick() {
  // A direct call while the button is disabled does nothing, so the view never climbs above the
  // start folder.
  if (!btUp->isEnabled()) return;
  ShowFolder(QFileInfo(m_folder).absolutePath());
}

}  // namespace mailcove
