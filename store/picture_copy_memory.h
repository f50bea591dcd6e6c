// What the resized copies of the blog's pictures were made from, so that a run whose
// pictures and widths have not changed knows every copy's checksum without decoding a
// picture. One row per file name:
//   a copy ("sunset-480w.webp"): Recipe is the checksum of what it is made from (see
//     generator/picture_copies.cpp), CopyCRC that of its bytes (0: it could not be made,
//     Note says why), CopyWidth and CopyHeight its size;
//   a picture ("sunset.jpg"): Recipe is the picture's checksum, CopyWidth and CopyHeight
//     its size upright (0 and 0 when its header could not be read, Note says why).
// A row is only a memory: a blog without the table, or with rows that no longer match,
// gets its copies made again, and the same libvips makes the same bytes.
#pragma once
#include "store/store_handle.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace lark {

struct PictureCopyRow {
  int32_t recipe = 0;
  int32_t crc = 0;
  int32_t width = 0;
  int32_t height = 0;
  std::string note;
  bool operator==(const PictureCopyRow&) const = default;
};

using PictureCopyRows = std::unordered_map<std::string, PictureCopyRow>;

// Every row; none when the table is not there.
PictureCopyRows ReadPictureCopyRows(StoreHandle db);
// Makes the rows those of keep, in one transaction: rows that differ are written, rows
// not in keep are removed. Creates the table when keep is not empty.
void SavePictureCopyRows(StoreHandle db, const PictureCopyRows& before, const PictureCopyRows& keep);

}  // namespace lark
