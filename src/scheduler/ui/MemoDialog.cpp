/*
 * Shows a prompt over a multi-line text field in a modal dialog, and converts an event query to
 * and from the form that field shows, with one element per line. Execute fills the title, prompt
 * and text, and writes the edited text back only when OK is pressed.
 */
#include "scheduler/ui/MemoDialog.h"

#include "common/Translation.h"
#include "common/ui/ListDialogs.h"
#include "common/ui/Placement.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace sl {

TMemoDialog::TMemoDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("MemoDialog"));
  auto* layout = new QVBoxLayout(this);
  laPrompt = new QLabel(this);
  layout->addWidget(laPrompt);
  meText = new QPlainTextEdit(this);
  meText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  meText->setLineWrapMode(QPlainTextEdit::NoWrap);
  meText->setMinimumSize(520, 220);
  // The buddy lets the label's mnemonic move focus into the text field.
  laPrompt->setBuddy(meText);
  layout->addWidget(meText, 1);
  layout->addWidget(OkCancelButtons(this));
  InstallHintKey(this);
}

bool TMemoDialog::Execute(QPoint position, const QString& title, const QString& prompt, QString& text) {
  setWindowTitle(title);
  laPrompt->setText(prompt);
  meText->setToolTip(prompt);
  meText->setPlainText(text);
  PlaceDialog(this, position, parentWidget());
  // On Cancel, text keeps the value the caller passed in.
  if (exec() != QDialog::Accepted) return false;
  text = meText->toPlainText();
  return true;
}

QString QueryForEditing(const QString& query) {
  // Each "><" gets a line break between its two characters, so "<a><b>" becomes "<a>" and "<b>" on
  // separate lines.
  return QString(query).replace(QStringLiteral("><"), QStringLiteral(">\n<"));
}

QString QueryFromEditing(const QString& text) {
  QString query = text;
  // Removes every carriage return and line feed, including any the user typed elsewhere, so "<a>",
  // a line break and "<b>" join back into "<a><b>".
  query.remove(u'\r');
  query.remove(u'\n');
  return query;
}

}  // namespace sl
