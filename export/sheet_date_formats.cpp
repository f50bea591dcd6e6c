/*
 * Translates the locale's strftime patterns into spreadsheet number formats.
 * SystemSheetDateFormats fetches the date and time patterns, SheetDateFormatsFor converts both and
 * fills gaps with defaults, and SpreadsheetFormatOf walks a pattern character by character, with
 * Conversion supplying the text for each percent code.
 */
#include "export/sheet_date_formats.h"

#include <langinfo.h>
#include <locale.h>

namespace lark {

namespace {

std::string Conversion(char c, bool& twelveHour) {
  switch (c) {
    case 'd': return "dd";
    case 'e': return "d";
    case 'm': return "mm";
    case 'y': return "yy";
    case 'Y': return "yyyy";
    case 'C': return "yy";
    case 'b':
    case 'h': return "mmm";
    case 'B': return "mmmm";
    case 'a': return "ddd";
    case 'A': return "dddd";
    case 'H':
    case 'k': return "hh";
    case 'I':
    case 'l': twelveHour = true; return "hh";
    // The same text as for the month: a spreadsheet reads mm as minutes when it stands next to hh
    // or ss.
    case 'M': return "mm";
    case 'S': return "ss";
    case 'p':
    case 'P': twelveHour = true; return "AM/PM";
    case 'D': return "mm/dd/yy";
    case 'F': return "yyyy\\-mm\\-dd";
    case 'T': return "hh:mm:ss";
    case 'R': return "hh:mm";
    case 'r': twelveHour = true; return "hh:mm:ss AM/PM";
    case 'n': return " ";
    case 't': return " ";
    case '%': return "\\%";
    default: return {};  // a zone or week number: nothing a cell can show
  }
}

}  // namespace

// "%d.%m.%Y" gives "dd.mm.yyyy", while "%Y-%m" gives "yyyy\-mm" because the hyphen is escaped. A
// lone '%' at the end starts no code and comes out as "\%".
std::string SpreadsheetFormatOf(std::string_view p) {
  std::string out;
  bool twelveHour = false;
  for (std::size_t i = 0; i < p.size(); ++i) {
    const char c = p[i];
    if (c == '%' && i + 1 < p.size()) {
      std::size_t k = i + 1;
      // Flags and the E and O modifiers change nothing a cell shows.
      while (k < p.size() && (p[k] == 'E' || p[k] == 'O' || p[k] == '-' || p[k] == '_' || p[k] == '0' || p[k] == '^' || p[k] == '#'))
        ++k;
      if (k < p.size()) out += Conversion(p[k], twelveHour);
      // Leaves i on the code's letter; the loop's own step moves past it.
      i = k;
      continue;
    }
    if (c == ' ' || c == '/' || c == ':' || c == '.' || c == ',') {
      out += c;
    } else if (static_cast<unsigned char>(c) >= 0x80) {
      // A run of non-ASCII text (年, 月) goes in quotes.
      std::size_t k = i;
      while (k < p.size() && static_cast<unsigned char>(p[k]) >= 0x80) ++k;
      out += "\"" + std::string(p.substr(i, k - i)) + "\"";
      i = k - 1;
    } else {
      out += '\\';
      out += c;
    }
  }
  (void)twelveHour;
  return out;
}

SheetDateFormats SheetDateFormatsFor(std::string_view shortDate, std::string_view longTime) {
  SheetDateFormats f;
  f.date = SpreadsheetFormatOf(shortDate);
  // Empty after an empty pattern or one made only of codes that no cell can show.
  if (f.date.empty()) f.date = "yyyy\\-mm\\-dd";
  std::string time = SpreadsheetFormatOf(longTime);
  if (time.empty()) time = "hh:mm:ss";
  f.dateTime = f.date + " " + time;
  return f;
}

SheetDateFormats SystemSheetDateFormats() {
  // A locale object of its own: the program's global locale is left as it is.
  locale_t locale = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
  // newlocale gives null when the environment names a locale the system lacks. The C locale is the
  // second try, fixed patterns the last.
  if (!locale) locale = newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(0));
  if (!locale) return SheetDateFormatsFor("%m/%d/%y", "%H:%M:%S");
  // The pattern strings belong to the locale object, so they are converted into strings of our own
  // before it is freed.
  const SheetDateFormats f = SheetDateFormatsFor(nl_langinfo_l(D_FMT, locale), nl_langinfo_l(T_FMT, locale));
  freelocale(locale);
  return f;
}

}  // namespace lark
