// The entry editor stood in by a function: it sees the record the operation prepared,
// may change it, and saves or cancels.
#pragma once
#include <functional>
#include <vector>

#include "store/records.h"
#include "store/recovery.h"

namespace lark::test {

class ScriptedEditor final : public RecordEditor {
 public:
  // Edits and returns true (Save); without one the editor cancels.
  std::function<bool(BlogRec&, RecoveryCopy*)> edit;

  bool editRecord(int blogFunction, BlogRec& rec, RecoveryCopy* recovery) override {
    modes.push_back(blogFunction);
    shown.push_back(rec);
    return edit ? edit(rec, recovery) : false;
  }

  std::vector<int> modes;
  std::vector<BlogRec> shown;  // the records as the editor received them
};

}  // namespace lark::test
