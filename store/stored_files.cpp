/*
 * Keeps pictures and extra files as rows of two similar SQLite tables, served by one set of
 * helpers that take the table and column names from a StoredTable. Adding a file settles its name,
 * asks before replacing, reads the bytes and only then swaps the rows in one transaction.
 * InsertStored writes the row first and fills in checksum and size from what it reads back. The
 * lists select everything but the bytes, which are fetched by key when needed.
 */
#include "store/stored_files.h"

#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>

#include <algorithm>
#include <cctype>
#include <system_error>

#include "base/errors.h"
#include "base/file_io.h"
#include "base/safe_name.h"
#include "store/blog_db.h"
#include "store/blog_schema.h"
#include "store/crc32.h"
#include "store/field_codec.h"
#include "store/image_size.h"
#include "store/step_transaction.h"
#include "base/text.h"

namespace lark {

namespace fs = std::filesystem;

namespace {

// The two tables differ only in their column names, their question and the picture's
// dimensions.
struct StoredTable {
  // These names are joined into the SQL text, so they must stay constants of the program; user
  // values are bound as parameters instead.
  const char* table;
  const char* key;
  const char* name;
  const char* data;
  const char* crc;
  const char* date;
  const char* size;
  const char* noun;  // in the questions: "Blog Picture", "Blog File"
  // Also selects the table definition that AddStored takes the name's length limit from.
  bool picture;
};

const StoredTable kPictures{"tblPictures",     "BlogPictureKey",  "BlogPictureName",
                            "BlogPicture",     "BlogPictureCRC",  "BlogPictureDate",
                            "BlogPictureSize", "Blog Picture",    true};
const StoredTable kFiles{"tblFiles",     "BlogFileKey", "BlogFileName", "BlogFile",   "BlogFileCRC",
                         "BlogFileDate", "BlogFileSize", "Blog File",   false};

// Two C strings cannot be added with +; starting the chain with a std::string makes the rest of it
// join.
std::string S(const char* a) { return a; }

struct Found {
  int32_t key;
  std::string date;
};

// The first row of that name in the name index, which ignores case.
std::optional<Found> FindByName(StoreHandle db, const StoredTable& t,
                                const std::string& name) {
  // NOCASE folds ASCII letters only: "Cat.JPG" finds "cat.jpg", but "É.jpg" does not find "é.jpg".
  // Among rows with equal names the lowest key wins, and only that row is replaced.
  SQLite::Statement q(db, "SELECT " + S(t.key) + ", " + t.date + " FROM " + t.table + " WHERE " +
                              t.name + " = ? COLLATE NOCASE ORDER BY " + t.name +
                              " COLLATE NOCASE, " + t.key + " LIMIT 1");
  q.bind(1, name);
  if (!q.executeStep()) return std::nullopt;
  return Found{q.getColumn(0).getInt(), ReadText(q.getColumn(1))};
}

std::string LowerExtension(const fs::path& path) {
  return AsciiLower(path.extension().string());
}

// Height and width by the name's extension; -1 and -1 for kinds that are not measured.
std::pair<int32_t, int32_t> MeasurePicture(const fs::path& path) {
  // The extension is that of the file on disk, not of the stored name. "A.PNG" is measured as
  // ".png", while ".jpeg" matches no case and gives -1 and -1.
  std::string ext = LowerExtension(path);
  ImageSize size;
  if (ext == ".jpg")
    size = GetJpegSize(path);
  else if (ext == ".gif")
    size = GetGifSize(path);
  else if (ext == ".png")
    size = GetPngSize(path);
  else
    return {-1, -1};
  // Height comes first; InsertStored unpacks the pair in this order.
  return {size.height, size.width};
}

// One new row with the bytes, their checksum and size as read back, and for a picture
// its dimensions as the name's extension says to measure them from path.
int32_t InsertStored(StoreHandle db, const StoredTable& t, const std::string& name,
                     const std::string& bytes, const DateTime& now, const fs::path& path) {
  SQLite::Statement ins(db, "INSERT INTO " + S(t.table) + " (" + t.name + ", " + t.data + ", " +
                                t.date + ") VALUES (?, ?, ?)");
  ins.bind(1, name);
  BindBlob(ins, 2, bytes);
  ins.bind(3, now.toStorage());
  ins.exec();
  // SQLite keeps the last row id per connection, so it is read before anything else can insert on
  // this one.
  const int32_t key = static_cast<int32_t>(db.sqlite().getLastInsertRowid());
  // Checksum and size describe what the blog file holds, read back from it.
  int32_t crc = -1;
  int64_t storedSize = static_cast<int64_t>(bytes.size());
  // A LarkError while reading back does not lose the row: it stays with checksum -1 and the size
  // of the bytes passed in. An SQLite exception is not caught here and reaches the caller.
  try {
    SQLite::Statement back(db, "SELECT " + S(t.data) + " FROM " + t.table + " WHERE " + t.key +
                                   " = ?");
    back.bind(1, key);
    if (back.executeStep()) {
      std::string stored = ReadBlob(back.getColumn(0));
      crc = CalculateCRC32String(stored);
      storedSize = static_cast<int64_t>(stored.size());
    }
  } catch (const LarkError&) {
    crc = -1;
  }
  // The row is already inserted at this point, so callers need an open transaction that undoes it
  // when this throws. The check also makes the cast to 32 bits below exact.
  if (storedSize > INT32_MAX) throw LarkError("\"" + name + "\" is too large to keep in a blog");
  SQLite::Statement set(db, "UPDATE " + S(t.table) + " SET " + t.crc + " = ?, " + t.size +
                                " = ? WHERE " + t.key + " = ?");
  set.bind(1, crc);
  set.bind(2, static_cast<int32_t>(storedSize));
  set.bind(3, key);
  set.exec();
  if (t.picture) {
    auto [height, width] = MeasurePicture(path);
    SQLite::Statement dims(db,
                           "UPDATE tblPictures SET BlogPictureType = '0', "
                           "BlogPictureHeight = ?, BlogPictureWidth = ? WHERE BlogPictureKey = ?");
    dims.bind(1, height);
    dims.bind(2, width);
    dims.bind(3, key);
    dims.exec();
  }
  return key;
}

AddResult AddStored(RecordContext& ctx, const StoredTable& t, const fs::path& path) {
  StoreHandle db = ctx.blog;
  // The name is cut before it is checked, looked up and stored, so all three steps work on the
  // same text.
  const std::string name =
      CutToChars(path.filename().string(),
                 static_cast<std::size_t>(StringFieldSize(t.picture ? PicturesTableDef()
                                                                    : FilesTableDef(),
                                                          t.name)));
  if (!IsSafeLeafName(name))
    return {AddOutcome::Failed, -1, "\"" + path.string() + "\" does not end in a plain file name"};

  std::optional<Found> existing = FindByName(db, t, name);
  // Without a row of that name no question is asked. The question comes before the file is read,
  // so an unreadable file can still fail after the user agreed, with the old row untouched.
  if (existing && !ctx.prompt.confirmOkCancel("Replace " + S(t.noun) + "? \n\n" + name +
                                              "\n\n ( Added " + existing->date + ")."))
    return {AddOutcome::Cancelled, -1, {}};

  // With an error code a missing path counts as not a regular file instead of throwing.
  std::error_code ec;
  if (!fs::is_regular_file(path, ec))
    return {AddOutcome::Failed, -1, "\"" + path.string() + "\" is not a file that can be read"};
  std::string bytes;
  try {
    bytes = ReadWholeFile(path);
  } catch (const LarkError& e) {
    return {AddOutcome::Failed, -1, e.what()};
  }

  try {
    // The bytes are already in memory, so a file that cannot be read never costs the old row. When
    // a step below throws, tx is destroyed before the handler runs, and both the delete and the
    // insert are rolled back.
    StepTransaction tx(db);
    if (existing) {
      SQLite::Statement del(db, "DELETE FROM " + S(t.table) + " WHERE " + t.key + " = ?");
      del.bind(1, existing->key);
      del.exec();
    }
    // A replacement is a new row whose key may differ from the old one, so callers must go on with
    // the key in the result.
    const int32_t key = InsertStored(db, t, name, bytes, ctx.clock.now(), path);
    tx.commit();
    return {AddOutcome::Added, key, {}};
  } catch (const LarkError& e) {
    return {AddOutcome::Failed, -1, e.what()};
  } catch (const SQLite::Exception& e) {
    return {AddOutcome::Failed, -1, e.what()};
  }
}

bool RemoveStored(RecordContext& ctx, const StoredTable& t, int32_t key) {
  StoreHandle db = ctx.blog;
  SQLite::Statement q(db, "SELECT " + S(t.name) + ", " + t.date + " FROM " + t.table + " WHERE " +
                              t.key + " = ?");
  q.bind(1, key);
  // False means either that the row is gone or that the user declined; callers cannot tell which.
  if (!q.executeStep()) return false;
  std::string name = ReadText(q.getColumn(0));
  std::string date = ReadText(q.getColumn(1));
  // Ends the read before the prompt, so this statement does not keep the blog file locked while
  // the user decides.
  q.reset();
  if (!ctx.prompt.confirmOkCancel("Remove " + S(t.noun) + "? \n\n" + name + "\n\n ( Added " +
                                  date + ")."))
    return false;
  StepTransaction tx(db);
  SQLite::Statement del(db, "DELETE FROM " + S(t.table) + " WHERE " + t.key + " = ?");
  del.bind(1, key);
  del.exec();
  tx.commit();
  return true;
}

std::string ReadBytes(StoreHandle db, const StoredTable& t, int32_t key) {
  SQLite::Statement q(db, "SELECT " + S(t.data) + " FROM " + t.table + " WHERE " + t.key + " = ?");
  q.bind(1, key);
  // A missing row gives an empty string, just like a stored file of no bytes. Callers that must
  // tell them apart look for the row first, as SaveFileAs does, or use StoredBytesReader.
  if (!q.executeStep()) return {};
  return ReadBlob(q.getColumn(0));
}

// ReadPicture takes these columns by position, so the order here and the indexes there must change
// together. The same holds for kFileColumns and ReadFile.
const char* const kPictureColumns =
    "BlogPictureKey, BlogPictureName, BlogPictureDate, BlogPictureCRC, BlogPictureSize, "
    "BlogPictureHeight, BlogPictureWidth";
const char* const kFileColumns =
    "BlogFileKey, BlogFileName, BlogFileDate, BlogFileCRC, BlogFileSize";

PictureRow ReadPicture(SQLite::Statement& q) {
  PictureRow r;
  r.key = q.getColumn(0).getInt();
  r.name = ReadText(q.getColumn(1));
  r.date = ReadText(q.getColumn(2));
  r.crc = ReadInt(q.getColumn(3));
  r.size = ReadInt(q.getColumn(4));
  // SQLite turns NULL into 0 when read as an integer, so NULL is tested first to give -1, the
  // value of an unmeasured picture.
  r.height = q.getColumn(5).isNull() ? -1 : q.getColumn(5).getInt();
  r.width = q.getColumn(6).isNull() ? -1 : q.getColumn(6).getInt();
  return r;
}

StoredFileRow ReadFile(SQLite::Statement& q) {
  StoredFileRow r;
  r.key = q.getColumn(0).getInt();
  r.name = ReadText(q.getColumn(1));
  r.date = ReadText(q.getColumn(2));
  r.crc = ReadInt(q.getColumn(3));
  r.size = ReadInt(q.getColumn(4));
  return r;
}

}  // namespace

AddResult AddPicture(RecordContext& ctx, const fs::path& path) {
  return AddStored(ctx, kPictures, path);
}

AddResult AddFile(RecordContext& ctx, const fs::path& path) { return AddStored(ctx, kFiles, path); }

bool RemovePicture(RecordContext& ctx, int32_t currentKey) {
  return RemoveStored(ctx, kPictures, currentKey);
}

bool RemoveFile(RecordContext& ctx, int32_t currentKey) {
  return RemoveStored(ctx, kFiles, currentKey);
}

bool SaveFileAs(StoreHandle db, int32_t currentKey, const fs::path& target) {
  // Without this check a missing row would overwrite the target with an empty file.
  if (!ReadFileRow(db, currentKey)) return false;
  WriteFileAtomically(target, ReadBytes(db, kFiles, currentKey));
  return true;
}

fs::path SaveFileAsSuggestion(const fs::path& programFolder, const std::string& storedName) {
  // Joining an absolute path to a folder drops the folder, so only a plain name is joined.
  if (!IsSafeLeafName(storedName)) return programFolder;
  return programFolder / storedName;
}

std::vector<PictureRow> ReadPictureList(StoreHandle db) {
  std::vector<PictureRow> rows;
  SQLite::Statement q(db, S("SELECT ") + kPictureColumns +
                              " FROM tblPictures ORDER BY BlogPictureName COLLATE NOCASE, "
                              "BlogPictureKey");
  while (q.executeStep()) rows.push_back(ReadPicture(q));
  return rows;
}

std::vector<StoredFileRow> ReadFileList(StoreHandle db) {
  std::vector<StoredFileRow> rows;
  SQLite::Statement q(db, S("SELECT ") + kFileColumns +
                              " FROM tblFiles ORDER BY BlogFileName COLLATE NOCASE, BlogFileKey");
  while (q.executeStep()) rows.push_back(ReadFile(q));
  return rows;
}

std::optional<PictureRow> ReadPictureRow(StoreHandle db, int32_t key) {
  SQLite::Statement q(db, S("SELECT ") + kPictureColumns +
                              " FROM tblPictures WHERE BlogPictureKey = ?");
  q.bind(1, key);
  if (!q.executeStep()) return std::nullopt;
  return ReadPicture(q);
}

std::optional<StoredFileRow> ReadFileRow(StoreHandle db, int32_t key) {
  SQLite::Statement q(db, S("SELECT ") + kFileColumns + " FROM tblFiles WHERE BlogFileKey = ?");
  q.bind(1, key);
  if (!q.executeStep()) return std::nullopt;
  return ReadFile(q);
}

std::string ReadPictureBytes(StoreHandle db, int32_t key) {
  return ReadBytes(db, kPictures, key);
}

std::string ReadStoredFileBytes(StoreHandle db, int32_t key) {
  return ReadBytes(db, kFiles, key);
}

namespace {

const StoredTable& TableOf(StoredKind kind) {
  // Every kind but Pictures falls to tblFiles, so a new StoredKind needs a case of its own here.
  return kind == StoredKind::Pictures ? kPictures : kFiles;
}

}  // namespace

std::vector<StoredItem> ListStoredItems(StoreHandle db, StoredKind kind) {
  const StoredTable& t = TableOf(kind);
  std::vector<StoredItem> items;
  SQLite::Statement q(db, "SELECT " + S(t.key) + ", " + t.name + ", " + t.crc + " FROM " +
                              t.table + " ORDER BY " + t.name + " COLLATE NOCASE, " + t.key);
  while (q.executeStep())
    items.push_back({q.getColumn(0).getInt64(), ReadText(q.getColumn(1)), ReadInt(q.getColumn(2))});
  return items;
}

StoredBytesReader::StoredBytesReader(StoreHandle db, StoredKind kind)
    : query_(db, "SELECT " + S(TableOf(kind).data) + " FROM " + TableOf(kind).table + " WHERE " +
                     TableOf(kind).key + " = ?") {}

std::optional<std::string> StoredBytesReader::read(int64_t key) {
  // SQLite refuses to bind to a statement that has been stepped and not reset, which is how an
  // earlier call leaves it when it found no row or threw.
  query_.reset();
  query_.bind(1, key);
  if (!query_.executeStep()) return std::nullopt;
  std::string bytes = ReadBlob(query_.getColumn(0));
  // Ends the read once the bytes are copied, so no read stays open between calls.
  query_.reset();
  return bytes;
}

std::optional<std::string> ReadPictureBytesApart(const fs::path& blogFile, int64_t key) {
  try {
    // Opening read-only never creates a missing blog file; it throws, and the caller gets nothing.
    SQLite::Database db(blogFile.string(), SQLite::OPEN_READONLY);
    // Waits up to 2000 milliseconds for a writer's lock before the read fails.
    db.setBusyTimeout(2000);
    // Declared after db, so the statement is finalized before its connection closes.
    StoredBytesReader reader(db, StoredKind::Pictures);
    return reader.read(key);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

bool BlogHasPictureOrFile(StoreHandle db, const std::string& name) {
  // LIMIT 1 applies to the whole union, so one match in either table is enough. Each half has its
  // own placeholder, hence the two binds of the same name.
  SQLite::Statement p(db,
                      "SELECT 1 FROM tblPictures WHERE BlogPictureName = ? COLLATE NOCASE "
                      "UNION ALL "
                      "SELECT 1 FROM tblFiles WHERE BlogFileName = ? COLLATE NOCASE LIMIT 1");
  p.bind(1, name);
  p.bind(2, name);
  return p.executeStep();
}

int32_t StoreItemFromFile(StoreHandle db, StoredKind kind, const fs::path& path,
                          const std::string& name, const DateTime& now) {
  const StoredTable& t = TableOf(kind);
  if (!IsSafeLeafName(name)) throw LarkError("\"" + name + "\" is not a plain file name");
  const std::string bytes = ReadWholeFile(path);
  // Existing names are not looked up here, so a second row of the same name can arise.
  // InsertStored runs several statements and may throw between them, which is why the caller must
  // hold a transaction.
  return InsertStored(db, t, name, bytes, now, path);
}

}  // namespace lark
