// A program folder with a blog of a few thousand entries, its output folder and a
// destination, for runs of the real wrenpost-cli that are killed part-way. The site
// keeps its own copy of every entry as the test last wrote it, so that a check can tell
// whether the blog file still holds every word, and makes the edits that give a run
// work to do: a new blog title (every page changes), new texts for some entries and
// new page names for some articles (pages that go away), each of which can be undone.
#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "store/blog_rec.h"
#include "tests/support/temp_dir.h"

namespace lark::test {

class FaultSite {
 public:
  // Builds the blog (every option at its default but the title, address and publishing
  // place) with `entries` entries over ten years in twelve categories, a few pictures
  // and a few extra files.
  explicit FaultSite(int entries);

  const std::filesystem::path& home() const { return home_; }
  const std::filesystem::path& blog() const { return blog_; }
  std::filesystem::path output() const;
  const std::filesystem::path& destination() const { return destination_; }

  // Where publishing goes: a folder by file copy, or an FTP server on 127.0.0.1 whose
  // root is destination().
  void publishByFileCopy();
  void publishByFtp(int port);

  // The edits. Each returns a line that says what it did, for failure messages.
  std::string toggleTitle();
  std::string editTexts(std::mt19937& rng, int count);
  std::string renameArticles(std::mt19937& rng, int count);
  // Puts every edited text and page name back as the blog was built.
  std::string undoEntryEdits();
  bool hasEntryEdits() const { return !original_.empty(); }

  // The entries as the test last wrote them, by key.
  const std::map<int32_t, BlogRec>& entries() const { return entries_; }

 private:
  void save(const BlogRec& entry);
  void saveTitle(const std::string& title);

  TempDir dir_;
  std::filesystem::path home_, blog_, destination_;
  std::map<int32_t, BlogRec> entries_;
  std::map<int32_t, BlogRec> original_;  // of the entries edited since the last undo
  std::vector<int32_t> articles_;
  bool renamedTitle_ = false;
  int edits_ = 0;
};

}  // namespace lark::test
