// The tags in a page's head that search engines and the sites a page is shared on read:
// the page's canonical address, and Open Graph and Twitter card tags with its title,
// description, address and the first picture of its entry. Given to templates as
// variables (templates/template_vars.h), so that any package can put them in its head.
#pragma once
#include <string>
#include <string_view>

namespace lark {

struct HeadTagsInput {
  std::string base;         // the blog's address with its "/"; without one, no address tags
  std::string address;      // the page's, relative to the site
  std::string title;
  std::string description;  // the page's meta description
  std::string siteName;     // the blog's title
  std::string picture;      // the first picture's address as the entry has it, or empty
  bool article = false;     // a page of one entry rather than a list
};

// base + address, or the address itself when it names its own scheme; an address from
// the root ("/pics/a.jpg") is put under the base's host.
std::string AbsoluteAddress(const std::string& base, const std::string& address);

// The src of the first <img> of an entry's HTML, or empty.
std::string FirstPicture(std::string_view html);

// The page's absolute address, or empty without a base of http or https.
std::string CanonicalAddress(const HeadTagsInput& in);

// <link rel="canonical">, og:type, og:title, og:description, og:url, og:site_name,
// og:image, twitter:card, twitter:title, twitter:description, twitter:image, one line
// each; the address tags only with a base. Values are escaped for an attribute and
// otherwise kept as typed, in the page's own encoding.
std::string HeadTags(const HeadTagsInput& in);

// <link rel="alternate"> lines for the newer feeds a reader's program can subscribe to,
// Atom and JSON Feed, each when made (an empty address is left out). The RSS feeds have
// their own variables, which every package's head already uses.
std::string FeedHeadLinks(const std::string& title, const std::string& atom,
                          const std::string& jsonFeed);

}  // namespace lark
