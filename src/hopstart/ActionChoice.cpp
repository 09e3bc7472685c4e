/*
 * Passes the question and its buttons to the messages and always answers -1 (Cancel); the check
 * box text and state are left untouched.
 */
#include "hopstart/ActionChoice.h"

#include "common/UserMessages.h"

namespace hopstart {

int THeadlessActionChoice::Choose(const QString& caption, const QString& text, const QStringList& buttons,
                                  const QString&, bool&) {
  m_messages.Choice(caption, text, buttons, -1);
  return -1;
}

}  // namespace hopstart
