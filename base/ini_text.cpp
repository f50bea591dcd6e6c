/*
 * Turns settings text into an ordered list of keys and values, and back. ParseIniText walks the
 * text line by line, remembers the current section and hands the part after '=' to ReadValue.
 * FormatIniText checks and splits keys with SplitKey, groups them by section and lets WriteValue
 * encode each value. ReadValue and WriteValue are counterparts: a change to quoting, escapes or
 * the '@' rule in one needs its match in the other.
 */
#include "base/ini_text.h"

#include <unordered_set>

namespace lark {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Three bytes are enough, because ReadValue passes at most four hex digits, so code stays within
// 0xFFFF. For example 0xE9 becomes the bytes C3 A9.
void AppendUtf8(std::string& out, unsigned code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | code >> 6);
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | code >> 12);
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// The value after '=': quotes and their escapes, or "@@", or the text as it is.
std::string ReadValue(std::string_view raw) {
  // Only the first '@' goes: "@@x" gives "@x", while "@x" with a single sign stays as it is.
  if (raw.starts_with("@@")) return std::string(raw.substr(1));
  if (!raw.starts_with('"')) return std::string(raw);
  std::string out;
  std::size_t i = 1;
  while (i < raw.size() && raw[i] != '"') {
    const char c = raw[i++];
    // A backslash that is the last character has nothing to escape and is kept as text.
    if (c != '\\' || i == raw.size()) {
      out += c;
      continue;
    }
    const char e = raw[i++];
    switch (e) {
      case 't': out += '\t'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 'x': {
        unsigned code = 0;
        int digits = 0;
        // Stops at the first character that is no hex digit, or after four: "\x41G" gives "AG".
        for (int d; digits < 4 && i < raw.size() && (d = HexDigit(raw[i])) >= 0; ++digits, ++i)
          code = code * 16 + static_cast<unsigned>(d);
        if (digits == 0) out += 'x';
        else AppendUtf8(out, code);
        break;
      }
      default: out += e; break;  // \\ and \" among them
    }
  }
  // Whatever follows the closing quote is kept as it stands.
  if (i < raw.size()) out.append(raw.substr(i + 1));
  return out;
}

std::string WriteValue(const std::string& value) {
  // Blanks at the ends would be trimmed on reading, and a leading quote would be taken for an
  // opening one. Quotes and backslashes further in need no quoting, as ReadValue leaves unquoted
  // text alone.
  bool quote = !value.empty() && (IsBlank(value.front()) || IsBlank(value.back()) ||
                                  value.front() == '"');
  for (char c : value) quote = quote || IsControl(c);
  if (!quote) return value.starts_with('@') ? "@" + value : value;
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out = "\"";
  for (char c : value) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default:
        if (IsControl(c)) {
          // Always four digits, since the reader takes up to four. Byte 0x01 followed by the text
          // "F" is written "\x0001F"; a shorter "\x01F" would read back as the one character 0x1F.
          out += "\\x00";
          out += kDigits[static_cast<unsigned char>(c) >> 4];
          out += kDigits[c & 0x0F];
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

bool HasAny(std::string_view text, std::string_view chars) {
  return text.find_first_of(chars) != std::string_view::npos;
}

// Needs a non-empty text because of front() and back(); SplitKey tests for emptiness first.
bool Untrimmed(std::string_view text) { return IsBlank(text.front()) || IsBlank(text.back()); }

// The section and the name of a key, and whether a file can hold them.
struct KeyParts {
  // Views into the key given to SplitKey, so they are valid only while that string lives.
  std::string_view section, name;
  bool inSection = false;
  bool writable = false;
};

KeyParts SplitKey(std::string_view key) {
  KeyParts k;
  // The last slash divides, so "A/B/c" is key "c" in section "A/B".
  const std::size_t slash = key.rfind('/');
  k.inSection = slash != std::string_view::npos;
  k.name = k.inSection ? key.substr(slash + 1) : key;
  k.section = k.inSection ? key.substr(0, slash) : std::string_view{};
  k.writable = !k.name.empty() && !HasAny(k.name, "=\r\n") && !Untrimmed(k.name) &&
               k.name.front() != ';' && k.name.front() != '#' && k.name.front() != '[' &&
               !k.name.starts_with(kByteOrderMark);
  if (k.inSection)
    k.writable = k.writable && !k.section.empty() && !HasAny(k.section, "]\r\n") &&
                 !Untrimmed(k.section);
  return k;
}

}  // namespace

IniValues ParseIniText(std::string_view text) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  IniValues values;
  std::unordered_set<std::string> seen;
  std::string section;
  while (!text.empty()) {
    const std::size_t end = text.find_first_of("\r\n");
    std::string_view line = Trim(text.substr(0, end));
    if (end == std::string_view::npos) {
      text = {};
    } else {
      const bool crlf = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
      text.remove_prefix(end + (crlf ? 2 : 1));
    }
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    if (line.front() == '[') {
      // With "[Ab]" the bracket is at 3, so two characters are taken. Without a closing bracket
      // the count becomes huge and the rest of the line is the section. "[]" leads back to keys
      // without a section.
      section = std::string(Trim(line.substr(1, line.find(']') - 1)));
      continue;
    }
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string_view name = Trim(line.substr(0, equals));
    if (name.empty()) continue;
    std::string key = section.empty() ? std::string(name) : section + "/" + std::string(name);
    if (!seen.insert(key).second) continue;
    values.emplace_back(std::move(key), ReadValue(Trim(line.substr(equals + 1))));
  }
  return values;
}

std::string FormatIniText(const IniValues& values) {
  // Keys outside any section first, then each section with its keys.
  std::vector<std::string_view> sections;
  // Runs parallel to sections: bySection[s] holds the entries of sections[s], as pointers into the
  // caller's list, which must not change meanwhile.
  std::vector<std::vector<const std::pair<std::string, std::string>*>> bySection;
  std::vector<const std::pair<std::string, std::string>*> bare;
  std::unordered_set<std::string_view> seen;
  for (const auto& value : values) {
    const KeyParts k = SplitKey(value.first);
    if (!k.writable || !seen.insert(value.first).second) continue;
    if (!k.inSection) {
      bare.push_back(&value);
      continue;
    }
    std::size_t s = 0;
    while (s < sections.size() && sections[s] != k.section) ++s;
    if (s == sections.size()) {
      sections.push_back(k.section);
      bySection.emplace_back();
    }
    bySection[s].push_back(&value);
  }
  std::string out;
  auto line = [&out](std::string_view name, const std::string& value) {
    out.append(name);
    out += '=';
    out += WriteValue(value);
    out += '\n';
  };
  // These must come before the first section line, or they would be read back as keys of that
  // section.
  for (const auto* v : bare) line(v->first, v->second);
  for (std::size_t s = 0; s < sections.size(); ++s) {
    if (!out.empty()) out += '\n';
    out += '[';
    out.append(sections[s]);
    out += "]\n";
    for (const auto* v : bySection[s]) line(SplitKey(v->first).name, v->second);
  }
  return out;
}

}  // namespace lark
