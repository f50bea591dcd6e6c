/*
 * Gives each test a new blog file in a temporary folder, opened through BlogDb, and runs imports
 * against it. run() packs its arguments into a request for ImportIntoBlog, and the reading helpers
 * fetch the stored rows, so a test can compare what was written with what the report says. SetUp
 * has to run before these, because they dereference blog.
 */
#include "tests/import/import_fixture.h"

#include <ctime>

#include "store/entries.h"
#include "store/records.h"
#include "store/stored_files.h"

namespace lark::test {

// blogPath is built from dir, so dir has to stay declared before it in the class: members are
// initialised in declaration order.
ImportFixture::ImportFixture() : blogPath(dir / "blog.zdb") {}

void ImportFixture::SetUp() {
  ::tzset();
  BlogBuilder(blogPath).build();
  blog = std::make_unique<BlogDb>(dir.path());
  blog->OpenBlogFile(blogPath, prompt);
}

void ImportFixture::TearDown() {
  blog.reset();
  // The variable must change before tzset, which reads TZ as it stands at the call.
  tz.set(std::nullopt);
  ::tzset();
}

ImportReport ImportFixture::run(ImportFormat format, const std::filesystem::path& source,
                                const std::filesystem::path& media, bool drafts) {
  ImportRequest request;
  request.format = format;
  request.source = source;
  request.mediaFolder = media;
  request.includeDrafts = drafts;
  return ImportIntoBlog(*blog, request, job);
}

std::vector<BlogRec> ImportFixture::entries() {
  std::vector<BlogRec> all = ReadAllEntries(*blog);
  std::sort(all.begin(), all.end(), [](const BlogRec& a, const BlogRec& b) {
    // The key decides between entries of the same time, so the order is fixed.
    return std::tie(a.BlogDateTime, a.BlogKey) < std::tie(b.BlogDateTime, b.BlogKey);
  });
  return all;
}

std::optional<BlogRec> ImportFixture::entryTitled(const std::string& title) {
  for (BlogRec& e : entries())
    if (e.BlogTitle == title) return e;
  return std::nullopt;
}

std::string ImportFixture::categoryTitle(int32_t key) {
  // An unknown key gives an empty title, which makes a comparison fail instead of throwing.
  return CategoryTitleByKey(*blog, key).value_or("");
}

std::vector<std::string> ImportFixture::categoryTitles() {
  std::vector<std::string> out;
  for (const CategoryListRow& c : ReadCategoryList(*blog)) out.push_back(c.title);
  return out;
}

std::vector<std::string> ImportFixture::pictureNames() {
  std::vector<std::string> out;
  for (const PictureRow& p : ReadPictureList(*blog)) out.push_back(p.name);
  return out;
}

std::vector<std::string> ImportFixture::fileNames() {
  std::vector<std::string> out;
  for (const StoredFileRow& f : ReadFileList(*blog)) out.push_back(f.name);
  return out;
}

bool ImportFixture::Reports(const ImportReport& r, const std::string& fragment) {
  for (const std::string& line : r.lines())
    if (line.find(fragment) != std::string::npos) return true;
  return false;
}

}  // namespace lark::test
