#include "store/field_codec.h"

#include <zlib.h>

#include "app/core/errors.h"

namespace lark {

std::string ZlibCompress(const std::string& bytes) {
  uLongf bound = compressBound(static_cast<uLong>(bytes.size()));
  std::string out(bound, '\0');
  int rc = compress2(reinterpret_cast<Bytef*>(out.data()), &bound,
                     reinterpret_cast<const Bytef*>(bytes.data()),
                     static_cast<uLong>(bytes.size()), 9);
  if (rc != Z_OK) throw LarkError("Could not compress a field (zlib error " + std::to_string(rc) + ")");
  out.resize(bound);
  return out;
}

std::string ZlibInflate(const void* data, std::size_t size) {
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) throw LarkError("Could not start zlib inflate");
  zs.next_in = const_cast<Bytef*>(static_cast<const Bytef*>(data));
  zs.avail_in = static_cast<uInt>(size);
  std::string out;
  char buffer[65536];
  int rc;
  do {
    zs.next_out = reinterpret_cast<Bytef*>(buffer);
    zs.avail_out = sizeof buffer;
    rc = inflate(&zs, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) {
      inflateEnd(&zs);
      throw LarkError("A compressed field of the blog file is damaged");
    }
    out.append(buffer, sizeof buffer - zs.avail_out);
    if (rc == Z_OK && zs.avail_in == 0 && zs.avail_out != 0) {
      inflateEnd(&zs);
      throw LarkError("A compressed field of the blog file is cut short");
    }
  } while (rc != Z_STREAM_END);
  inflateEnd(&zs);
  return out;
}

void BindMemo(SQLite::Statement& statement, int index, const std::string& text) {
  if (text.empty()) {
    statement.bind(index);
    return;
  }
  // Short texts never shrink; skip the work for them.
  if (text.size() > 64) {
    std::string packed = ZlibCompress(text);
    if (packed.size() < text.size()) {
      statement.bind(index, packed.data(), static_cast<int>(packed.size()));
      return;
    }
  }
  statement.bind(index, text);
}

void BindBlob(SQLite::Statement& statement, int index, const std::string& bytes) {
  if (bytes.empty()) {
    statement.bind(index);
    return;
  }
  std::string packed = ZlibCompress(bytes);
  statement.bind(index, packed.data(), static_cast<int>(packed.size()));
}

void BindNullable(SQLite::Statement& statement, int index, const std::string& text) {
  if (text.empty())
    statement.bind(index);
  else
    statement.bind(index, text);
}

std::string ReadMemo(const SQLite::Column& column) {
  if (column.isNull()) return {};
  if (column.isBlob()) {
    int size = column.getBytes();
    if (size == 0) return {};
    return ZlibInflate(column.getBlob(), static_cast<std::size_t>(size));
  }
  return column.getString();
}

std::string ReadBlob(const SQLite::Column& column) {
  if (column.isNull()) return {};
  if (column.isBlob()) {
    int size = column.getBytes();
    if (size == 0) return {};
    return ZlibInflate(column.getBlob(), static_cast<std::size_t>(size));
  }
  return column.getString();
}

std::string ReadText(const SQLite::Column& column) {
  if (column.isNull()) return {};
  return column.getString();
}

int ReadInt(const SQLite::Column& column) {
  if (column.isNull()) return 0;
  return column.getInt();
}

}  // namespace lark
