// How long texts (MEMO) and bytes (BLOB) are held in the blog file: a MEMO is plain
// UTF-8 text or a zlib stream of it, whichever is smaller; a BLOB is always a zlib
// stream. Readers accept both forms of a MEMO and NULL as empty.
#pragma once
#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Statement.h>

#include <string>

namespace lark {

std::string ZlibCompress(const std::string& bytes);
// Throws LarkError on a damaged stream.
std::string ZlibInflate(const void* data, std::size_t size);

void BindMemo(SQLite::Statement& statement, int index, const std::string& text);
void BindBlob(SQLite::Statement& statement, int index, const std::string& bytes);
void BindNullable(SQLite::Statement& statement, int index, const std::string& text);

std::string ReadMemo(const SQLite::Column& column);
std::string ReadBlob(const SQLite::Column& column);
std::string ReadText(const SQLite::Column& column);
int ReadInt(const SQLite::Column& column);

}  // namespace lark
