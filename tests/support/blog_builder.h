// Makes a blog file from a few lines of test code: the current layout with every
// option row at its default, then just the entries, categories, pictures, files and
// options a test names.
//
//   BlogBuilder b(dir / "myblog.zdb");
//   b.option(101, "My Blog").category("Cats", "cats").entry(Entry("Hello").at(2008, 4, 1));
//   b.build();
#pragma once
#include <SQLiteCpp/Database.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "store/blog_options_rec.h"
#include "store/blog_rec.h"

namespace lark::test {

// A BlogRec with a fluent face for tests.
struct Entry : BlogRec {
  explicit Entry(std::string title = {}, int32_t type = kBlogEntry);
  Entry& at(int y, int mo, int d, int h = 12, int mi = 0, int s = 0);
  Entry& text(std::string t) { BlogText = std::move(t); return *this; }
  Entry& page(std::string name) { BlogPageName = std::move(name); return *this; }
  Entry& type(int32_t t) { BlogPageType = t; return *this; }
  Entry& category(int32_t c1, int32_t c2 = -1, int32_t c3 = -1);
  Entry& teaser(std::string t) { BlogTeaser = std::move(t); return *this; }
  Entry& url(std::string u) { BlogCoolURL = std::move(u); return *this; }
};

class BlogBuilder {
 public:
  explicit BlogBuilder(std::filesystem::path path,
                       std::filesystem::path programFolder = {});
  ~BlogBuilder();

  BlogBuilder& option(int key, const std::string& value);
  BlogBuilder& options(const std::function<void(BlogOptionsRec&)>& edit);
  BlogBuilder& entry(const BlogRec& e);
  // Returns the builder; the category's key is categoryKeys().back().
  BlogBuilder& category(const std::string& title, const std::string& name,
                        const std::string& text = {});
  BlogBuilder& picture(const std::string& name, const std::string& bytes, int width = -1,
                       int height = -1);
  BlogBuilder& file(const std::string& name, const std::string& bytes);
  BlogBuilder& page(const std::string& key, int32_t existing, int32_t fresh, int32_t local = 0);

  // Writes the file (once) and returns its path.
  const std::filesystem::path& build();
  const std::vector<int32_t>& categoryKeys() const { return categoryKeys_; }
  const std::vector<int32_t>& entryKeys() const { return entryKeys_; }
  SQLite::Database& db();

 private:
  std::filesystem::path path_;
  std::unique_ptr<SQLite::Database> db_;
  BlogOptionsRec options_;
  std::vector<int32_t> categoryKeys_, entryKeys_;
};

}  // namespace lark::test
