// The way the rest of the program reaches the blog file: it passes a StoreHandle (made
// from the open BlogDb) to the store's functions and never holds the connection itself,
// so that every statement is written here, in store/. The build checks that no file
// outside store/ names SQLite or asks a handle for its connection.
#pragma once

namespace SQLite {
class Database;
}

namespace lark {

class BlogDb;

class StoreHandle {
 public:
  // Throws LarkError "No blog is open" when the blog is closed.
  StoreHandle(BlogDb& blog);  // NOLINT(google-explicit-constructor): a blog is a handle
  // The store's own code and the tests of the file format open connections themselves.
  StoreHandle(SQLite::Database& db) : db_(&db) {}  // NOLINT(google-explicit-constructor)

  // For store/ only: the connection statements run on.
  SQLite::Database& sqlite() const { return *db_; }
  operator SQLite::Database&() const { return *db_; }  // NOLINT(google-explicit-constructor)

 private:
  SQLite::Database* db_;
};

}  // namespace lark
