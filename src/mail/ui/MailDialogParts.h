#pragma once
// Pieces both mail dialogs are built from.
#include "mail/MailData.h"

#include <QString>
#include <QStringList>
#include <functional>

class QComboBox;
class QWidget;

namespace sl {

class THistoryCombo;

// One black circle per character: the password's length, never the password.
QString PasswordCircles(const QString& password);

// The secure modes in the order of TSecTransfer, in the dialog's domain.
void FillSecureModes(QComboBox* combo, const char* domain);

// The field's context menu gets "Edit list ..." before the usual entries.
void AddEditListMenu(THistoryCombo* combo, const char* domain, std::function<void()> editList);

// The history editor on list; true when it was changed.
bool EditHistoryList(QWidget* at, const QString& description, QStringList& list);

// A combo box offering history with text in its edit field.
void ShowHistory(THistoryCombo* combo, const QStringList& history, const QString& text, int maximum);

}  // namespace sl
