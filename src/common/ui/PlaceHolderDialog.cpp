/*
 * Builds the "Insert placeholder" dialog: a stack of pages, each a group box of radio buttons
 * whose ids are item indices, with five range edits beside the time page's "Alternating" items.
 * Prepare maps the caller's group number to a page and checks that page's first usable item; some
 * items switch to another page when clicked. Chosen turns the checked id into a placeholder by
 * indexing the page's PlaceHolderTable, shifting the index on the external pages and putting a
 * counter's value in place of '?' on the time page. Execute runs Prepare, placement and exec in
 * that order.
 */
#include "common/ui/PlaceHolderDialog.h"

#include "common/PlaceHolders.h"
#include "common/Translation.h"
#include "common/ui/ListDialogs.h"
#include "common/ui/NumberEdit.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace sl {
namespace {

// Keeps the order of texts, so a text's list index is both its radio button id and the index
// Chosen looks up in the table.
QStringList Tr(std::initializer_list<const char*> texts) {
  QStringList list;
  for (const char* text : texts) list << DialogsTr(text);
  return list;
}

// Reused on the date page with "Other" appended and on the device page after "Device name", where
// every position moves up by one.
QStringList DateItems() {
  return Tr({DialogsN("Date (e.g. 2010-12-04)"), DialogsN("Year and week (e.g. 2009-53)"),
             DialogsN("Short day of the week (e.g. Mon,Tue)"), DialogsN("Long day of the week (e.g. Monday)"),
             DialogsN("Number of day of week (Monday = 1)"), DialogsN("Day of year (001 .. 365)"),
             DialogsN("Week of year (01 .. 53)"), DialogsN("Day of month (01 .. 31)"),
             DialogsN("Week of month (1 .. 6)"), DialogsN("Month of year (01 .. 12)"),
             DialogsN("Name of month (e.g. January)"), DialogsN("Year (e.g. 2010)")});
}

QStringList LogItems() {
  return Tr({DialogsN("Date (e.g. 2010-12-04)"), DialogsN("Time (000000 .. 235959)"),
             DialogsN("Year and week (e.g. 2009-53)"), DialogsN("Year and month (e.g. 2019-07)"),
             DialogsN("Year (e.g. 2010)"), DialogsN("User name"), DialogsN("Computer name"),
             DialogsN("Destination path"), DialogsN("Drive of destinatiom"), DialogsN("Volume name of destination")});
}

// The time page's counters: first item and upper bound of each.
constexpr int kFirstCounterItem = 3;
// Indexed by kind 0..4 (days, weeks, months, years, versions), matching time items 3..7; the
// months counter, for example, takes 2 to 12.
constexpr int kCounterMax[5] = {366, 53, 12, 99, 8};

}  // namespace

