#pragma once
// "Insert placeholder": one page per placeholder group, each a list of described entries.
#include "common/ui/Placement.h"

#include <QDialog>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QStackedWidget;

namespace sl {

class TRangeEdit;

enum TPlaceHolderGroup {
  pgDateTime = 0,
  pgPath = 1,
  pgMail = 2,
  pgExternalBefore = 3,
  pgExternalAfter = 4,
  pgLogFile = 5,
  pgOtherLogs = 6,
  pgDevices = 7,
};

class TPlaceHolderDialog : public QDialog {
  Q_OBJECT
public:
  explicit TPlaceHolderDialog(QWidget* parent = nullptr);

  // The chosen placeholder, empty after Cancel. A negative position centres on the screen.
  QString Execute(QPoint position, int group, const QString& actionName = QString());

  // Set up for a group without showing (Execute does this first).
  void Prepare(int group, const QString& actionName = QString());
  // The page shown, its caption, and the placeholder the current choice stands for.
  int CurrentPage() const;
  QString PageCaption() const;
  QString Chosen() const;
  // Picks an item of the shown page (a switching item changes the page).
  void ChooseItem(int item);
  // The number edit of an "Alternating" item of the time page (0 days ... 4 versions).
  TRangeEdit* CounterEdit(int kind) const { return m_counters[kind]; }

private:
  enum TPage { pDate, pTime, pPath, pSystem, pMail, pExtBefore, pExtAfter, pLogFile, pOtherLogs, pDevices, pCount };
  struct Page {
    QString caption;
    QGroupBox* box = nullptr;
    QButtonGroup* items = nullptr;
  };
  void BuildPage(TPage page, const QString& caption, const QStringList& items);
  void ShowPage(TPage page);
  void ItemClicked(TPage page, int item);

  QLabel* m_caption;
  QStackedWidget* m_pages;
  Page m_page[pCount];
  TRangeEdit* m_counters[5] = {};
};

}  // namespace sl
