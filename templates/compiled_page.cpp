#include "templates/compiled_page.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>

namespace lark {

namespace {

bool IsBodyChar(char c) { return IsNameBodyChar(Pass::Entry, c) || IsNameBodyChar(Pass::Page, c); }

std::size_t LongestBody() {
  return std::max(LongestNameBody(Pass::Entry), LongestNameBody(Pass::Page));
}

// Whether text, which begins with "[", is the start of a name still open at its end:
// "[", "[%", "[%" body, or "[%" body "%", with a body of name characters.
bool OpensName(std::string_view text) {
  if (text.size() == 1) return true;
  if (text[1] != '%') return false;
  std::size_t i = 2;
  while (i < text.size() && IsBodyChar(text[i])) ++i;
  if (i - 2 > LongestBody()) return false;
  if (i == text.size()) return true;
  return text[i] == '%' && i + 1 == text.size();
}

// Whether the last "[" of the literal could still become part of a name when other text
// follows it. Only the last can: a name holds no "[" after its first character.
bool EndsOpen(std::string_view literal) {
  std::size_t at = literal.rfind('[');
  return at != std::string_view::npos && OpensName(literal.substr(at));
}

// The body of a name "[%" body "%]" starting at text[at], or nothing.
std::string_view NameAt(std::string_view text, std::size_t at) {
  if (at + 1 >= text.size() || text[at + 1] != '%') return {};
  std::size_t i = at + 2;
  while (i < text.size() && IsBodyChar(text[i])) ++i;
  if (i == at + 2 || i + 1 >= text.size() || text[i] != '%' || text[i + 1] != ']') return {};
  return text.substr(at + 2, i - at - 2);
}

void RoomFor(std::size_t have, std::size_t more) {
  if (more > kMaxPageBytes || have > kMaxPageBytes - more) throw PageTooLarge();
}

bool HoldsBracket(std::string_view s) { return s.find('[') != std::string_view::npos; }

// Stripping link classes never adds or removes a "[", so the parts tell for the value.
bool HoldsBracket(const ValueParts& v) {
  return HoldsBracket(v.prefix) || HoldsBracket(v.body) || HoldsBracket(v.suffix);
}

// The stripped form of a text, kept while the text stays as it is: the site's lists are
// the same on every page of a run, and stripping them anew for each page would cost a
// copy and a search of each list per page.
std::string_view StrippedOf(std::string_view body) {
  struct Kept {
    std::string source, stripped;
  };
  thread_local std::unordered_map<const char*, Kept> kept;
  if (kept.size() > 256) kept.clear();
  Kept& k = kept[body.data()];
  if (k.source != body) {
    k.source = std::string(body);
    k.stripped = StripLinkClasses(body);
  }
  return k.stripped;
}

// Appends the value, or throws PageTooLarge before the page would grow past the bound.
void AppendValue(std::string& out, const ValueParts& v) {
  const std::string_view body = v.strip ? StrippedOf(v.body) : v.body;
  RoomFor(out.size(), v.prefix.size() + body.size() + v.suffix.size());
  out.append(v.prefix);
  out.append(body);
  out.append(v.suffix);
}

// Slices are compiled once per thread and text: a run asks for the same few slices for
// every page. The key is where the slice's text lives; the stored copy is compared
// before use, so a slice that changed, or another in the same place, is compiled again.
const CompiledSlice& Compiled(const std::string& slice) {
  thread_local std::unordered_map<const char*, std::unique_ptr<CompiledSlice>> cache;
  auto it = cache.find(slice.data());
  if (it != cache.end() && it->second->text == slice) return *it->second;
  if (cache.size() > 256) cache.clear();
  auto compiled = std::make_unique<CompiledSlice>(CompileSlice(slice));
  const CompiledSlice& result = *compiled;
  cache[slice.data()] = std::move(compiled);
  return result;
}

}  // namespace

CompiledSlice CompileSlice(std::string_view text) {
  CompiledSlice c;
  c.text = std::string(text);
  std::size_t literalAt = 0;
  for (std::size_t at = text.find('['); at != std::string_view::npos;
       at = text.find('[', at + 1)) {
    std::string_view body = NameAt(text, at);
    if (body.empty()) continue;
    CompiledSlice::Piece piece;
    if (int step = NameStep(Pass::Entry, body); step != 0) {
      piece.pass = Pass::Entry;
      piece.step = step;
    } else if (int pageStep = NameStep(Pass::Page, body); pageStep != 0) {
      piece.pass = Pass::Page;
      piece.step = pageStep;
    } else {
      continue;
    }
    piece.literalAt = literalAt;
    piece.literalLen = at - literalAt;
    piece.nameLen = body.size() + 4;
    if (EndsOpen(text.substr(literalAt, at - literalAt))) c.inert = false;
    c.pieces.push_back(piece);
    literalAt = at + piece.nameLen;
    at = literalAt - 1;
  }
  CompiledSlice::Piece last;
  last.literalAt = literalAt;
  last.literalLen = text.size() - literalAt;
  if (EndsOpen(text.substr(literalAt))) c.inert = false;
  c.pieces.push_back(last);
  return c;
}

void CompiledPage::appendSlice(const TemplatePackage& package, int templateNo, int sliceNo,
                               const templateEntryVars& entry) {
  const std::string& slice = package.slice(templateNo, sliceNo);
  const CompiledSlice& c = Compiled(slice);
  if (c.inert && inert_) {
    const std::size_t start = text_.size(), names = pageNames_.size();
    bool ok = true;
    for (const CompiledSlice::Piece& p : c.pieces) {
      RoomFor(text_.size(), p.literalLen);
      text_.append(c.text, p.literalAt, p.literalLen);
      if (p.nameLen == 0) break;
      RoomFor(text_.size(), p.nameLen);
      if (p.pass == Pass::Page) {
        pageNames_.push_back({text_.size(), p.nameLen, p.step});
        text_.append(c.text, p.literalAt + p.literalLen, p.nameLen);
        continue;
      }
      const ValueParts value = EntryStepValue(p.step, entry);
      if (HoldsBracket(value)) {
        ok = false;
        break;
      }
      AppendValue(text_, value);
    }
    if (ok) return;
    text_.resize(start);
    pageNames_.resize(names);
  }
  inert_ = false;
  AppendSlice(text_, package, templateNo, sliceNo, entry);
}

void CompiledPage::appendRaw(std::string_view text) {
  if (text.find('[') != std::string_view::npos) inert_ = false;
  text_.append(text);
}

bool CompiledPage::appendMadeApart(const CompiledPage& part) {
  // The compiled form appends exactly the bytes the part holds, checking the size as it
  // goes; a page or part that fell back to the scanning passes is made here instead.
  if (!inert_ || !part.inert_) return false;
  RoomFor(text_.size(), part.text_.size());
  const std::size_t shift = text_.size();
  pageNames_.reserve(pageNames_.size() + part.pageNames_.size());
  for (const PageName& n : part.pageNames_) pageNames_.push_back({n.at + shift, n.len, n.step});
  text_.append(part.text_);
  return true;
}

void CompiledPage::clear() {
  text_.clear();
  pageNames_.clear();
  inert_ = true;
}

void CompiledPage::substitutePage(std::string& out, const templatePageVars& page,
                                  const templateGlobalVars& site) const {
  if (inert_) {
    out.clear();
    bool ok = true;
    std::size_t from = 0;
    for (const PageName& n : pageNames_) {
      const ValueParts value = PageStepValue(n.step, page, site);
      if (HoldsBracket(value)) {
        ok = false;
        break;
      }
      RoomFor(out.size(), n.at - from);
      out.append(text_, from, n.at - from);
      RoomFor(out.size(), n.len);
      AppendValue(out, value);
      from = n.at + n.len;
    }
    if (ok) {
      RoomFor(out.size(), text_.size() - from);
      out.append(text_, from, std::string::npos);
      return;
    }
  }
  out = SubstitutePageVariables(text_, page, site);
}

}  // namespace lark
