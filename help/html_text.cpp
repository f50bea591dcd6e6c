/*
 * Turns HTML into wrapped plain text in one pass over the bytes. HtmlToText splits the input into
 * tags, entities and characters and drives a TextWriter, which gathers one block at a time and
 * lays it out when the next block starts or the current one ends. HtmlTitle shares the entity
 * decoder but looks for the title by itself, since HtmlToText skips that element.
 */
#include "help/html_text.h"

#include <cctype>
#include <cstdint>
#include <vector>

#include "base/text.h"

namespace lark::help {

namespace {

// Writes one to four bytes and checks nothing: DecodeEntity rejects surrogates and values over
// 0x10FFFF before it calls this. For example, 0x2014 gives the bytes E2 80 94.
void AppendUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Decodes the entity that starts at html[i] ("&"); returns how many bytes it took, or
// 0 when the text there is no entity the help uses (the "&" then stands for itself).
std::size_t DecodeEntity(std::string_view html, std::size_t i, std::string& out) {
  std::size_t semi = html.find(';', i);
  // The ";" must come within 10 bytes of the "&", so an "&" in running text is not paired with a
  // semicolon far behind it.
  if (semi == std::string_view::npos || semi - i > 10) return 0;
  std::string_view name = html.substr(i + 1, semi - i - 1);
  struct Named {
    std::string_view name, text;
  };
  static constexpr Named kNamed[] = {
      {"amp", "&"},   {"lt", "<"},        {"gt", ">"},        {"quot", "\""},
      {"apos", "'"},  {"nbsp", " "},      {"mdash", "\u2014"}, {"ndash", "\u2013"},
      {"hellip", "\u2026"}, {"rarr", "\u2192"}, {"larr", "\u2190"}, {"copy", "\u00a9"},
  };
  for (const Named& n : kNamed)
    if (name == n.name) {
      out += n.text;
      return semi - i + 1;
    }
  if (name.size() >= 2 && name[0] == '#') {
    bool hex = name[1] == 'x' || name[1] == 'X';
    std::string_view digits = name.substr(hex ? 2 : 1);
    if (digits.empty()) return 0;
    std::uint32_t cp = 0;
    for (char c : digits) {
      int d;
      if (c >= '0' && c <= '9') d = c - '0';
      else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
      else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
      else return 0;
      // The limit is tested after each digit, so cp is at most 0x10FFFF before the next one, and
      // 16 times that plus 15 still fits in 32 bits.
      cp = cp * (hex ? 16 : 10) + static_cast<std::uint32_t>(d);
      if (cp > 0x10FFFF) return 0;
    }
    if (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    AppendUtf8(out, cp);
    return semi - i + 1;
  }
  return 0;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

enum class Kind { Para, Heading1, Heading2, Item, Row, Line };

// Collects the running text of one block and lays finished blocks out.
class TextWriter {
 public:
  explicit TextWriter(std::size_t width) : width_(width < 20 ? 20 : width) {}

  void text(char c) {
    if (IsSpace(c)) {
      // Leading space is dropped and a run becomes one space, even when tags stand inside the run,
      // because para_ lasts from one call to the next.
      if (!para_.empty() && para_.back() != ' ') para_ += ' ';
    } else {
      para_ += c;
    }
  }
  void literal(std::string_view s) { para_ += s; }
  bool empty() const { return TrimView(para_).empty(); }

  // Starts a block of the given kind; what was collected so far ends as its own block.
  void start(Kind kind, std::string first = {}, std::string rest = {}) {
    // The flush must come before the fields change: it lays out the pending text with the old kind
    // and prefixes.
    flush();
    kind_ = kind;
    first_ = std::move(first);
    rest_ = std::move(rest);
  }
  // A line break inside a block: the text so far ends, the next line follows directly.
  void lineBreak() {
    Kind k = kind_;
    std::string rest = rest_;
    flush();
    // Set after the flush, so that it joins the next block to this one and not this one to the
    // block before. The next line starts with the hanging prefix, so text after a break in a list
    // item gets no second mark.
    tight_ = true;
    kind_ = k;
    first_ = rest_ = rest;
  }
  void end() {
    flush();
    kind_ = Kind::Para;
    first_.clear();
    rest_.clear();
  }

  std::string finish() {
    flush();
    return out_;
  }

 private:
  // Lays out the collected text and appends it to out_. An empty block returns before the
  // separator, tight_ and lastKind_ are touched, so the empty flushes between "</li>" and "<li>"
  // do not part two items.
  void flush() {
    std::string body = Trim(para_);
    para_.clear();
    if (body.empty()) return;
    bool together = tight_ || ((kind_ == Kind::Item || kind_ == Kind::Row) && kind_ == lastKind_);
    if (!out_.empty()) out_ += together ? "\n" : "\n\n";
    tight_ = false;
    wrap(body);
    // The underline is as long as the whole heading, even when the heading was wrapped over
    // several lines.
    if (kind_ == Kind::Heading1 || kind_ == Kind::Heading2)
      out_ += "\n" + std::string(CharCount(body), kind_ == Kind::Heading1 ? '=' : '-');
    lastKind_ = kind_;
    first_ = rest_;
  }

  // Fills each line with as many words as fit, the prefix included. With width_ 20 and a prefix of
  // 4, words of 8 and 7 characters share a line (4 + 8 + 1 + 7 = 20); one character more starts a
  // new line. A word too long for a line stays whole, since a line is broken only once it holds a
  // word.
  void wrap(const std::string& body) {
    std::string line = first_;
    std::size_t lineChars = CharCount(first_);
    std::size_t pos = 0;
    bool lineHasWord = false;
    while (pos < body.size()) {
      std::size_t spaceAt = body.find(' ', pos);
      if (spaceAt == std::string::npos) spaceAt = body.size();
      std::string word = body.substr(pos, spaceAt - pos);
      pos = spaceAt + 1;
      std::size_t wordChars = CharCount(word);
      if (lineHasWord && lineChars + 1 + wordChars > width_) {
        out_ += line + "\n";
        line = rest_;
        lineChars = CharCount(rest_);
        lineHasWord = false;
      }
      if (lineHasWord) {
        line += ' ';
        ++lineChars;
      }
      line += word;
      lineChars += wordChars;
      lineHasWord = true;
    }
    out_ += line;
  }

  std::size_t width_;
  std::string out_, para_, first_, rest_;
  Kind kind_ = Kind::Para;
  Kind lastKind_ = Kind::Para;
  bool tight_ = false;
};

struct Tag {
  std::string name;  // lower case, without "/"
  bool closing = false;
};

// Reads the leading letters and digits and stops there, so attributes are ignored: "/LI" gives a
// closing "li" and "br/" gives "br". Text such as "!DOCTYPE" gives an empty name, which the caller
// drops.
Tag ReadTag(std::string_view inner) {
  Tag tag;
  std::size_t i = 0;
  if (i < inner.size() && inner[i] == '/') {
    tag.closing = true;
    ++i;
  }
  while (i < inner.size() && (std::isalnum(static_cast<unsigned char>(inner[i])) != 0)) {
    char c = inner[i++];
    tag.name += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return tag;
}

bool Skipped(const std::string& name) {
  return name == "head" || name == "style" || name == "script" || name == "title";
}

}  // namespace

std::string HtmlToText(std::string_view html, std::size_t width) {
  TextWriter w(width);
  struct List {
    bool numbered;
    int next;
  };
  // The innermost open list is last. Each keeps its own next number, so a nested list does not
  // disturb the count of the outer one.
  std::vector<List> lists;
  int cellsInRow = 0;
  int skipDepth = 0;

  std::size_t i = 0;
  while (i < html.size()) {
    char c = html[i];
    if (c == '<') {
      if (html.substr(i, 4) == "<!--") {
        std::size_t end = html.find("-->", i + 4);
        // A comment that is never closed takes the rest of the input with it.
        i = end == std::string_view::npos ? html.size() : end + 3;
        continue;
      }
      std::size_t close = html.find('>', i + 1);
      if (close == std::string_view::npos) {
        if (skipDepth == 0) w.text(c);
        ++i;
        continue;
      }
      Tag tag = ReadTag(html.substr(i + 1, close - i - 1));
      i = close + 1;
      if (Skipped(tag.name)) {
        // Counts nesting: a title inside a head takes the depth to 2 and back to 1, so the head
        // stays skipped until its own end tag. A stray end tag leaves the depth at 0.
        skipDepth += tag.closing ? (skipDepth > 0 ? -1 : 0) : 1;
        continue;
      }
      if (skipDepth > 0 || tag.name.empty()) continue;

      const std::string& n = tag.name;
      if (n == "br") {
        w.lineBreak();
      } else if (n == "p" || n == "div" || n == "blockquote" || n == "hr" || n == "dt" || n == "dd") {
        tag.closing ? w.end() : w.start(Kind::Para, std::string(lists.size() * 2, ' '),
                                         std::string(lists.size() * 2, ' '));
      } else if (n == "h1") {
        tag.closing ? w.end() : w.start(Kind::Heading1);
      } else if (n.size() == 2 && n[0] == 'h' && n[1] >= '2' && n[1] <= '6') {
        tag.closing ? w.end() : w.start(Kind::Heading2);
      } else if (n == "ul" || n == "ol") {
        // Lays out the text of the outer item first, while its own mark and indent are still set.
        w.end();
        if (tag.closing) {
          if (!lists.empty()) lists.pop_back();
        } else {
          lists.push_back({n == "ol", 1});
        }
      } else if (n == "li") {
        if (tag.closing) {
          w.end();
        } else {
          // An item outside a list is treated as depth 1. The third item of a numbered list gets "
          // 3. ", after 4 more spaces when nested once. The hanging indent follows the mark's real
          // width, so "100. " hangs by 5.
          std::size_t depth = lists.empty() ? 1 : lists.size();
          std::string indent((depth - 1) * 4, ' ');
          std::string mark = "  - ";
          if (!lists.empty() && lists.back().numbered) {
            mark = std::to_string(lists.back().next++) + ". ";
            while (mark.size() < 4) mark.insert(0, " ");
          }
          w.start(Kind::Item, indent + mark, indent + std::string(mark.size(), ' '));
        }
      } else if (n == "table" || n == "thead" || n == "tbody") {
        w.end();
      } else if (n == "tr") {
        if (tag.closing) {
          w.end();
        } else {
          w.start(Kind::Row, "  ", "    ");
          cellsInRow = 0;
        }
      } else if ((n == "td" || n == "th") && !tag.closing) {
        // The separator goes in front of a cell when the row already has one, so no row starts or
        // ends with it.
        if (cellsInRow++ > 0) w.literal(" | ");
      }
      // Inline marks (b, i, em, strong, code, a, span, ...) only shape the look.
      continue;
    }
    if (skipDepth > 0) {
      ++i;
      continue;
    }
    if (c == '&') {
      std::string decoded;
      if (std::size_t used = DecodeEntity(html, i, decoded)) {
        // A decoded space becomes U+00A0 here, because wrap() breaks lines at ordinary spaces and
        // text() would merge it with its neighbours.
        w.literal(decoded == " " ? std::string_view("\u00a0") : std::string_view(decoded));
        i += used;
        continue;
      }
    }
    w.text(c);
    ++i;
  }
  std::string out = w.finish();
  // A no-break space keeps words together while wrapping; on the page it is a space.
  std::string plain;
  plain.reserve(out.size());
  for (std::size_t k = 0; k < out.size(); ++k) {
    // U+00A0 takes two bytes in UTF-8, so two are compared and the second is stepped over.
    if (out.compare(k, 2, "\u00a0") == 0) {
      plain += ' ';
      ++k;
    } else {
      plain += out[k];
    }
  }
  if (!plain.empty()) plain += '\n';
  return plain;
}

// Searches a lower-cased copy, so "<TITLE>" matches too, but takes the text from html at the same
// positions to keep its case. This needs AsciiLower to leave every byte in its place.
std::string HtmlTitle(std::string_view html) {
  auto lower = [](std::string_view s) { return AsciiLower(std::string(s)); };
  std::string low = lower(html);
  std::size_t open = low.find("<title");
  if (open == std::string::npos) return {};
  std::size_t start = low.find('>', open);
  std::size_t end = low.find("</title", open);
  // In "<title</title>" the first ">" lies behind the start of the end tag; the last test turns
  // that away before the loop.
  if (start == std::string::npos || end == std::string::npos || end < start) return {};
  std::string text;
  for (std::size_t i = start + 1; i < end;) {
    std::string decoded;
    if (html[i] == '&') {
      if (std::size_t used = DecodeEntity(html, i, decoded)) {
        text += decoded;
        i += used;
        continue;
      }
    }
    text += IsSpace(html[i]) ? ' ' : html[i];
    ++i;
  }
  return Trim(text);
}

}  // namespace lark::help
