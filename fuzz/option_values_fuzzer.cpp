// Option values: as typed on the command line ("options BLOG KEY VALUE") and as read
// from the option rows of a blog file that any tool may have written.
//  - A value given as text is taken whole by a text option, and by a number option
//    only when it is a number; what is shown for it reads back as the same value, and
//    a refused value changes nothing.
//  - Rows of any type and content load, or fail with the core's error (a damaged
//    compressed text); what loaded saves and loads again unchanged, except that a
//    one-line value keeps its first 250 characters.
//
// Input: parts separated by NUL bytes; each part is an option (first byte, an index
// into the option list), how its row is stored (second byte) and the text (the rest).
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include "base/errors.h"
#include "fuzz/fuzz_support.h"
#include "store/blog_options.h"
#include "store/blog_schema.h"
#include "store/field_codec.h"
#include "store/option_defs.h"
#include "base/text.h"

namespace lark {
namespace {

const std::filesystem::path kProgramFolder = "/program";

struct Part {
  const OptionDef* def;
  unsigned storage;
  std::string text;
};

std::vector<Part> ReadParts(std::string_view bytes) {
  const std::vector<OptionDef>& defs = OptionDefsInSaveOrder();
  std::vector<Part> parts;
  for (std::string_view p : fuzz::SplitAt(bytes, '\0')) {
    if (p.empty()) continue;
    const auto index = static_cast<unsigned char>(p[0]) % defs.size();
    const unsigned storage = p.size() > 1 ? static_cast<unsigned char>(p[1]) : 0;
    parts.push_back({&defs[index], storage, std::string(p.substr(std::min<std::size_t>(2, p.size())))});
  }
  return parts;
}

void CheckPreview(const std::string& text) {
  const std::string preview = LongTextPreview(text);
  if (CharCount(text) <= 50) {
    LARK_FUZZ_CHECK(preview == text);
  } else {
    LARK_FUZZ_CHECK(CharCount(preview) == 53 && preview.ends_with("..."));
    LARK_FUZZ_CHECK(text.starts_with(preview.substr(0, preview.size() - 3)));
  }
}

void CheckSetFromText(const std::vector<Part>& parts) {
  BlogOptionsRec options;
  SetDefaultOptions(options, kProgramFolder);
  for (const Part& part : parts) {
    const OptionDef& def = *part.def;
    const BlogOptionsRec before = options;
    if (!SetOptionFromText(options, def, part.text)) {
      LARK_FUZZ_CHECK(def.number != nullptr);
      LARK_FUZZ_CHECK(options == before);
      continue;
    }
    const std::string shown = OptionValueText(options, def);
    if (def.number) {
      BlogOptionsRec again = before;
      LARK_FUZZ_CHECK(SetOptionFromText(again, def, shown));
      LARK_FUZZ_CHECK(again == options);
      NumberOptionDisplayText(def.key, options.*def.number);
    } else {
      LARK_FUZZ_CHECK(shown == part.text);
    }
    CheckPreview(part.text);
  }
}

// ---- Rows in the blog file ---------------------------------------------------------

SQLite::Database& OptionsTable() {
  static SQLite::Database db(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  static const bool created = [] {
    CreateTable(db, OptionsTableDef());
    return true;
  }();
  (void)created;
  return db;
}

// Two bits per column say how the text is stored there.
void BindStored(SQLite::Statement& insert, int column, unsigned how, const std::string& text) {
  switch (how & 3) {
    case 0: insert.bind(column, text); break;
    case 1: insert.bind(column, text.data(), static_cast<int>(text.size())); break;
    case 2: insert.bind(column); break;
    default: {
      const std::string packed = ZlibCompress(text);
      // A cut stream too, now and then: damage as a crashed writer leaves it.
      const std::size_t keep = text.size() % 3 == 0 ? packed.size() / 2 : packed.size();
      insert.bind(column, packed.data(), static_cast<int>(keep));
      break;
    }
  }
}

void WriteRows(SQLite::Database& db, const std::vector<Part>& parts) {
  db.exec("DELETE FROM tblOptions");
  SQLite::Statement insert(db,
                           "INSERT OR REPLACE INTO tblOptions (OptionKey, OptionName, OptionValue, "
                           "OptionInteger, OptionMemo) VALUES (?, ?, ?, ?, ?)");
  for (const Part& part : parts) {
    // Bit 6 files the row under a key no option has.
    insert.bind(1, part.storage & 0x40 ? part.def->key + 10000 : part.def->key);
    insert.bind(2, part.def->name);
    BindStored(insert, 3, part.storage, part.text);
    BindStored(insert, 4, part.storage >> 2, part.text);
    BindStored(insert, 5, part.storage >> 4, part.text);
    insert.exec();
    insert.reset();
    insert.clearBindings();
  }
}

// What a save keeps of loaded options.
BlogOptionsRec AsSaved(BlogOptionsRec options) {
  for (const OptionDef& def : OptionDefsInSaveOrder())
    if (def.column == OptionColumn::Value) options.*def.text = CutToChars(options.*def.text, 250);
  return options;
}

void CheckRows(const std::vector<Part>& parts) {
  SQLite::Database& db = OptionsTable();
  const PasswordVault vault(fuzz::ScratchFolder::path() / "password.key");
  WriteRows(db, parts);
  BlogOptionsRec loaded;
  try {
    LoadOptions(db, loaded, kProgramFolder, vault);
  } catch (const LarkError&) {
    return;  // a damaged compressed text, said as such
  }
  SaveOptions(db, loaded, vault);
  BlogOptionsRec again;
  LoadOptions(db, again, kProgramFolder, vault);
  LARK_FUZZ_CHECK(again == AsSaved(loaded));
}

}  // namespace
}  // namespace lark

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lark;
  const std::vector<Part> parts = ReadParts(fuzz::AsText(data, size));
  CheckSetFromText(parts);
  CheckRows(parts);
  return 0;
}
