/*
 * Writes the record open in the editor to a file, reads it back strictly and offers it again after
 * an interrupted run. One table, Fields(), drives both encoding and decoding, so a field added
 * there is handled in both directions. RecoveryCopy owns the file's path and remembers what it
 * wrote last. OfferRecovery goes through the two editor modes, and OfferOne takes each from the
 * file through the prompt and the editor to a transaction, removing the file only after the commit
 * or when the person discards it.
 */
#include "store/recovery.h"

#include <charconv>
#include <functional>
#include <system_error>
#include <utility>
#include <vector>

#include "base/errors.h"
#include "base/file_io.h"
#include "store/blog_db.h"
#include "store/entries.h"
#include "store/entry_versions.h"
#include "store/step_transaction.h"

namespace lark {

namespace fs = std::filesystem;

namespace {

// The copy is a list of named values, each "Name Length\n" + bytes + "\n", so texts
// with line breaks and any bytes pass unchanged.
constexpr std::string_view kMagic = "Larkpage editor copy 1\n";

// One named value of the copy. get turns it into text; set parses it back and returns false when
// the text does not fit, which makes the whole copy unreadable.
struct Field {
  const char* name;
  std::function<std::string(const RecoveredRecord&)> get;
  std::function<bool(RecoveredRecord&, const std::string&)> set;
};

// Accepts only text that is a number to its last character. "-1" passes, as new records need;
// "12x" stops before the end and fails, as do an empty text and a number too large for 32 bits.
bool ParseInt(const std::string& text, int32_t& out) {
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && p == end;
}

Field IntField(const char* name, int32_t RecoveredRecord::*member) {
  return {name, [member](const RecoveredRecord& r) { return std::to_string(r.*member); },
          [member](RecoveredRecord& r, const std::string& v) { return ParseInt(v, r.*member); }};
}

Field RecInt(const char* name, int32_t BlogRec::*member) {
  return {name, [member](const RecoveredRecord& r) { return std::to_string(r.rec.*member); },
          [member](RecoveredRecord& r, const std::string& v) {
            return ParseInt(v, r.rec.*member);
          }};
}

Field RecText(const char* name, std::string BlogRec::*member) {
  return {name, [member](const RecoveredRecord& r) { return r.rec.*member; },
          [member](RecoveredRecord& r, const std::string& v) {
            r.rec.*member = v;
            return true;
          }};
}

// Names are matched on reading, so the order here matters only for writing. A name added or
// changed here makes copies written before that unreadable, since the decoder wants the full
// count.
const std::vector<Field>& Fields() {
  static const std::vector<Field> fields = {
      IntField("Mode", &RecoveredRecord::blogFunction),
      IntField("Target", &RecoveredRecord::targetKey),
      RecInt("BlogKey", &BlogRec::BlogKey),
      {"BlogDateTime", [](const RecoveredRecord& r) { return r.rec.BlogDateTime.toStorage(); },
       [](RecoveredRecord& r, const std::string& v) {
         std::optional<DateTime> t = DateTime::fromStorage(v);
         if (t) r.rec.BlogDateTime = *t;
         return t.has_value();
       }},
      RecText("BlogTitle", &BlogRec::BlogTitle),
      RecText("BlogText", &BlogRec::BlogText),
      RecInt("BlogCategory", &BlogRec::BlogCategory),
      RecText("BlogCoolURL", &BlogRec::BlogCoolURL),
      RecInt("BlogPageType", &BlogRec::BlogPageType),
      RecText("BlogPageName", &BlogRec::BlogPageName),
      RecText("BlogKeywords", &BlogRec::BlogKeywords),
      RecText("BlogTeaser", &BlogRec::BlogTeaser),
      RecText("BlogSidebar", &BlogRec::BlogSidebar),
      RecText("BlogExtra1", &BlogRec::BlogExtra1),
      RecText("BlogExtra2", &BlogRec::BlogExtra2),
      RecText("BlogTitle1", &BlogRec::BlogTitle1),
      RecText("BlogTitle2", &BlogRec::BlogTitle2),
      RecText("BlogMetaDesc", &BlogRec::BlogMetaDesc),
      RecInt("BlogCategory2", &BlogRec::BlogCategory2),
      RecInt("BlogCategory3", &BlogRec::BlogCategory3),
  };
  return fields;
}

}  // namespace

// Lengths count bytes, not characters. A title "Hello" becomes "BlogTitle 5", a line break,
// "Hello" and another line break; a text with its own line breaks needs no escaping because the
// reader goes by the length.
std::string EncodeRecoveredRecord(const RecoveredRecord& copy) {
  std::string out(kMagic);
  for (const Field& f : Fields()) {
    std::string value = f.get(copy);
    out += f.name;
    out += ' ';
    out += std::to_string(value.size());
    out += '\n';
    out += value;
    out += '\n';
  }
  return out;
}

std::optional<RecoveredRecord> DecodeRecoveredRecord(std::string_view text) {
  if (text.substr(0, kMagic.size()) != kMagic) return std::nullopt;
  std::size_t pos = kMagic.size();
  RecoveredRecord copy;
  std::size_t seen = 0;
  while (pos < text.size()) {
    std::size_t eol = text.find('\n', pos);
    if (eol == std::string_view::npos) return std::nullopt;
    std::string_view head = text.substr(pos, eol - pos);
    std::size_t blank = head.rfind(' ');
    if (blank == std::string_view::npos) return std::nullopt;
    std::string name(head.substr(0, blank));
    std::size_t length = 0;
    std::string_view digits = head.substr(blank + 1);
    auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), length);
    if (ec != std::errc() || p != digits.data() + digits.size()) return std::nullopt;
    pos = eol + 1;
    // The order of the tests keeps the unsigned subtraction from wrapping. With 6 bytes left, a
    // length of 7 fails the first test, 6 leaves no room for the closing line break and fails the
    // second, and 5 goes on to the check of that byte.
    if (length > text.size() - pos || text.size() - pos - length < 1 ||
        text[pos + length] != '\n')
      return std::nullopt;
    std::string value(text.substr(pos, length));
    pos += length + 1;
    // A name not in the table is passed over without being counted.
    for (const Field& f : Fields()) {
      if (name != f.name) continue;
      if (!f.set(copy, value)) return std::nullopt;
      ++seen;
    }
  }
  // A copy written by this program names every field; fewer means it is not one.
  if (seen != Fields().size()) return std::nullopt;
  if (copy.blogFunction != kEntryMode && copy.blogFunction != kCategoryMode) return std::nullopt;
  return copy;
}