TPlaceHolderDialog::TPlaceHolderDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("PlaceHolderDialog"));
  setWindowTitle(DialogsTr("Insert placeholder"));
  auto* layout = new QVBoxLayout(this);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  m_caption = new QLabel(this);
  QFont bold = m_caption->font();
  bold.setBold(true);
  m_caption->setFont(bold);
  layout->addWidget(m_caption);
  m_pages = new QStackedWidget(this);
  layout->addWidget(m_pages);

  QStringList date = DateItems();
  // "Other", the last date item, switches to the time page through ItemClicked.
  date << DialogsTr("Other");
  BuildPage(pDate, DialogsTr("Date and time"), date);
  BuildPage(
      pTime, DialogsTr("Time"),
      Tr({DialogsN("Time (000000 .. 235959)"), DialogsN("Hour (00 .. 23)"), DialogsN("Minute (00 .. 59)"),
          DialogsN("Alternating days:"), DialogsN("Alternating weeks:"), DialogsN("Alternating months:"),
          DialogsN("Alternating years:"), DialogsN("Alternating versions:"), DialogsN("User name"),
          DialogsN("Computer name"), DialogsN("Volume name of source"), DialogsN("Backup mode"), DialogsN("Other")}));
  BuildPage(pPath, DialogsTr("File path:"),
            Tr({DialogsN("My Documents"), DialogsN("Application data"), DialogsN("User profile"), DialogsN("Desktop"),
                DialogsN("Favorites"), DialogsN("Program files"), DialogsN("Stowline path"), DialogsN("User name"),
                DialogsN("Computer name"), DialogsN("Other environment variables")}));
  BuildPage(
      pSystem, DialogsTr("System"),
      Tr({DialogsN("User application data"), DialogsN("User local application data"), DialogsN("All users profile"),
          DialogsN("Public files"), DialogsN("Program files"), DialogsN("Common program files"),
          DialogsN("Program files (x86)"), DialogsN("Common program files (x86)"), DialogsN("Program data")}));
  BuildPage(
      pMail, DialogsTr("Mail subject"),
      Tr({DialogsN("Task name"), DialogsN("User name"), DialogsN("Computer name"), DialogsN("Start time of action"),
          DialogsN("End time of action"), DialogsN("Duration of action"), DialogsN("Status of action")}));
  // Item 0, "Date and time", only opens the date page, so Chosen maps item i of both external
  // pages to table index i - 1; the after page appends two items at the end.
  const QStringList external =
      Tr({DialogsN("Date and time"), DialogsN("Filename of task"), DialogsN("Destination path"),
          DialogsN("Name of zip archive"), DialogsN("System directory"), DialogsN("Backup task path"),
          DialogsN("Stowline path"), DialogsN("User name"), DialogsN("Password")});
  BuildPage(pExtBefore, DialogsTr("External programs before backup"), external);
  BuildPage(pExtAfter, DialogsTr("External programs after backup"),
            external + Tr({DialogsN("Log file"), DialogsN("Backup status")}));
  BuildPage(pLogFile, DialogsTr("Log file"), LogItems());
  BuildPage(pOtherLogs, DialogsTr("Other logs"), LogItems().mid(0, 7));
  BuildPage(pDevices, DialogsTr("Portable devices"), QStringList{DialogsTr("Device name")} + DateItems());

  // Counters beside the "Alternating" items.
  auto* grid = static_cast<QGridLayout*>(m_page[pTime].box->layout());
  for (int kind = 0; kind < 5; ++kind) {
    auto* edit = new TRangeEdit(m_page[pTime].box);
    edit->SetRange(2, kCounterMax[kind]);
    // Every counter's minimum is 2; the weeks counter starts at 4, the others at 2.
    edit->SetValue(kind == 1 ? 4 : 2);
    edit->setMaximumWidth(60);
    edit->setToolTip(DialogsTr("Number of alternating items"));
    grid->addWidget(edit, kFirstCounterItem + kind, 1);
    m_counters[kind] = edit;
  }

  layout->addWidget(OkCancelButtons(this));
  InstallHintKey(this);
}

void TPlaceHolderDialog::BuildPage(TPage page, const QString& caption, const QStringList& items) {
  // The box gets no parent here; adding it to the stack reparents it. Pages must be built in TPage
  // order, because the stack index becomes the page number that ShowPage and CurrentPage use.
  auto* box = new QGroupBox(DialogsTr("Placeholder for"));
  auto* grid = new QGridLayout(box);
  auto* group = new QButtonGroup(box);
  for (int i = 0; i < items.size(); ++i) {
    auto* radio = new QRadioButton(items[i], box);
    group->addButton(radio, i);
    grid->addWidget(radio, i, 0);
  }
  grid->setColumnStretch(0, 1);
  // The page is captured by value, so each group reports clicks for its own page.
  connect(group, &QButtonGroup::idClicked, this, [this, page](int item) { ItemClicked(page, item); });
  m_page[page] = {caption, box, group};
  m_pages->addWidget(box);
}

void TPlaceHolderDialog::ShowPage(TPage page) {
  m_pages->setCurrentIndex(page);
  m_caption->setText(m_page[page].caption);
  // Only the page shown counts for the size.
  for (int i = 0; i < pCount; ++i)
    m_page[i].box->setSizePolicy(QSizePolicy::Preferred, i == page ? QSizePolicy::Preferred : QSizePolicy::Ignored);
  // With the fixed-size layout this resizes the dialog to the shown page; without the Ignored
  // policies above the stack would keep the size of its largest page.
  adjustSize();
}

