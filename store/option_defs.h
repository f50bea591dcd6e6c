// The option rows: key, caption, where the value is stored, which field of
// BlogOptionsRec it fills, its default and its display text.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/blog_options_rec.h"

namespace lark {

enum class OptionColumn { Value, Integer, Memo };

struct OptionDef {
  int key;
  std::string name;  // OptionName
  OptionColumn column;
  std::string BlogOptionsRec::*text = nullptr;  // for Value and Memo options
  int32_t BlogOptionsRec::*number = nullptr;    // for Integer options
  int customTag = 0;                            // 1..10 for the custom tags
  std::string textDefault;
  int32_t numberDefault = 0;
};

constexpr int kVersionRowKey = 999;
constexpr int kCurrentFileVersion = 85;

// "Simultaneous Uploads" (510): FTP connections that send files at once, or "automatic"
// (0, a value no earlier blog stored): the run chooses from the round trip it measures
// at the log-on (publish/connection_count.h). The dialog offers no other values and the
// command line refuses them; a number outside the range that another program wrote is
// taken as the nearest end when publishing reads it (below 0: automatic).
constexpr int32_t kAutomaticSimultaneousUploads = 0;
constexpr int32_t kFewestSimultaneousUploads = 1;
constexpr int32_t kMostSimultaneousUploads = 8;

// Every option in the order SaveOptions writes them.
const std::vector<OptionDef>& OptionDefsInSaveOrder();
const OptionDef* FindOptionDef(int key);

// The text shown in OptionValue for a number option.
std::string NumberOptionDisplayText(int key, int32_t value);
// The preview of a long text: first 50 characters, then "..." when longer.
std::string LongTextPreview(const std::string& text);

// Reading and writing one option of a record by key (the command line's "options").
std::string OptionValueText(const BlogOptionsRec& options, const OptionDef& def);
// Returns false when a number option is given a text that is not a number, or a number
// outside the option's range ("Simultaneous Uploads": 1 to 8).
bool SetOptionFromText(BlogOptionsRec& options, const OptionDef& def, const std::string& text);

}  // namespace lark
