/*
 * Walks an XML file forward with libxml2's text reader and copies chosen elements into XmlElement
 * trees. nextElement() and readElement() both move through advance(), the one place that reads a
 * node. Parser errors arrive in a callback, which stores them in the shared State; advance() looks
 * there after each read and throws. A caller moves with nextElement(), looks at depth() or name(),
 * then takes the element with readElement() or calls nextElement() again to go into it.
 */
#include "import/xml_tree.h"

#include <libxml/xmlreader.h>

#include <optional>

#include "base/errors.h"

namespace lark {

namespace fs = std::filesystem;

// Looks at direct children only and returns the first of that name; the pointer leads into
// `children` and is void once that vector changes or goes away.
const XmlElement* XmlElement::child(const std::string& childName) const {
  for (const XmlElement& c : children)
    if (c.name == childName) return &c;
  return nullptr;
}

std::string XmlElement::childText(const std::string& childName) const {
  const XmlElement* c = child(childName);
  return c ? c->text : std::string();
}

std::string XmlElement::attribute(const std::string& attrName) const {
  for (const auto& [k, v] : attributes)
    if (k == attrName) return v;
  return {};
}

namespace {

std::string Str(const xmlChar* text) { return text ? reinterpret_cast<const char*>(text) : ""; }

// Strings the reader hands out and the caller frees.
std::string Owned(xmlChar* text) {
  std::string s = Str(text);
  xmlFree(text);
  return s;
}

}  // namespace

struct XmlStream::State {
  fs::path file;
  std::vector<XmlNamespace> namespaces;
  xmlTextReaderPtr reader = nullptr;
  std::string error;  // libxml2's first message
  int errorLine = 0;
  bool onElement = false;
};

namespace {

void CatchError(void* arg, xmlErrorPtr error) {
  auto* state = static_cast<XmlStream::State*>(arg);
  // Keeps the first message, since later ones often only follow from it. It is not cleared
  // afterwards, so later calls of advance() fail as well.
  if (!state->error.empty() || !error || !error->message) return;
  state->error = error->message;
  while (!state->error.empty() && (state->error.back() == '\n' || state->error.back() == ' '))
    state->error.pop_back();
  state->errorLine = error->line;
}

}  // namespace

XmlStream::XmlStream(const fs::path& file, std::vector<XmlNamespace> namespaces)
    : state_(std::make_unique<State>()) {
  state_->file = file;
  state_->namespaces = std::move(namespaces);
  // No network, no external document type, no entity substitution: what the file says
  // is what is read. Without XML_PARSE_HUGE libxml2 keeps its limits on text and depth.
  state_->reader = xmlReaderForFile(file.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOCDATA);
  if (!state_->reader) throw LarkError("\"" + file.string() + "\" cannot be opened for reading");
  xmlTextReaderSetStructuredErrorHandler(state_->reader, CatchError, state_.get());
}

XmlStream::~XmlStream() { xmlFreeTextReader(state_->reader); }

void XmlStream::fail(const std::string& why) const {
  std::string where = "\"" + state_->file.string() + "\"";
  // The parser reads ahead of the node it hands out, so the line stored with the error is
  // preferred to its current position.
  const int line = state_->errorLine ? state_->errorLine : xmlTextReaderGetParserLineNumber(state_->reader);
  if (line > 0) where += ", line " + std::to_string(line);
  throw LarkError(where + ": " + why);
}

bool XmlStream::advance() {
  const int r = xmlTextReaderRead(state_->reader);
  if (r < 0 || !state_->error.empty())
    fail(state_->error.empty() ? "the file is not well-formed XML" : state_->error);
  if (r == 0) return false;
  switch (xmlTextReaderNodeType(state_->reader)) {
    case XML_READER_TYPE_DOCUMENT_TYPE:
      fail("the file declares a document type; entities are not accepted");
    case XML_READER_TYPE_ENTITY_REFERENCE:
      fail("the file refers to an entity it does not define");
    default:
      return true;
  }
}

// Goes in document order: after a plain nextElement() the following one may be a child, after
// readElement() it lies beyond the whole element.
bool XmlStream::nextElement() {
  if (state_->onElement) {
    state_->onElement = false;
  }
  while (advance())
    if (xmlTextReaderNodeType(state_->reader) == XML_READER_TYPE_ELEMENT) {
      state_->onElement = true;
      return true;
    }
  return false;
}

int XmlStream::depth() const { return xmlTextReaderDepth(state_->reader); }

// The first listed stem that begins the URI wins, so a longer stem must stand before a shorter one
// it starts with. With the prefix "wp" a local name "status" becomes "wp:status"; an empty prefix
// gives plain "status".
std::string XmlStream::name() const {
  xmlTextReaderPtr r = state_->reader;
  const std::string uri = Str(xmlTextReaderConstNamespaceUri(r));
  const std::string local = Str(xmlTextReaderConstLocalName(r));
  if (!uri.empty())
    for (const XmlNamespace& ns : state_->namespaces)
      if (uri.rfind(ns.uriStem, 0) == 0) return ns.prefix.empty() ? local : ns.prefix + ":" + local;
  return Str(xmlTextReaderConstName(r));
}

XmlElement XmlStream::readElement() {
  xmlTextReaderPtr r = state_->reader;
  std::size_t textTotal = 0;
  // The path from the element down to where the stream is.
  std::vector<XmlElement> open;
  auto startElement = [&]() {
    XmlElement e;
    e.name = name();
    // Asked before the attributes are visited, because on an attribute the reader answers no.
    const bool empty = xmlTextReaderIsEmptyElement(r) == 1;
    if (xmlTextReaderMoveToFirstAttribute(r) == 1) {
      do {
        if (xmlTextReaderIsNamespaceDecl(r) == 1) continue;
        e.attributes.emplace_back(Str(xmlTextReaderConstLocalName(r)), Str(xmlTextReaderConstValue(r)));
      } while (xmlTextReaderMoveToNextAttribute(r) == 1);
      xmlTextReaderMoveToElement(r);
    }
    open.push_back(std::move(e));
    return empty;
  };
  auto closeElement = [&]() {
    XmlElement done = std::move(open.back());
    open.pop_back();
    if (open.empty()) return std::optional<XmlElement>(std::move(done));
    open.back().children.push_back(std::move(done));
    return std::optional<XmlElement>();
  };
  if (startElement()) {
    state_->onElement = false;
    return *closeElement();
  }
  while (advance()) {
    switch (xmlTextReaderNodeType(r)) {
      case XML_READER_TYPE_ELEMENT:
        // A self-closing element brings no end node, so it is closed at once; the outer element is
        // still open, so there is no result to take.
        if (startElement()) closeElement();
        break;
      case XML_READER_TYPE_END_ELEMENT:
        if (auto whole = closeElement()) {
          state_->onElement = false;
          return std::move(*whole);
        }
        break;
      case XML_READER_TYPE_TEXT:
      case XML_READER_TYPE_CDATA:
      case XML_READER_TYPE_SIGNIFICANT_WHITESPACE:
      case XML_READER_TYPE_WHITESPACE: {
        const std::string text = Owned(xmlTextReaderValue(r));
        textTotal += text.size();
        // Counts the texts of all descendants together, blanks included; exactly 33,554,432 bytes
        // still pass.
        if (textTotal > kMaxElementText)
          fail("the element <" + open.front().name + "> holds more than " +
               std::to_string(kMaxElementText / (1024 * 1024)) + " MB of text");
        // Text goes to the innermost open element: with b inside a, what stands before and after b
        // is joined in a.
        open.back().text += text;
        break;
      }
      default:
        break;
    }
  }
  fail("the file ends inside the element <" + open.front().name + ">");
}

}  // namespace lark
