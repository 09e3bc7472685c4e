#pragma once
// Translated texts through gettext. The shared core modules use the domain "Units", the
// shared windows "dialogs", each program its own name.
#include <QString>

namespace sl {

QString Translate(const char* domain, const char* text);

// Binds a domain to the folder of compiled catalogues (idempotent).
void BindDomain(const char* domain);

// Activates the language (two-letter code) for every bound domain.
void ActivateLanguage(const QString& code);

// Folder holding <lang>/LC_MESSAGES/<domain>.mo.
QString LocaleFolder();

}  // namespace sl

// Marks a text for xgettext and translates it in the given domain.
#define SL_TR(domain, text) ::sl::Translate(domain, text)
#define UnitsTr(text) ::sl::Translate("Units", text)
#define DialogsTr(text) ::sl::Translate("dialogs", text)

// Marks a text for xgettext without translating it: for tables whose entries are translated
// later, through SL_TR(domain, entry), UnitsTr(entry) or DialogsTr(entry).
#define SL_N(domain, text) text
#define UnitsN(text) text
#define DialogsN(text) text
