// A blog with page-table rows and their files in the output folder, made directly (no
// generator), and a publish run with recording fakes.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "base/job_context.h"
#include "store/output_folder.h"
#include "publish/ftp_blog.h"
#include "store/blog_db.h"
#include "store/crc32.h"
#include "store/published_destination.h"
#include "tests/publish/ftp_test_server.h"
#include "tests/support/blog_builder.h"
#include "tests/support/fakes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/raw_db.h"

namespace lark::test {

inline std::filesystem::path FtpServerScript() {
  return std::filesystem::path(LARK_TEST_SOURCE_DIR) / "tests" / "publish" / "ftp_server.py";
}

struct RowState {
  int32_t existing = 0, fresh = 0;
  bool operator==(const RowState&) const = default;
};

class PublishFixture : public ::testing::Test {
 protected:
  PublishFixture() {
    std::filesystem::create_directories(output());
    builder_ = std::make_unique<BlogBuilder>(blogFile_, program_);
  }

  std::filesystem::path output() const { return OutputFolder(program_, blogFile_); }

  // A page generated and never published; its file is in the output folder.
  void newPage(const std::string& name, const std::string& text) {
    int32_t crc = CalculateCRC32String(text);
    builder_->page(name, 0, crc, crc);
    WriteFileBytes(output() / name, text);
  }
  // Generated again with other text since it was published.
  void changedPage(const std::string& name, const std::string& text) {
    int32_t crc = CalculateCRC32String(text);
    builder_->page(name, crc ^ 0x5a5a, crc, crc);
    WriteFileBytes(output() / name, text);
  }
  void publishedPage(const std::string& name, const std::string& text) {
    int32_t crc = CalculateCRC32String(text);
    builder_->page(name, crc, crc, crc);
    WriteFileBytes(output() / name, text);
  }
  // No longer generated; `existing` 0 means it was never published.
  void orphan(const std::string& name, int32_t existing) { builder_->page(name, existing, 0, 0); }
  void row(const std::string& name, int32_t existing, int32_t fresh) {
    builder_->page(name, existing, fresh, fresh);
  }
  void options(const std::function<void(BlogOptionsRec&)>& edit) { builder_->options(edit); }

  BlogDb& blog() {
    if (!blog_) {
      builder_->build();
      blog_ = std::make_unique<BlogDb>(program_);
      blog_->OpenBlogFile(blogFile_, prompt);
    }
    return *blog_;
  }

  PublishSummary publish(int limit = kPublishToWebLimit) {
    BlogDb& b = blog();
    log.lines.clear();
    JobContext job{log, status, prompt, clock};
    job.progress = &progress;
    return PublishBlog(b, limit, job);
  }

  // For a case that stands for a blog of its own against a server of its own (a new
  // port each time): the place the last run went to is not this case's.
  void forgetPublishedPlace() {
    RawDb(blog()).exec("DELETE FROM tblOptions WHERE OptionKey = " +
                       std::to_string(kLastPublishedDestinationKey));
  }

  std::map<std::string, RowState> rows() {
    std::map<std::string, RowState> out;
    for (const PageRow& r : ReadPageRows(RawDb(blog()))) out[r.key] = {r.existing, r.fresh};
    return out;
  }
  RowState published(const std::string& text) const {
    int32_t crc = CalculateCRC32String(text);
    return {crc, crc};
  }

  // Log lines of a colour that contain a fragment.
  int countLines(const std::string& fragment) const {
    int n = 0;
    for (const auto& [c, t] : log.lines)
      if (t.find(fragment) != std::string::npos) ++n;
    return n;
  }

  TempDir dir_;
  std::filesystem::path program_ = dir_ / "prog";
  std::filesystem::path blogFile_ = program_ / "myblog.zdb";
  std::unique_ptr<BlogBuilder> builder_;
  std::unique_ptr<BlogDb> blog_;
  RecordingLog log;
  RecordingStatus status;
  RecordingProgress progress;
  ScriptedPrompt prompt;
  FixedClock clock;
};

}  // namespace lark::test
