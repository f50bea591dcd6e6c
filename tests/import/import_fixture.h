// A blog opened for an import, the job's recorders, and reads of what the import wrote.
#pragma once
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "import/import_blog.h"
#include "store/blog_db.h"
#include "store/blog_rec.h"
#include "tests/support/blog_builder.h"
#include "tests/support/fakes.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace lark::test {

class ImportFixture : public ::testing::Test {
 protected:
  ImportFixture();
  void SetUp() override;
  void TearDown() override;

  ImportReport run(ImportFormat format, const std::filesystem::path& source,
                   const std::filesystem::path& media = {}, bool drafts = false);
  // Every entry, oldest first (then by key).
  std::vector<BlogRec> entries();
  std::optional<BlogRec> entryTitled(const std::string& title);
  std::string categoryTitle(int32_t key);
  std::vector<std::string> categoryTitles();
  std::vector<std::string> pictureNames();
  std::vector<std::string> fileNames();
  // Whether some report line holds the fragment.
  static bool Reports(const ImportReport& r, const std::string& fragment);

  TempDir dir;
  ScopedEnv tz{"TZ", std::string("UTC")};
  std::filesystem::path blogPath;
  RecordingLog log;
  RecordingStatus status;
  ScriptedPrompt prompt;
  FixedClock clock;
  JobContext job{log, status, prompt, clock};
  std::unique_ptr<BlogDb> blog;
};

}  // namespace lark::test