void TPlaceHolderDialog::ItemClicked(TPage page, int item) {
  // last depends on the page's button count. Only four cases switch pages, each checking the
  // target's first item so Chosen has a value there; every other click changes nothing.
  const int last = static_cast<int>(m_page[page].items->buttons().size()) - 1;
  auto select = [this](TPage target, int index) {
    ShowPage(target);
    if (QAbstractButton* button = m_page[target].items->button(index)) button->setChecked(true);
  };
  if (page == pDate && item == last)
    select(pTime, 0);
  else if (page == pTime && item == last)
    select(pDate, 0);
  else if (page == pPath && item == last)
    select(pSystem, 0);
  else if ((page == pExtBefore || page == pExtAfter) && item == 0)
    select(pDate, 0);
}

// Checking a button in code emits no idClicked, so ItemClicked is called directly to get the same
// page switch as a real click; an index with no button is ignored.
void TPlaceHolderDialog::ChooseItem(int item) {
  const int page = CurrentPage();
  if (QAbstractButton* button = m_page[page].items->button(item)) {
    button->setChecked(true);
    ItemClicked(static_cast<TPage>(page), item);
  }
}

void TPlaceHolderDialog::Prepare(int group, const QString& actionName) {
  // Indexed by TPlaceHolderGroup 0..7, so pgExternalAfter (4) opens pExtAfter; any other number
  // falls back to the date page.
  static const TPage pageOfGroup[] = {pDate, pPath, pMail, pExtBefore, pExtAfter, pLogFile, pOtherLogs, pDevices};
  const TPage page = group >= 0 && group < 8 ? pageOfGroup[group] : pDate;
  // Only the mail page's box title carries the action name.
  m_page[pMail].box->setTitle(actionName.isEmpty() ? DialogsTr("Placeholder for")
                                                   : DialogsTr("Placeholder for") + u' ' + actionName);
  ShowPage(page);
  // The external pages start at item 1, since item 0 only switches to the date page.
  const int first = page == pExtBefore || page == pExtAfter ? 1 : 0;
  m_page[page].items->button(first)->setChecked(true);
}

int TPlaceHolderDialog::CurrentPage() const { return m_pages->currentIndex(); }
QString TPlaceHolderDialog::PageCaption() const { return m_page[CurrentPage()].caption; }

QString TPlaceHolderDialog::Chosen() const {
  const int page = CurrentPage();
  const int item = m_page[page].items->checkedId();
  // checkedId is -1 when no button on the page is checked, which yields an empty placeholder.
  if (item < 0) return QString();
  auto entry = [](TPlaceHolderTable table, int index) { return PlaceHolderTable(table).value(index); };
  switch (page) {
    case pDate: return entry(ptDate, item);
    case pTime: {
      QString text = entry(ptTime, item);
      // Item 4, "Alternating weeks", gives kind 1, so the '?' in its table entry becomes the weeks
      // counter's value, 4 by default; items outside 3..7 keep their text.
      const int kind = item - kFirstCounterItem;
      if (kind >= 0 && kind < 5) text.replace(u'?', QString::number(m_counters[kind]->Value()));
      return text;
    }
    case pPath: return entry(ptPath, item);
    case pSystem: return entry(ptSystem, item);
    case pMail: return entry(ptMail, item);
    case pExtBefore:
    // Item 0 stands for no table entry and yields an empty string.
    case pExtAfter: return item > 0 ? entry(ptExternal, item - 1) : QString();
    case pLogFile:
    case pOtherLogs: return entry(ptLogName, item);
    case pDevices: return entry(ptDevice, item);
    default: return QString();
  }
}

QString TPlaceHolderDialog::Execute(QPoint position, int group, const QString& actionName) {
  Prepare(group, actionName);
  // Any negative coordinate, kDefaultPos included, centres on the screen here, never on the main
  // window.
  PlaceDialog(this, position.x() < 0 || position.y() < 0 ? kScreenCentrePos : position, parentWidget());
  if (exec() != QDialog::Accepted) return QString();
  return Chosen();
}

}  // namespace sl
