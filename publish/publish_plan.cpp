/*
 * Turns page table rows into an ordered list of uploads and deletions, plus the counters a preview
 * or run reports. One pass classifies each row by its fresh and existing values, applies the limit
 * and the name checks, and tallies it; a sort then puts the list in running order. The disk is
 * touched only to read file sizes.
 */
#include "publish/publish_plan.h"

#include <sys/stat.h>

#include <algorithm>
#include <system_error>

#include "base/safe_name.h"

namespace lark {

namespace fs = std::filesystem;

namespace {

using Action = PlannedFile::Action;
using Reason = PlannedFile::Reason;

// Two zeros are equal too, so fresh must be tested first: 7 and 7 is published, 0 and 0 is a row
// neither generated nor published.
bool Published(const PageRow& row) { return row.fresh != 0 && row.fresh == row.existing; }

// One stat a file: a plan of a large site measures every file it sends, twice for a
// run from the command line.
std::optional<std::uintmax_t> SizeOf(const fs::path& file) {
  struct stat st {};
  // A directory or other non-regular file gives no size, just like a file that is absent.
  if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return static_cast<std::uintmax_t>(st.st_size);
}

// A published row as Check Server sees it: none when the server's copy is the one the
// row claims (as far as the listing tells).
std::optional<Reason> ServerDifference(const PageRow& row, const PlanRules& rules,
                                       PublishPlan& plan) {
  const auto found = rules.server->find(row.key);
  if (found == rules.server->end()) return Reason::MissingOnServer;
  if (!rules.sizesFrom) return std::nullopt;
  const std::optional<std::uintmax_t> local = SizeOf(*rules.sizesFrom / row.key);
  if (!local) {
    // Without a local size there is nothing to compare, so the row counts as no difference and its
    // name is kept for the caller.
    plan.unmeasured.push_back(row.key);
    return std::nullopt;
  }
  // A listing that gave no size for the file also passes as a match.
  if (found->second && *found->second != *local) return Reason::OtherSizeOnServer;
  return std::nullopt;
}

// The order of the run: new files, then the others to upload, then what goes.
int Rank(const PlannedFile& file) {
  if (file.action != Action::Upload) return 2;
  return file.reason == Reason::New || file.reason == Reason::NewDestination ? 0 : 1;
}

}  // namespace

PublishPlan PlanPublish(const std::vector<PageRow>& rows, const PlanRules& rules) {
  PublishPlan plan;
  plan.newDestination = rules.newDestination;
  for (const PageRow& row : rows) {
    if (row.existing != 0) ++plan.publishedFiles;
    PlannedFile file{row, Action::Upload, Reason::New, std::nullopt};
    if (rules.newDestination) {
      // This comes before the limit and name checks, so even rows this run skips or refuses lose
      // their claim on the old destination.
      if (row.existing != 0) plan.forgetFirst.push_back(row);
      if (row.fresh == 0) {
        plan.dropFirst.push_back(row);
        continue;
      }
      file.reason = Reason::NewDestination;
    } else if (Published(row)) {
      if (!rules.server) continue;
      ++plan.compared;
      const std::optional<Reason> difference = ServerDifference(row, rules, plan);
      if (!difference) continue;
      file.reason = *difference;
    } else if (row.fresh != 0) {
      file.reason = row.existing == 0 ? Reason::New : Reason::Changed;
    } else {
      file.action = Action::Delete;
      file.reason = row.existing != 0 ? Reason::Orphan : Reason::NeverPublished;
    }

    // With limit 2 and rows a, a refused name, b and c, the plan takes a and b, since a refusal
    // adds no item, and c is skipped. Once the limit is reached, names are no longer checked.
    if (plan.attempts() >= rules.limit) {
      ++plan.skipped;
      continue;
    }
    if (!IsSafeLeafName(row.key) || (rules.acceptsName && !rules.acceptsName(row.key))) {
      plan.refused.push_back(row.key);
      continue;
    }
    // Rows of a new destination were already added above; the first test keeps them from being
    // listed twice.
    if (!rules.newDestination && row.existing != 0 && !Published(row)) plan.forgetFirst.push_back(row);
    switch (file.action) {
      case Action::Upload:
        ++plan.uploads;
        if (rules.sizesFrom) {
          file.size = SizeOf(*rules.sizesFrom / row.key);
          if (file.size)
            plan.uploadBytes += *file.size;
          else
            ++plan.missing;
        }
        break;
      case Action::Delete:
        if (row.existing != 0)
          ++plan.deletions;
        else
          ++plan.forgotten;
        break;
    }
    plan.items.push_back(std::move(file));
  }
  plan.forgotten += static_cast<int>(plan.dropFirst.size());
  // The sort must be stable, so that files of equal rank keep the order in which their rows came.
  std::stable_sort(plan.items.begin(), plan.items.end(),
                   [](const PlannedFile& a, const PlannedFile& b) { return Rank(a) < Rank(b); });
  return plan;
}

void PublishPlan::holdDeletions() {
  auto going = [](const PlannedFile& f) { return f.action != Action::Upload; };
  // Counted before the erase below, which removes these items from the plan.
  const auto held = std::count_if(items.begin(), items.end(), going);
  // Rows with fresh 0 are the ones whose deletion is now held, so they must leave forgetFirst or
  // they would lose their published version while the file stays.
  skipped += static_cast<int>(held);
  // A new destination forgets every published version, as none of them is there.
  if (!newDestination) std::erase_if(forgetFirst, [](const PageRow& row) { return row.fresh == 0; });
  std::erase_if(items, going);
  deletions = 0;
  forgotten = static_cast<int>(dropFirst.size());
}

std::vector<PageRow> PublishPlan::serverDifferences() const {
  std::vector<PageRow> out;
  for (const PlannedFile& f : items)
    if (f.reason == Reason::MissingOnServer || f.reason == Reason::OtherSizeOnServer)
      out.push_back(f.row);
  return out;
}

}  // namespace lark
