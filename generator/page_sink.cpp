#include "generator/page_sink.h"

namespace lark {

void PageText::giveUp() {
  tooLarge_ = true;
  std::string().swap(text_);
}

void PageText::append(const TemplatePackage& package, int templateNo, int sliceNo,
                      const templateEntryVars& entry) {
  if (tooLarge_) return;
  try {
    AppendSlice(text_, package, templateNo, sliceNo, entry);
  } catch (const PageTooLarge&) {
    giveUp();
  }
}

void PageText::appendRaw(std::string_view text) {
  if (tooLarge_) return;
  if (text.size() > kMaxPageBytes - text_.size()) {
    giveUp();
    return;
  }
  text_.append(text);
}

void PageText::clear() {
  std::string().swap(text_);
  tooLarge_ = false;
}

void PageSink::writeTemplatePage(const std::string& name, const PageText& text,
                                 const templatePageVars& page, const templateGlobalVars& site) {
  std::string finished;
  bool fits = !text.tooLarge();
  if (fits) {
    try {
      finished = FinishTemplatePage(text.text(), page, site);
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
