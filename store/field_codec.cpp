#include "store/field_codec.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "base/errors.h"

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

namespace {

// Every entry body of a generation run is inflated, so one stream per thread is kept
// and reset instead of allocating zlib's state and window for each field.
class Inflater {
 public:
  Inflater() {
    if (inflateInit(&zs_) != Z_OK) throw LarkError("Could not start zlib inflate");
  }
  ~Inflater() { inflateEnd(&zs_); }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  std::string inflateAll(const void* data, std::size_t size) {
    if (inflateReset(&zs_) != Z_OK) throw LarkError("Could not start zlib inflate");
    zs_.next_in = const_cast<Bytef*>(static_cast<const Bytef*>(data));
    zs_.avail_in = static_cast<uInt>(size);
    // Texts usually shrink to a third or less; start there and double as needed.
    std::string out(std::max<std::size_t>(size * 4, 256), '\0');
    std::size_t used = 0;
    for (;;) {
      zs_.next_out = reinterpret_cast<Bytef*>(out.data() + used);
      zs_.avail_out = static_cast<uInt>(out.size() - used);
      const int rc = inflate(&zs_, Z_NO_FLUSH);
      used = out.size() - zs_.avail_out;
      if (rc == Z_STREAM_END) break;
      if (rc != Z_OK && rc != Z_BUF_ERROR)
        throw LarkError("A compressed field of the blog file is damaged");
      if (zs_.avail_out != 0) {
        // Room was left, so the input ran out before the stream's end.
        throw LarkError("A compressed field of the blog file is cut short");
      }
      out.resize(out.size() * 2);
    }
    out.resize(used);
    return out;
  }

 private:
  z_stream zs_{};
};

// Every entry body of a generation run is inflated, and zlib's inflate was half the time
// of the threads that unpack them: libdeflate reads a whole stream into a buffer at two
// to three times the speed. Whatever it cannot read (damaged, cut short, a preset
// dictionary) is read again by zlib, whose result or error is then the one given, so the
// two can only differ in speed.
class WholeStreamInflater {
 public:
  WholeStreamInflater() : decompressor_(libdeflate_alloc_decompressor()) {}

  bool inflateAll(const void* data, std::size_t size, std::string& out) {
    if (!decompressor_) return false;
    // Texts usually shrink to a third or less; start there and double as needed. The
    // buffer is kept for the next field, so the result is copied out at its own size.
    std::size_t room = std::max<std::size_t>(size * 4, 256);
    for (;;) {
      if (buffer_.size() < room) buffer_.resize(room);
      std::size_t made = 0;
      const libdeflate_result rc = libdeflate_zlib_decompress(
          decompressor_.get(), data, size, buffer_.data(), buffer_.size(), &made);
      if (rc == LIBDEFLATE_SUCCESS) {
        out.assign(buffer_.data(), made);
        // A huge field does not keep its buffer on this thread for the rest of the run.
        if (buffer_.size() > kKeptBuffer) std::vector<char>().swap(buffer_);
        return true;
      }
      if (rc != LIBDEFLATE_INSUFFICIENT_SPACE) return false;
      room = buffer_.size() * 2;
    }
  }

 private:
  static constexpr std::size_t kKeptBuffer = 1 << 20;
  struct Free {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
  };
  std::unique_ptr<libdeflate_decompressor, Free> decompressor_;
  std::vector<char> buffer_;
};

}  // namespace

std::string ZlibInflate(const void* data, std::size_t size) {
  thread_local WholeStreamInflater whole;
  std::string out;
  if (whole.inflateAll(data, size, out)) return out;
  thread_local Inflater inflater;
  return inflater.inflateAll(data, size);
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
  // Written always as a zlib stream; read like a MEMO, so that a value some other tool
  // stored as plain text still comes back.
  return ReadMemo(column);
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
