/*
 * Maps Windows code-page numbers to iconv encoding names and display names through one fixed
 * table, which each function searches linearly. The list offered for choosing keeps only the
 * entries the local iconv can open, adds 0 for automatic, and sorts by text. CodePageListed
 * applies the same test to a single number.
 */
#include "common/CodePageList.h"

#include "common/CodePages.h"
#include "common/Translation.h"

#include <algorithm>
#include <iconv.h>

namespace sl {
namespace {

struct TCodePageDef {
  unsigned number;
  const char* encoding;
  const char* name;
};

// Each row holds the code-page number, the name passed to iconv and the display name; lookups
// return the first matching row.
constexpr TCodePageDef kCodePages[] = {
    {437, "IBM437", "IBM United States (DOS)"},
    {850, "IBM850", "IBM Western European (DOS)"},
    {852, "IBM852", "IBM Central European (DOS)"},
    {866, "IBM866", "IBM Cyrillic (DOS)"},
    {874, "CP874", "Windows Thai"},
    {932, "CP932", "Windows Japanese (Shift-JIS)"},
    {936, "CP936", "Windows Simplified Chinese (GBK)"},
    {949, "CP949", "Windows Korean"},
    {950, "CP950", "Windows Traditional Chinese (Big5)"},
    {1200, "UTF-16LE", "Unicode UTF-16, little endian"},
    {1201, "UTF-16BE", "Unicode UTF-16, big endian"},
    {1250, "WINDOWS-1250", "Windows Central European"},
    {1251, "WINDOWS-1251", "Windows Cyrillic"},
    {1252, "WINDOWS-1252", "Windows Western European"},
    {1253, "WINDOWS-1253", "Windows Greek"},
    {1254, "WINDOWS-1254", "Windows Turkish"},
    {1255, "WINDOWS-1255", "Windows Hebrew"},
    {1256, "WINDOWS-1256", "Windows Arabic"},
    {1257, "WINDOWS-1257", "Windows Baltic"},
    {1258, "WINDOWS-1258", "Windows Vietnamese"},
    {10000, "MACINTOSH", "Mac Roman"},
    {20866, "KOI8-R", "Cyrillic KOI8-R"},
    {21866, "KOI8-U", "Cyrillic KOI8-U"},
    {28591, "ISO-8859-1", "ISO 8859-1 Western European"},
    {28592, "ISO-8859-2", "ISO 8859-2 Central European"},
    {28593, "ISO-8859-3", "ISO 8859-3 South European"},
    {28594, "ISO-8859-4", "ISO 8859-4 Baltic"},
    {28595, "ISO-8859-5", "ISO 8859-5 Cyrillic"},
    {28596, "ISO-8859-6", "ISO 8859-6 Arabic"},
    {28597, "ISO-8859-7", "ISO 8859-7 Greek"},
    {28598, "ISO-8859-8", "ISO 8859-8 Hebrew"},
    {28599, "ISO-8859-9", "ISO 8859-9 Turkish"},
    {28603, "ISO-8859-13", "ISO 8859-13 Estonian"},
    {28605, "ISO-8859-15", "ISO 8859-15 Latin 9"},
    {65001, "UTF-8", "Unicode UTF-8"},
};

bool IconvAccepts(const char* encoding) {
  // Only whether a converter to UTF-16LE can be opened matters, and it is closed at once.
  iconv_t cd = iconv_open("UTF-16LE", encoding);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  iconv_close(cd);
  return true;
}

}  // namespace

QByteArray CodePageEncoding(unsigned number) {
  for (const TCodePageDef& page : kCodePages)
    if (page.number == number) return page.encoding;
  return {};
}

unsigned CodePageOfEncoding(const QString& encoding) {
  // Normalized so that case and surrounding blanks don't matter: " windows-1251" matches 1251
  // through its iconv name, and "cp437" matches 437 through "CP" plus the number, although its
  // iconv name is IBM437.
  const QString name = encoding.trimmed().toUpper();
  for (const TCodePageDef& page : kCodePages) {
    const QString number = QString::number(page.number);
    if (name == QLatin1String(page.encoding) || name == u"CP" + number || name == u"WINDOWS-" + number)
      return page.number;
  }
  return 0;
}

unsigned AnsiCodePage() { return CodePageOfEncoding(AnsiCodePageName()); }

QList<TCodePageItem> CodePageList() {
  QList<TCodePageItem> list;
  for (const TCodePageDef& page : kCodePages)
    if (IconvAccepts(page.encoding))
      list.append({page.number, QStringLiteral("%1 - (%2)").arg(QLatin1String(page.name)).arg(page.number)});
  // The leading space puts " Automatic" ahead of every table name, all of which begin with a
  // letter, in the case-insensitive sort.
  list.append({0, u' ' + UnitsTr("Automatic")});
  std::sort(list.begin(), list.end(), [](const TCodePageItem& a, const TCodePageItem& b) {
    const int order = a.Text.compare(b.Text, Qt::CaseInsensitive);
    return order != 0 ? order < 0 : a.Number < b.Number;
  });
  return list;
}

bool CodePageListed(unsigned number) {
  // 0 is the automatic entry, which CodePageList always includes.
  if (number == 0) return true;
  const QByteArray encoding = CodePageEncoding(number);
  return !encoding.isEmpty() && IconvAccepts(encoding.constData());
}

}  // namespace sl
