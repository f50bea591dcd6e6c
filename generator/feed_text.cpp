#include "generator/feed_text.h"

#include <cstdio>

#include "base/text.h"

namespace lark {

namespace {

// Windows-1252 for 0x80..0x9F; the five holes of that code page map to the C1 controls
// of the same value, as the system's own conversion does.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool ForbiddenControl(unsigned char c) { return c < 0x20 && c != '\t' && c != '\n' && c != '\r'; }

// Calls put(piece) for each character of the text made sound, and escape(c) first for
// each ASCII character, which returns true when it has written the character itself.
template <class Escape>
std::string Convert(std::string_view text, int* replaced, Escape escape) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  int count = 0;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = Utf8SequenceLength(text, i);
    if (n > 1) {
      const std::string_view piece = text.substr(i, n);
      // U+FFFE and U+FFFF are EF BF BE and EF BF BF.
      if (piece == "\xEF\xBF\xBE" || piece == "\xEF\xBF\xBF") {
        out += kReplacement;
        ++count;
      } else {
        out += piece;
      }
      i += n;
      continue;
    }
    const unsigned char c = static_cast<unsigned char>(text[i++]);
    if (c < 0x80) {
      if (ForbiddenControl(c)) {
        out += kReplacement;
        ++count;
      } else if (!escape(out, c)) {
        out += static_cast<char>(c);
      }
    } else if (c < 0xA0) {
      AppendUtf8(out, kCp1252High[c - 0x80]);
    } else {
      AppendUtf8(out, c);
    }
  }
  if (replaced) *replaced += count;
  return out;
}

}  // namespace

std::string FeedUtf8(std::string_view text, int* replaced) {
  return Convert(text, replaced, [](std::string&, unsigned char) { return false; });
}

std::string EscapeXml(std::string_view text, int* replaced) {
  return Convert(text, replaced, [](std::string& out, unsigned char c) {
    switch (c) {
      case '&': out += "&amp;"; return true;
      case '<': out += "&lt;"; return true;
      case '>': out += "&gt;"; return true;
      case '"': out += "&quot;"; return true;
      case '\'': out += "&apos;"; return true;
      default: return false;
    }
  });
}

std::string EscapeJson(std::string_view text, int* replaced) {
  return Convert(text, replaced, [](std::string& out, unsigned char c) {
    switch (c) {
      case '"': out += "\\\""; return true;
      case '\\': out += "\\\\"; return true;
      case '\n': out += "\\n"; return true;
      case '\r': out += "\\r"; return true;
      case '\t': out += "\\t"; return true;
      // Kept out of the file as it is, so that the feed can sit inside a <script> too.
      case '<': out += "\\u003c"; return true;
      default: return false;
    }
  });
}

std::string Rfc3339Date(const DateTime& t, int utcOffsetMinutes) {
  const char sign = utcOffsetMinutes < 0 ? '-' : '+';
  const int offset = utcOffsetMinutes < 0 ? -utcOffsetMinutes : utcOffsetMinutes;
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", t.year, t.month,
                t.day, t.hour, t.minute, t.second, sign, offset / 60, offset % 60);
  return buf;
}

std::string EncodeAddress(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  // Percent-encoding names UTF-8 bytes, so the address is made UTF-8 first.
  const std::string address = FeedUtf8(text);
  std::string out;
  out.reserve(address.size());
  for (const char ch : address) {
    const unsigned char c = static_cast<unsigned char>(ch);
    const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      std::string_view("-._~:/?#[]@!$&'()*+,;=%").find(ch) != std::string_view::npos;
    if (keep) {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    }
  }
  return out;
}

std::string SiteBase(const std::string& blogUrl) {
  std::string base = Trim(blogUrl);
  if (base.size() > 1 && base.back() != '/') base += '/';
  return base;
}

bool LooksLikeHttpAddress(const std::string& s) {
  const std::string head = AsciiLower(s.substr(0, 8));
  return head.starts_with("http://") || head.starts_with("https://");
}

}  // namespace lark