// The empty path is tested first because PathFor would turn it into ".recover", a file in the
// current directory. The mode and target set here go into each copy that save writes.
RecoveryCopy::RecoveryCopy(fs::path blogFile, int blogFunction, int32_t targetKey)
    : path_(blogFile.empty() ? fs::path() : PathFor(blogFile, blogFunction)) {
  last_.blogFunction = blogFunction;
  last_.targetKey = targetKey;
}

fs::path RecoveryCopy::PathFor(const fs::path& blogFile, int blogFunction) {
  fs::path p = blogFile;
  // Appends to the file name itself and adds no separator: "site.zdb" becomes "site.zdb.recover",
  // or "site.zdb.category.recover" for a category.
  p += blogFunction == kCategoryMode ? ".category.recover" : ".recover";
  return p;
}

bool RecoveryCopy::save(const BlogRec& rec) {
  if (path_.empty()) return true;
  // written_ is tested too because last_ starts with a default record; without it, a first save of
  // an equal record would write no file.
  if (written_ && last_.rec == rec) return true;
  // Built apart from last_, so a failed write leaves the memory of the last good copy unchanged.
  RecoveredRecord next = last_;
  next.rec = rec;
  try {
    WriteFileAtomically(path_, EncodeRecoveredRecord(next));
  } catch (const LarkError&) {
    return false;
  }
  last_ = std::move(next);
  written_ = true;
  return true;
}

void RecoveryCopy::remove() {
  if (path_.empty()) return;
  // With an error code the removal does not throw. Callers come here after their commit, where an
  // exception would make stored work look failed.
  std::error_code ec;
  fs::remove(path_, ec);
  written_ = false;
}

std::optional<RecoveredRecord> RecoveryCopy::Read(const fs::path& blogFile, int blogFunction) {
  fs::path path = PathFor(blogFile, blogFunction);
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return std::nullopt;
  try {
    std::optional<RecoveredRecord> copy = DecodeRecoveredRecord(ReadWholeFile(path));
    // The mode inside the file must agree with the one its name stands for, or the record would
    // open in the wrong editor mode.
    if (copy && copy->blogFunction != blogFunction) return std::nullopt;
    return copy;
  } catch (const LarkError&) {
    return std::nullopt;
  }
}

namespace {

std::optional<int32_t> OfferOne(RecordContext& ctx, RecordEditor& editor, int blogFunction) {
  std::optional<RecoveredRecord> copy = RecoveryCopy::Read(ctx.blog.path(), blogFunction);
  if (!copy) return std::nullopt;
  bool category = copy->blogFunction == kCategoryMode;
  std::string title = copy->rec.BlogTitle.empty() ? "(no title)" : copy->rec.BlogTitle;
  // Takes over the old target key, so if this run stops as well, the next copy still names the row
  // it came from.
  RecoveryCopy recovery(ctx.blog.path(), copy->blogFunction, copy->targetKey);
  if (!ctx.prompt.confirmYesNo(std::string("Larkpage stopped while ") +
                               (category ? "a category" : "an entry") +
                               " was open in the editor. A copy of it was kept:\n\n" + title +
                               "\n\nOpen it in the editor again? (No discards the copy.)")) {
    recovery.remove();
    return std::nullopt;
  }
  BlogRec rec = copy->rec;
  // The copy on disk stays until the record is stored, should this run stop too.
  recovery.save(rec);
  if (!editor.editRecord(copy->blogFunction, rec, &recovery)) {
    recovery.remove();
    return std::nullopt;
  }
  SQLite::Database& db = StoreHandle(ctx.blog).sqlite();
  StepTransaction tx(db);
  int32_t key;
  if (category) {
    // A copy with target 12 updates row 12 if it still exists. With target -1, or with row 12
    // deleted since, the record is inserted and gets a new key.
    if (copy->targetKey > 0 && ReadCategoryRec(db, copy->targetKey)) {
      key = copy->targetKey;
      UpdateCategory(db, key, rec);
    } else {
      key = InsertCategory(db, rec);
    }
  } else {
    if (copy->targetKey > 0 && ReadEntry(db, copy->targetKey)) {
      // The key is set in the record as well, because UpdateEntry finds its row through it. The
      // version is kept before the update, as in EditEntry.
      key = rec.BlogKey = copy->targetKey;
      KeepEntryVersion(db, key, &rec, ctx.clock.now(), VersionLimitsOf(ctx.blog.options()));
      UpdateEntry(db, rec);
    } else {
      key = InsertEntry(db, rec);
    }
  }
  tx.commit();
  recovery.remove();
  return key;
}

}  // namespace

// Counts the keys that come back: an entry saved and a category discarded give 1.
int OfferRecovery(RecordContext& ctx, RecordEditor& editor) {
  int written = 0;
  for (int mode : {kEntryMode, kCategoryMode})
    if (OfferOne(ctx, editor, mode)) ++written;
  return written;
}

}  // namespace lark
