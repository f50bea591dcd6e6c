/*
 * Turns a page's values into head markup, and finds or completes the addresses that go into it.
 * HeadTags takes the page's address from CanonicalAddress and completes the picture's with
 * AbsoluteAddress; both stay unescaped until they are written through Attribute. The functions
 * keep no state between calls and work from their arguments alone.
 */
#include "generator/head_tags.h"

#include "base/text.h"
#include "generator/feed_text.h"

namespace lark {

namespace {

// The single quote passes through unchanged, so the result fits only a value in double quotes, as
// the tags below are written.
std::string Attribute(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      // A line break inside a tag's value is legal but reads as a space everywhere.
      case '\r': case '\n': case '\t': out += ' '; break;
      default: out += c;
    }
  }
  return out;
}

bool HasScheme(const std::string& address) {
  const std::size_t colon = address.find(':');
  if (colon == std::string::npos || colon == 0) return false;
  for (std::size_t i = 0; i < colon; ++i) {
    const char c = address[i];
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                    (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
    if (!ok) return false;
  }
  return true;
}

}  // namespace

std::string AbsoluteAddress(const std::string& base, const std::string& address) {
  if (HasScheme(address)) return address;
  if (address.starts_with("//")) {
    const std::size_t colon = base.find("://");
    return (colon == std::string::npos ? std::string("https:") : base.substr(0, colon + 1)) + address;
  }
  if (address.starts_with("/")) {
    const std::size_t host = base.find("://");
    if (host == std::string::npos) return address;
    const std::size_t path = base.find('/', host + 3);
    return base.substr(0, path) + address;
  }
  return base + address;
}

std::string FirstPicture(std::string_view html) {
  // Names are matched in the lowered copy, but the value is cut from html at the same offsets, so
  // that its case survives; both must stay equally long.
  const std::string lower = AsciiLower(std::string(html));
  for (std::size_t at = lower.find("<img"); at != std::string::npos; at = lower.find("<img", at + 4)) {
    const std::size_t end = lower.find('>', at);
    if (end == std::string::npos) return {};
    // src as an attribute of its own, not the tail of data-src or the like.
    for (std::size_t src = lower.find("src", at); src != std::string::npos && src < end;
         src = lower.find("src", src + 3)) {
      const char before = lower[src - 1];
      if (before != ' ' && before != '\t' && before != '\n' && before != '\r') continue;
      std::size_t i = src + 3;
      while (i < end && (lower[i] == ' ' || lower[i] == '\t')) ++i;
      if (i >= end || lower[i] != '=') continue;
      ++i;
      while (i < end && (lower[i] == ' ' || lower[i] == '\t')) ++i;
      if (i >= end) break;
      std::size_t from = i, to;
      if (lower[i] == '"' || lower[i] == '\'') {
        from = i + 1;
        to = lower.find(lower[i], from);
        if (to == std::string::npos || to > end) break;
      } else {
        // The '>' at end is among the stops, so an unquoted value is sure to find one.
        to = lower.find_first_of(" \t\r\n>", from);
      }
      std::string value = Trim(std::string(html.substr(from, to - from)));
      // An empty src ends this tag, and the search goes on to the next picture.
      if (!value.empty()) return value;
      break;
    }
  }
  return {};
}

std::string CanonicalAddress(const HeadTagsInput& in) {
  if (!LooksLikeHttpAddress(in.base)) return {};
  return EncodeAddress(in.base + in.address);
}

std::string HeadTags(const HeadTagsInput& in) {
  const std::string url = CanonicalAddress(in);
  std::string picture;
  if (!in.picture.empty()) {
    picture = AbsoluteAddress(in.base, in.picture);
    // A picture without an address of its own cannot be fetched by another site.
    if (!HasScheme(picture)) picture.clear();
  }
  std::string out;
  auto meta = [&](const char* attribute, const char* name, const std::string& value) {
    out += "<meta ";
    out += attribute;
    out += "=\"";
    out += name;
    out += "\" content=\"" + Attribute(value) + "\">\n";
  };
  if (!url.empty()) out += "<link rel=\"canonical\" href=\"" + Attribute(url) + "\">\n";
  meta("property", "og:type", in.article ? "article" : "website");
  meta("property", "og:title", in.title);
  if (!in.description.empty()) meta("property", "og:description", in.description);
  if (!url.empty()) meta("property", "og:url", url);
  if (!in.siteName.empty()) meta("property", "og:site_name", in.siteName);
  if (!picture.empty()) meta("property", "og:image", picture);
  // Chosen after picture may have been cleared above, so the large card is announced only along
  // with an image tag.
  meta("name", "twitter:card", picture.empty() ? "summary" : "summary_large_image");
  meta("name", "twitter:title", in.title);
  if (!in.description.empty()) meta("name", "twitter:description", in.description);
  if (!picture.empty()) meta("name", "twitter:image", picture);
  return out;
}

std::string FeedHeadLinks(const std::string& title, const std::string& atom,
                          const std::string& jsonFeed) {
  std::string out;
  // href is escaped but neither completed nor percent-encoded, so a relative address given by the
  // caller stays relative.
  auto link = [&](const char* type, const std::string& href) {
    if (href.empty()) return;
    out += "<link rel=\"alternate\" type=\"";
    out += type;
    out += "\" title=\"" + Attribute(title) + "\" href=\"" + Attribute(href) + "\">\n";
  };
  link("application/atom+xml", atom);
  link("application/feed+json", jsonFeed);
  return out;
}

}  // namespace lark
