// The lists built while walking the entries newest first: static pages (with their
// navigation buttons), articles, the article index body, months and the entries of
// each category; and, after the walk, the category links. They fill the site record.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "generator/entry_render.h"
#include "generator/periods.h"
#include "store/blog_rec.h"
#include "store/category_rows.h"
#include "templates/template_vars.h"

namespace lark {

// Option "Category List Style" applied to a category page's entry list (entryList true)
// or to the category index body.
std::string ApplyCategoryListStyle(const std::string& list, int style, bool entryList);

class SiteLists {
 public:
  // The lists are written into site, which must outlive this object.
  SiteLists(const RenderContext& rc, templateGlobalVars& site);

  // One entry of the first pass, newest first: both halves below.
  void addEntry(const BlogRec& entry);
  // The two halves of addEntry, which touch nothing in common: the site record's lists
  // (static pages, articles, months) and the categories' entry lists. Each half takes the
  // entries newest first; the two may run on two threads at once over the same entries,
  // and only the first reads an entry's text.
  void addToSiteLists(const BlogRec& entry);
  void addToCategories(const BlogRec& entry);
  // After the walk: closes an open article index list and, unless categories are
  // ignored, builds the category index link and the category links.
  void finish(const std::vector<CategoryRow>& categories);

  // The entry list of one category, in the Line style; empty when it has none.
  const std::string& categoryEntries(int32_t categoryKey) const;

 private:
  void addStatic(const BlogRec& entry);
  void addArticle(const BlogRec& entry);
  void addToCategory(int32_t key, const BlogRec& entry);

  const RenderContext& rc_;
  templateGlobalVars& site_;
  int32_t lastListedMonth_ = 0;
  int32_t lastArticleMonth_ = 0;
  bool articleListOpen_ = false;
  std::unordered_map<int32_t, std::string> categoryEntries_;
};

}  // namespace lark
