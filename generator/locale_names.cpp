/*
 * Reads the month names and the separator between hours and minutes of a named locale once, in the
 * constructor, and keeps them as UTF-8. It works on a locale object of its own, so the locale of
 * the process stays untouched. An unknown name falls back to the C locale, and failing that to
 * built-in English month names.
 */
#include "generator/locale_names.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <cctype>
#include <cstring>
#include <strings.h>

namespace lark {

namespace {

// Locales in a legacy encoding hand out their names in that encoding; pages hold UTF-8.
std::string ToUtf8(const std::string& text, const char* codeset) {
  if (!codeset || !*codeset || strcasecmp(codeset, "UTF-8") == 0 ||
      strcasecmp(codeset, "UTF8") == 0)
    return text;
  iconv_t cd = iconv_open("UTF-8", codeset);
  if (cd == reinterpret_cast<iconv_t>(-1)) return text;
  // If this room did not suffice, iconv would fail and the text would be returned unconverted.
  std::string out(text.size() * 4 + 4, '\0');
  char* in = const_cast<char*>(text.data());
  std::size_t inLeft = text.size();
  char* o = out.data();
  std::size_t outLeft = out.size();
  std::size_t rc = iconv(cd, &in, &inLeft, &o, &outLeft);
  iconv_close(cd);
  if (rc == static_cast<std::size_t>(-1)) return text;
  out.resize(out.size() - outLeft);
  return out;
}

// The separator is whatever the locale's time format puts between hours and minutes.
std::string SeparatorFromTimeFormat(const char* format) {
  if (!format) return ":";
  for (const char* p = format; *p; ++p) {
    if (*p != '%') continue;
    ++p;
    while (*p == 'E' || *p == 'O' || *p == '-' || *p == '_' || *p == '0' || *p == '^') ++p;
    if (*p == 'T' || *p == 'R') return ":";
    // "%H:%M:%S" yields ":" and "%H.%M" yields "."; when nothing stands between the fields, a
    // colon is used.
    if (*p == 'H' || *p == 'I' || *p == 'k' || *p == 'l') {
      const char* q = p + 1;
      std::string sep;
      while (*q && *q != '%' && !std::isalnum(static_cast<unsigned char>(*q))) sep += *q++;
      return sep.empty() ? ":" : sep;
    }
    // After a lone percent sign at the end, the loop's increment would step past the terminator.
    if (!*p) break;
  }
  return ":";
}

}  // namespace

LocaleNames::LocaleNames(const std::string& localeName) {
  // LC_TIME supplies the names and the time format, LC_CTYPE the encoding they are in.
  locale_t loc = newlocale(LC_TIME_MASK | LC_CTYPE_MASK, localeName.c_str(), static_cast<locale_t>(0));
  if (!loc) loc = newlocale(LC_TIME_MASK | LC_CTYPE_MASK, "C", static_cast<locale_t>(0));
  if (!loc) {
    static const char* const kEnglish[] = {"January", "February", "March",     "April",
                                           "May",     "June",     "July",      "August",
                                           "September", "October", "November", "December"};
    for (int i = 0; i < 12; ++i) months_[i] = kEnglish[i];
    return;
  }
  const char* codeset = nl_langinfo_l(CODESET, loc);
  std::string cs = codeset ? codeset : "";
  for (int i = 0; i < 12; ++i)
    months_[i] = ToUtf8(nl_langinfo_l(static_cast<nl_item>(MON_1 + i), loc), cs.c_str());
  timeSeparator_ = ToUtf8(SeparatorFromTimeFormat(nl_langinfo_l(T_FMT, loc)), cs.c_str());
  freelocale(loc);
}

const std::string& LocaleNames::monthName(int month) const {
  // Static, because a reference to it is returned for months outside 1 to 12.
  static const std::string kNone;
  if (month < 1 || month > 12) return kNone;
  return months_[month - 1];
}

}  // namespace lark
