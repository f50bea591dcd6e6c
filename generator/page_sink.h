// Where finished pages go: the run hands them to the tracked writer, tests collect them.
#pragma once
#include <algorithm>
#include <string>
#include <string_view>

#include "templates/compiled_page.h"
#include "templates/expand.h"
#include "templates/package.h"

namespace lark {

// A template page being made slice by slice. A page that would grow past the bounds of
// the variable passes (PageTooLarge) lets its text go at once (the rest of its slices
// cost nothing) and is reported instead of written.
class PageText {
 public:
  // The entry pass over one slice, appended.
  void append(const TemplatePackage& package, int templateNo, int sliceNo,
              const templateEntryVars& entry);
  // Text put in as it is.
  void appendRaw(std::string_view text);
  // A part made apart (begun empty, perhaps on another thread), appended as if made here;
  // false, appending nothing, when it has to be made here to be sure of the same page.
  bool appendMadeApart(const PageText& part);
  // Starts a new page and gives the memory back.
  void clear();
  // Room for a page of about this many bytes (see CompiledPage::reserve).
  void reserve(std::size_t bytes) {
    if (!tooLarge_) page_.reserve(std::min(bytes, kMaxPageBytes));
  }

  bool tooLarge() const { return tooLarge_; }
  const std::string& text() const { return page_.text(); }
  // The page pass over the text, into out.
  void substitutePage(std::string& out, const templatePageVars& page,
                      const templateGlobalVars& site) const {
    page_.substitutePage(out, page, site);
  }

 private:
  void giveUp();
  CompiledPage page_;
  bool tooLarge_ = false;
};

// Finishes a template page into out: the page pass, then the command pass. False (out
// left as it may be) when the page would grow past the bounds of the passes.
bool FinishTemplatePage(const PageText& text, const templatePageVars& page,
                        const templateGlobalVars& site, std::string& out);

class PageSink {
 public:
  virtual ~PageSink() = default;
  // name is the file name inside the output folder (prefix and extension included).
  virtual void writePage(const std::string& name, std::string_view text) = 0;
  // A page that is not written because it would grow past the bounds of the passes.
  virtual void pageTooLarge(const std::string& name) = 0;

  // Finishes a template page (the page pass, then the command pass) and writes it, or
  // reports it as too large. A sink may finish it later (on another thread), as long as
  // its pages reach writePage in this order; site then lives until the sink says so.
  virtual void writeTemplatePage(const std::string& name, PageText text, templatePageVars page,
                                 const templateGlobalVars& site);
};


}  // namespace lark
