/*
 * Gathers a template page slice by slice under a size bound, then runs the page and command passes
 * over it. Once a page is too large, appends do nothing until clear, and writeTemplatePage reports
 * its name instead of writing it.
 */
#include "generator/page_sink.h"

namespace lark {

void PageText::giveUp() {
  tooLarge_ = true;
  page_ = CompiledPage();
}

void PageText::append(const TemplatePackage& package, int templateNo, int sliceNo,
                      const templateEntryVars& entry) {
  if (tooLarge_) return;
  try {
    page_.appendSlice(package, templateNo, sliceNo, entry);
  } catch (const PageTooLarge&) {
    giveUp();
  }
}

void PageText::appendRaw(std::string_view text) {
  if (tooLarge_) return;
  // Subtracting from the bound avoids a sum that could wrap. With 10 bytes of room left, a text of
  // 10 still fits and one of 11 gives the page up.
  if (text.size() > kMaxPageBytes - page_.text().size()) {
    giveUp();
    return;
  }
  page_.appendRaw(text);
}

bool PageText::appendMadeApart(const PageText& part) {
  if (tooLarge_) return true;  // nothing more goes in, whatever it is
  // The part has already dropped its text, so there is nothing to append from it.
  if (part.tooLarge_) return false;
  try {
    return page_.appendMadeApart(part.page_);
  } catch (const PageTooLarge&) {
    // True because the page's fate is settled: false would make the caller build the part again
    // for nothing.
    giveUp();
    return true;
  }
}

void PageText::clear() {
  page_ = CompiledPage();
  tooLarge_ = false;
}

bool FinishTemplatePage(const PageText& text, const templatePageVars& page,
                        const templateGlobalVars& site, std::string& out) {
  if (text.tooLarge()) return false;
  try {
    text.substitutePage(out, page, site);
    out = ResolveCommands(std::move(out));
  } catch (const PageTooLarge&) {
    return false;
  }
  return true;
}

void PageSink::writeTemplatePage(const std::string& name, PageText text, templatePageVars page,
                                 const templateGlobalVars& site) {
  std::string finished;
  if (FinishTemplatePage(text, page, site, finished))
    writePage(name, finished);
  else
    pageTooLarge(name);
}

}  // namespace lark
