// Other programs' XML files, read by libxml2's streaming reader one element at a time: a
// reader asks for the next element at some depth and takes that element whole as a small
// tree (a feed's item, an export's post), so a file of any length is read in the memory
// of its largest item.
//
// Refused with a LarkError naming the file and line: a file that is not well-formed, one
// with a document type (its entities are never expanded, and these formats have none),
// a text node past libxml2's own limit (10,000,000 bytes) and an element whose texts
// together pass kMaxElementText.
#pragma once
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace lark {

constexpr std::size_t kMaxElementText = 32u * 1024 * 1024;

// Names are "prefix:local" with the prefix the format's own (XmlNamespaces below), not
// the one the file happens to use; elements of other namespaces keep the file's name.
struct XmlElement {
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;  // by their local names
  std::string text;                                             // own text and CDATA
  std::vector<XmlElement> children;

  const XmlElement* child(const std::string& childName) const;
  std::string childText(const std::string& childName) const;  // empty when absent
  std::string attribute(const std::string& attrName) const;
};

// Namespace URIs and the prefixes the readers use for them; a URI that begins with
// one of the stems (WordPress numbers its export namespace by version) counts as it.
struct XmlNamespace {
  std::string uriStem;
  std::string prefix;
};

class XmlStream {
 public:
  XmlStream(const std::filesystem::path& file, std::vector<XmlNamespace> namespaces);
  ~XmlStream();
  XmlStream(const XmlStream&) = delete;
  XmlStream& operator=(const XmlStream&) = delete;

  // Moves to the next element start; false at the end of the file. depth 0 is the root.
  bool nextElement();
  int depth() const;
  std::string name() const;
  // The element the stream is on, whole; the stream is then past its end.
  XmlElement readElement();

  // Open only so that libxml2's error callback can reach it.
  struct State;

 private:
  bool advance();
  [[noreturn]] void fail(const std::string& why) const;

  std::unique_ptr<State> state_;
};

}  // namespace lark
