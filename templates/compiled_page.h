// A template page made from compiled slices. Each slice is cut once into literal runs
// and the variable names they hold; a page is then made by appending those runs and
// the variables' values, and the page pass puts the page's values in at the places
// recorded while the page was made, without scanning the page for names.
//
// That shortcut is exact only when no text put in can join its neighbours into a new
// name. Names begin with "[", so it is exact when no value put in holds a "[" and no
// "[" of the literal text still waits for the rest of a name where a value goes in (or
// at the slice's end, where the next slice or a value may follow). Every slice is
// checked once; values are checked as they go in. Any page that fails a check is made
// by the scanning passes of templates/expand instead, which stay the meaning of both.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "templates/expand.h"
#include "templates/package.h"
#include "templates/template_vars.h"

namespace lark {

struct CompiledSlice {
  struct Piece {
    std::size_t literalAt = 0, literalLen = 0;  // the literal run before the name
    std::size_t nameLen = 0;                     // the name just after it; 0 for none
    Pass pass = Pass::Entry;
    int step = 0;
  };
  std::string text;
  std::vector<Piece> pieces;
  bool inert = true;  // no "[" of the literal text can join text put in beside it
};

CompiledSlice CompileSlice(std::string_view text);

class CompiledPage {
 public:
  // The entry pass over slice `sliceNo` of template `templateNo`, appended. Throws
  // PageTooLarge as the scanning pass does.
  void appendSlice(const TemplatePackage& package, int templateNo, int sliceNo,
                   const templateEntryVars& entry);
  // Text put in as it is (the caller keeps it within kMaxPageBytes).
  void appendRaw(std::string_view text);
  // Appends a page made apart from this one, begun empty, as if its slices and texts had
  // been appended here, when that is sure to give the same: both pages were made by the
  // compiled form throughout. Returns false, appending nothing, otherwise. Throws
  // PageTooLarge when the two would not fit together, as appending here would have.
  bool appendMadeApart(const CompiledPage& part);
  // Starts a new page, keeping the memory for it.
  void clear();
  // Room for a page of about this many bytes, so that growing it copies nothing.
  void reserve(std::size_t bytes) { text_.reserve(bytes); }

  // The page after the entry passes.
  const std::string& text() const { return text_; }
  // The page pass over text(), into out (replaced). Throws PageTooLarge as the scanning
  // pass does.
  void substitutePage(std::string& out, const templatePageVars& page,
                      const templateGlobalVars& site) const;

 private:
  struct PageName {
    std::size_t at, len;
    int step;
  };
  std::string text_;
  std::vector<PageName> pageNames_;
  bool inert_ = true;
};

}  // namespace lark
