/*
 * Moves BlogRec values into and out of tblBlog. Reads go through ReadRow, which takes columns by
 * position in the order of kEntryColumns; writes go through BindEntryFields, which numbers the
 * same columns from 1 without the key. The list, the reader, the binder and the INSERT and UPDATE
 * texts share that order, so a new or moved column has to change in all of them together.
 * ReadAllEntries can leave compressed texts packed for UnpackText to inflate later.
 */
#include "store/entries.h"

#include "store/blog_schema.h"
#include "store/field_codec.h"
#include "base/text.h"

namespace lark {

const char* const kEntryColumns =
    "BlogKey, BlogDateTime, BlogTitle, BlogText, BlogCategory, BlogCoolURL, BlogPageType, "
    "BlogPageName, BlogKeywords, BlogTeaser, BlogSidebar, BlogExtra1, BlogExtra2, BlogTitle1, "
    "BlogTitle2, BlogMetaDesc, BlogCategory2, BlogCategory3";

namespace {

// NULL and 0 both read as -1, so callers see one value for no category.
int32_t ReadCategory(const SQLite::Column& c) {
  if (c.isNull()) return -1;
  int v = c.getInt();
  return v == 0 ? -1 : v;
}

// The counterpart of ReadCategory: a stored 0 reads as -1 and is saved as NULL, while 7 stays 7.
void BindCategory(SQLite::Statement& s, int index, int32_t category) {
  if (category <= 0)
    s.bind(index);  // none is stored empty
  else
    s.bind(index, category);
}

// Binds every column but the key, in table order, from index 1.
void BindEntryFields(SQLite::Statement& s, const BlogRec& e) {
  const TableDef& t = BlogTableDef();
  // Shortens text to the size the layout gives the field, without an error. The memo fields bypass
  // it and are stored at full length.
  auto cut = [&](const std::string& field, const std::string& value) {
    return CutToChars(value, static_cast<std::size_t>(StringFieldSize(t, field)));
  };
  s.bind(1, e.BlogDateTime.toStorage());
  BindNullable(s, 2, cut("BlogTitle", e.BlogTitle));
  BindMemo(s, 3, e.BlogText);
  BindCategory(s, 4, e.BlogCategory);
  BindNullable(s, 5, cut("BlogCoolURL", e.BlogCoolURL));
  s.bind(6, e.BlogPageType);
  BindNullable(s, 7, cut("BlogPageName", e.BlogPageName));
  BindNullable(s, 8, cut("BlogKeywords", e.BlogKeywords));
  BindMemo(s, 9, e.BlogTeaser);
  BindMemo(s, 10, e.BlogSidebar);
  BindMemo(s, 11, e.BlogExtra1);
  BindMemo(s, 12, e.BlogExtra2);
  BindNullable(s, 13, cut("BlogTitle1", e.BlogTitle1));
  BindNullable(s, 14, cut("BlogTitle2", e.BlogTitle2));
  BindNullable(s, 15, cut("BlogMetaDesc", e.BlogMetaDesc));
  BindCategory(s, 16, e.BlogCategory2);
  BindCategory(s, 17, e.BlogCategory3);
}

}  // namespace

namespace {

// Reads a row; with packedText given, a compressed BlogText is left in it instead.
BlogRec ReadRow(SQLite::Statement& q, std::string* packedText) {
  BlogRec e;
  e.BlogKey = ReadInt(q.getColumn(0));
  // A time that does not parse becomes a default DateTime instead of stopping the read.
  e.BlogDateTime = DateTime::fromStorage(ReadText(q.getColumn(1))).value_or(DateTime{});
  e.BlogTitle = ReadText(q.getColumn(2));
  const SQLite::Column text = q.getColumn(3);
  // Only a non-empty blob stays packed; NULL, plain text and an empty blob go through ReadMemo and
  // leave packedText untouched.
  if (packedText && text.isBlob() && text.getBytes() > 0)
    packedText->assign(static_cast<const char*>(text.getBlob()),
                       static_cast<std::size_t>(text.getBytes()));
  else
    e.BlogText = ReadMemo(text);
  e.BlogCategory = ReadCategory(q.getColumn(4));
  e.BlogCoolURL = ReadText(q.getColumn(5));
  e.BlogPageType = ReadInt(q.getColumn(6));
  e.BlogPageName = ReadText(q.getColumn(7));
  e.BlogKeywords = ReadText(q.getColumn(8));
  e.BlogTeaser = ReadMemo(q.getColumn(9));
  e.BlogSidebar = ReadMemo(q.getColumn(10));
  e.BlogExtra1 = ReadMemo(q.getColumn(11));
  e.BlogExtra2 = ReadMemo(q.getColumn(12));
  e.BlogTitle1 = ReadText(q.getColumn(13));
  e.BlogTitle2 = ReadText(q.getColumn(14));
  e.BlogMetaDesc = ReadText(q.getColumn(15));
  e.BlogCategory2 = ReadCategory(q.getColumn(16));
  e.BlogCategory3 = ReadCategory(q.getColumn(17));
  return e;
}

}  // namespace

BlogRec ReadEntryRow(SQLite::Statement& q) { return ReadRow(q, nullptr); }

std::optional<BlogRec> ReadEntry(StoreHandle db, int32_t key) {
  SQLite::Statement q(db, std::string("SELECT ") + kEntryColumns + " FROM tblBlog WHERE BlogKey = ?");
  q.bind(1, key);
  if (!q.executeStep()) return std::nullopt;
  return ReadEntryRow(q);
}

int32_t InsertEntry(StoreHandle db, const BlogRec& entry) {
  SQLite::Statement s(db,
                      "INSERT INTO tblBlog (BlogDateTime, BlogTitle, BlogText, BlogCategory, "
                      "BlogCoolURL, BlogPageType, BlogPageName, BlogKeywords, BlogTeaser, "
                      "BlogSidebar, BlogExtra1, BlogExtra2, BlogTitle1, BlogTitle2, "
                      "BlogMetaDesc, BlogCategory2, BlogCategory3) "
                      "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
  BindEntryFields(s, entry);
  s.exec();
  // The rowid is that of the connection's latest insert, so it is read before another one can run.
  return static_cast<int32_t>(db.sqlite().getLastInsertRowid());
}

void UpdateEntry(StoreHandle db, const BlogRec& entry) {
  SQLite::Statement s(db,
                      "UPDATE tblBlog SET BlogDateTime=?, BlogTitle=?, BlogText=?, "
                      "BlogCategory=?, BlogCoolURL=?, BlogPageType=?, BlogPageName=?, "
                      "BlogKeywords=?, BlogTeaser=?, BlogSidebar=?, BlogExtra1=?, BlogExtra2=?, "
                      "BlogTitle1=?, BlogTitle2=?, BlogMetaDesc=?, BlogCategory2=?, "
                      "BlogCategory3=? WHERE BlogKey=?");
  BindEntryFields(s, entry);
  // The fields take 1 to 17, so the key is 18. A key that no row has changes nothing and raises no
  // error.
  s.bind(18, entry.BlogKey);
  s.exec();
}

void DeleteEntry(StoreHandle db, int32_t key) {
  SQLite::Statement s(db, "DELETE FROM tblBlog WHERE BlogKey = ?");
  s.bind(1, key);
  s.exec();
}

std::vector<BlogRec> ReadAllEntries(StoreHandle db, std::vector<std::string>* packedTexts) {
  std::vector<BlogRec> all;
  // Reserved up front: growing by doubling would touch twice the memory of the list,
  // which on a large blog costs more than counting the rows.
  const auto rows = static_cast<std::size_t>(db.sqlite().execAndGet("SELECT count(*) FROM tblBlog").getInt64());
  all.reserve(rows);
  if (packedTexts) {
    packedTexts->clear();
    packedTexts->reserve(rows);
  }
  SQLite::Statement q(db, std::string("SELECT ") + kEntryColumns +
                              " FROM tblBlog ORDER BY BlogDateTime DESC, BlogKey DESC");
  // Each row adds one string, even if it stays empty, so packedTexts[i] belongs to all[i].
  while (q.executeStep())
    all.push_back(ReadRow(q, packedTexts ? &packedTexts->emplace_back() : nullptr));
  return all;
}

std::string UnpackText(const std::string& packed) {
  // Empty means that the text is already in BlogText or that there is none. ZlibInflate would
  // throw on it, as the input ends before the stream does.
  return packed.empty() ? std::string() : ZlibInflate(packed.data(), packed.size());
}

}  // namespace lark
