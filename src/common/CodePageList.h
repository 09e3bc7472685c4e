#pragma once
// The code pages a text can be read in: Windows code-page numbers with our own names,
// decoded through iconv.
#include <QByteArray>
#include <QList>
#include <QString>

namespace sl {

struct TCodePageItem {
  unsigned Number = 0;  // 0: automatic
  QString Text;         // "Name - (number)"; " Automatic" for 0
};

// The iconv name of a code page of the table; empty for any other number.
QByteArray CodePageEncoding(unsigned number);
// The table's code page whose iconv name is encoding ("CP1251" and "WINDOWS-1251" alike),
// or 0.
unsigned CodePageOfEncoding(const QString& encoding);
// The number of the ANSI code page (AnsiCodePageName()), 0 when it is not in the table.
unsigned AnsiCodePage();

// " Automatic" with 0, then every code page of the table that iconv accepts, sorted by text.
QList<TCodePageItem> CodePageList();
bool CodePageListed(unsigned number);

}  // namespace sl
