#include "publish/publish_preview.h"

#include <system_error>

#include "base/safe_name.h"
#include "store/output_folder.h"
#include "store/page_table.h"

namespace lark {

namespace fs = std::filesystem;

namespace {

std::string Grouped(std::uintmax_t n) {
  std::string digits = std::to_string(n), out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

std::string Files(std::uintmax_t n) { return Grouped(n) + (n == 1 ? " file" : " files"); }

}  // namespace

bool FtpAcceptsName(const std::string& name) {
  for (char c : name)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
  return true;
}

PublishPreview PreviewPublish(StoreHandle db, const fs::path& sourceFolder, int limit,
                              const std::function<bool(const std::string&)>& acceptsName,
                              bool sizes) {
  PublishPreview preview;
  int attempts = 0;
  for (const PageRow& row : ReadPageRows(db)) {
    if (row.existing != 0) ++preview.publishedFiles;
    if (row.fresh != 0 && row.fresh == row.existing) continue;
    if (attempts >= limit) {
      ++preview.skipped;
      continue;
    }
    if (!IsSafeLeafName(row.key) || (acceptsName && !acceptsName(row.key))) {
      preview.refused.push_back(row.key);
      continue;
    }
    ++attempts;
    PreviewItem item{row.key, PreviewItem::Kind::New, std::nullopt};
    if (row.fresh != 0) {
      item.kind = row.existing == 0 ? PreviewItem::Kind::New : PreviewItem::Kind::Changed;
      ++preview.uploads;
      if (!sizes) {
        preview.items.push_back(std::move(item));
        continue;
      }
      std::error_code ec;
      const fs::path file = sourceFolder / row.key;
      if (fs::is_regular_file(file, ec)) item.size = fs::file_size(file, ec);
      if (ec) item.size.reset();
      if (item.size)
        preview.uploadBytes += *item.size;
      else
        ++preview.missing;
    } else if (row.existing != 0) {
      item.kind = PreviewItem::Kind::Delete;
      ++preview.deletions;
    } else {
      item.kind = PreviewItem::Kind::Forget;
      ++preview.forgotten;
    }
    preview.items.push_back(std::move(item));
  }
  return preview;
}

void WritePublishPreview(const PublishPreview& preview, const std::string& destinationWords,
                         Log& log) {
  for (const std::string& name : preview.refused)
    log.red("..." + PrintableName(name) + " refused: the name would reach outside " +
            destinationWords + ".");
  for (const PreviewItem& item : preview.items) {
    switch (item.kind) {
      case PreviewItem::Kind::New:
      case PreviewItem::Kind::Changed: {
        const char* what = item.kind == PreviewItem::Kind::New ? "new" : "changed";
        if (item.size)
          log.plain("...Would upload " + item.key + " (" + what + ", " + Grouped(*item.size) +
                    " bytes)");
        else
          log.red("...Would upload " + item.key + " (" + what +
                  ") - its file is missing from the output folder");
        break;
      }
      case PreviewItem::Kind::Delete: log.plain("...Would delete " + item.key); break;
      case PreviewItem::Kind::Forget:
        log.plain("...Would forget " + item.key + " (never published)");
        break;
    }
  }
  if (preview.skipped != 0) log.plain(std::to_string(preview.skipped) + " record(s) skipped.");
  log.plain("Would upload " + Files(preview.uploads) + " (" + Grouped(preview.uploadBytes) +
            " bytes) and delete " + Files(preview.deletions) + " of " +
            Grouped(preview.publishedFiles) + " published.");
  if (DeletionsNeedConsent(preview.deletions, preview.publishedFiles))
    log.plain("The run would ask before it deletes them.");
}

PublishPreview PreviewBlogRun(BlogDb& blog, int limit, bool sizes) {
  const bool fileCopy = blog.options().PublishingLocation == 1;
  return PreviewPublish(blog, OutputFolder(blog), limit,
                        fileCopy ? std::function<bool(const std::string&)>() : FtpAcceptsName,
                        sizes);
}

bool HoldBackDeletions(const PublishPreview& preview, const std::string& where, Prompt& prompt,
                       Log& log) {
  if (!DeletionsNeedConsent(preview.deletions, preview.publishedFiles)) return false;
  if (prompt.confirmYesNo(DeletionQuestion(preview.deletions, preview.publishedFiles, where)))
    return false;
  log.red("Deleting nothing this time: " + Files(static_cast<std::uintmax_t>(preview.deletions)) +
          " stay on " + where + " and in the page table.");
  return true;
}

PublishPreview PreviewPublishBlog(BlogDb& blog, int limit, Log& log) {
  const bool fileCopy = blog.options().PublishingLocation == 1;
  log.plain(std::string("Publish Preview (") +
            (fileCopy ? "File Copy" : "FTP") + ") - nothing is sent, deleted or recorded.");
  PublishPreview preview = PreviewBlogRun(blog, limit);
  WritePublishPreview(preview, fileCopy ? "the destination folder" : "the target directory", log);
  return preview;
}

bool DeletionsNeedConsent(int deletions, int publishedFiles) {
  return deletions > kDeletionsWithoutAsking ||
         static_cast<long long>(deletions) * 4 > static_cast<long long>(publishedFiles);
}

std::string DeletionQuestion(int deletions, int publishedFiles, const std::string& where) {
  return "This run would delete " + Files(static_cast<std::uintmax_t>(deletions)) + " from " +
         where + " (of " + Grouped(static_cast<std::uintmax_t>(publishedFiles)) +
         " published). Delete them?";
}

}  // namespace lark
