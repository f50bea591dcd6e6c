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
  if (text.size() > kMaxPageBytes - page_.text().size()) {
    giveUp();
    return;
  }
  page_.appendRaw(text);
}

bool PageText::appendMadeApart(const PageText& part) {
  if (tooLarge_) return true;  // nothing more goes in, whatever it is
  if (part.tooLarge_) return false;
  try {
    return page_.appendMadeApart(part.page_);
  } catch (const PageTooLarge&) {
    giveUp();
    return true;
  }
}

void PageText::clear() {
  page_ = CompiledPage();
  tooLarge_ = false;
}

void PageSink::writeTemplatePage(const std::string& name, PageText text, templatePageVars page,
                                 const templateGlobalVars& site) {
  std::string finished;
  bool fits = !text.tooLarge();
  if (fits) {
    try {
      text.substitutePage(finished, page, site);
      finished = ResolveCommands(std::move(finished));
    } catch (const PageTooLarge&) {
      fits = false;
    }
  }
  if (fits)
    writePage(name, finished);
  else
    pageTooLarge(name);
}

}  // namespace lark
