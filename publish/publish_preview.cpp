/*
 * Makes the plan for the blog's configured way of publishing and puts it into words. A preview
 * first finds out whether the destination has changed, plans accordingly, then writes the refused,
 * dropped and planned rows followed by totals. The deletion cap works on the same kind of plan: it
 * weighs planned deletions against published files, asks when there are too many, and strips them
 * from the plan on a No.
 */
#include "publish/publish_preview.h"

#include <system_error>

#include "base/safe_name.h"
#include "publish/destination.h"
#include "store/output_folder.h"
#include "store/page_table.h"

namespace lark {

namespace fs = std::filesystem;

namespace {

std::string Grouped(std::uintmax_t n) {
  std::string digits = std::to_string(n), out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in wherever the digits left are a multiple of three: 1234567 gets one with six
    // left and one with three, giving 1,234,567. The i > 0 test keeps 123 from starting with a
    // comma.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

std::string Files(std::uintmax_t n) { return Grouped(n) + (n == 1 ? " file" : " files"); }

}  // namespace

// A carriage return or line feed would end the FTP command early. The cast matters where char is
// signed: bytes of UTF-8 names from 0x80 up would otherwise be negative and be refused as control
// characters.
bool FtpAcceptsName(const std::string& name) {
  for (char c : name)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
  return true;
}

namespace {

const char* ReasonWords(PlannedFile::Reason reason) {
  using Reason = PlannedFile::Reason;
  switch (reason) {
    case Reason::New: return "new";
    case Reason::Changed: return "changed";
    case Reason::MissingOnServer: return "missing on the server";
    case Reason::OtherSizeOnServer: return "other size on the server";
    case Reason::NewDestination: return "new destination";
    case Reason::Orphan: return "no longer generated";
    case Reason::NeverPublished: return "never published";
  }
  return "";
}

}  // namespace

PublishPlan PlanBlogRun(BlogDb& blog, int limit, bool newDestination) {
  const bool fileCopy = blog.options().PublishingLocation == 1;
  PlanRules rules;
  rules.limit = limit;
  if (!fileCopy) rules.acceptsName = FtpAcceptsName;
  // Setting this folder is what fills in the item sizes and the missing count.
  rules.sizesFrom = OutputFolder(blog);
  rules.newDestination = newDestination;
  return PlanPublish(ReadPageRows(blog), rules);
}

void WritePublishPreview(const PublishPlan& plan, const std::string& destinationWords, Log& log) {
  for (const std::string& name : plan.refused)
    log.red("..." + PrintableName(name) + " refused: the name would reach outside " +
            destinationWords + ".");
  for (const PageRow& row : plan.dropFirst)
    log.plain("...Would forget " + row.key + " (not at the new destination)");
  for (const PlannedFile& item : plan.items) {
    const std::string& key = item.row.key;
    if (item.action == PlannedFile::Action::Upload) {
      const std::string what = ReasonWords(item.reason);
      // An absent size is read as a missing file, which holds only for plans made with sizesFrom
      // set, as PlanBlogRun does.
      if (item.size)
        log.plain("...Would upload " + key + " (" + what + ", " + Grouped(*item.size) + " bytes)");
      else
        log.red("...Would upload " + key + " (" + what +
                ") - its file is missing from the output folder");
    } else if (item.row.existing != 0) {
      log.plain("...Would delete " + key);
    } else {
      log.plain("...Would forget " + key + " (never published)");
    }
  }
  if (plan.skipped != 0) log.plain(std::to_string(plan.skipped) + " record(s) skipped.");
  log.plain("Would upload " + Files(plan.uploads) + " (" + Grouped(plan.uploadBytes) +
            " bytes) and delete " + Files(plan.deletions) + " of " +
            Grouped(plan.publishedFiles) + " published.");
  if (DeletionsNeedConsent(plan.deletions, plan.publishedFiles))
    log.plain("The run would ask before it deletes them.");
}

// False means the plan is unchanged, either because the cap was not reached or because the answer
// was Yes.
bool HoldBackDeletions(PublishPlan& plan, const std::string& where, Prompt& prompt, Log& log) {
  if (!DeletionsNeedConsent(plan.deletions, plan.publishedFiles)) return false;
  if (prompt.confirmYesNo(DeletionQuestion(plan.deletions, plan.publishedFiles, where)))
    return false;
  // This line must be written before holdDeletions, which sets plan.deletions to zero.
  log.red("Deleting nothing this time: " + Files(static_cast<std::uintmax_t>(plan.deletions)) +
          " stay on " + where + " and in the page table.");
  plan.holdDeletions();
  return true;
}

PublishPlan PreviewPublishBlog(BlogDb& blog, int limit, Log& log) {
  const bool fileCopy = blog.options().PublishingLocation == 1;
  log.plain(std::string("Publish Preview (") +
            (fileCopy ? "File Copy" : "FTP") + ") - nothing is sent, deleted or recorded.");
  const std::optional<std::string> before = EarlierDestination(blog);
  if (before)
    log.plain("This blog was last published to " + *before + "; it now publishes to " +
              BlogDestination(blog.options()) + ", which the run would treat as empty.");
  // Having an earlier destination at all is what marks the current one as new; its text serves
  // only the log line above.
  PublishPlan plan = PlanBlogRun(blog, limit, before.has_value());
  WritePublishPreview(plan, fileCopy ? "the destination folder" : "the target directory", log);
  return plan;
}

// Multiplying by four avoids the rounding of a division, and long long keeps the product from
// overflowing. Of 100 published files, 25 deletions pass (100 > 100 is false) and 26 ask; 101 ask
// however many are published.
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
