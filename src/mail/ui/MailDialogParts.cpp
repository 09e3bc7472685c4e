/*
 * Helpers shared by the mail dialogs: filling the secure-mode combo, putting an "Edit list ..."
 * entry into a history combo's field menu, running the history list editor and reloading a history
 * combo. The caller supplies the translation domain or the widgets, and the functions keep no
 * state of their own.
 */
#include "mail/ui/MailDialogParts.h"

#include "common/Translation.h"
#include "common/ui/HistoryCombo.h"
#include "common/ui/ListDialogs.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>

namespace sl {

// U+25CF is the black circle. The result has one circle per UTF-16 unit of the password, so "abc"
// gives three.
QString PasswordCircles(const QString& password) { return QString(password.size(), QChar(0x25CF)); }

namespace {

// Both mail dialogs show these texts, each in its own domain; the second row only marks them
// for the other catalogue.
const char* const kSecureModes[][4] = {{SL_N("dialogs", "None"), SL_N("dialogs", "If available (explicit)"),
                                        SL_N("dialogs", "Require (explicit)"), SL_N("dialogs", "Always (implicit)")},
                                       {SL_N("mailcove", "None"), SL_N("mailcove", "If available (explicit)"),
                                        SL_N("mailcove", "Require (explicit)"), SL_N("mailcove", "Always (implicit)")}};
const char* const kEditList[] = {SL_N("dialogs", "Edit list ..."), SL_N("mailcove", "Edit list ...")};

}  // namespace

void FillSecureModes(QComboBox* combo, const char* domain) {
  combo->clear();
  // Items are added in table order, so combo index i is mode i of the row.
  for (const char* mode : kSecureModes[0]) combo->addItem(Translate(domain, mode));
}

void AddEditListMenu(THistoryCombo* combo, const char* domain, std::function<void()> editList) {
  QLineEdit* edit = combo->lineEdit();
  // A combo without a line edit has no field menu to extend, so nothing is installed.
  if (!edit) return;
  edit->setContextMenuPolicy(Qt::CustomContextMenu);
  // The combo is the connection's context, so the handler goes away with the combo. Edit, domain
  // and editList are captured by value for later requests.
  QObject::connect(edit, &QWidget::customContextMenuRequested, combo, [edit, domain, editList](const QPoint& at) {
    QMenu* menu = edit->createStandardContextMenu();
    QAction* first = menu->actions().value(0);
    QAction* list = new QAction(Translate(domain, kEditList[0]), menu);
    QObject::connect(list, &QAction::triggered, edit, editList);
    // Inserting before the first standard action puts the entry and a separator on top. With an
    // empty menu, first is null and both are appended.
    menu->insertAction(first, list);
    menu->insertSeparator(first);
    // A new menu is built for each request, so it must delete itself once it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(edit->mapToGlobal(at));
  });
}

bool EditHistoryList(QWidget* at, const QString& description, QStringList& list) {
  // When at is given, the editor belongs to its window and opens just below its lower left corner.
  // Without it, the editor has no parent and opens at kDefaultPos.
  TEditHistListDialog dialog(at ? at->window() : nullptr);
  int index = 0;
  // The editor works on a copy, so a cancelled edit leaves the caller's list untouched.
  QStringList edited = list;
  const QPoint position = at ? at->mapToGlobal(QPoint(0, at->height())) : kDefaultPos;
  if (!dialog.Execute(position, QString(), description, index, true, edited)) return false;
  list = edited;
  return true;
}

void ShowHistory(THistoryCombo* combo, const QStringList& history, const QString& text, int maximum) {
  combo->SetMaxItems(maximum);
  combo->AssignList(history);
  combo->SetText(text);
}

}  // namespace sl
