/*
 * Copies one stored picture out of the blog file to disk, checking the folder, the row and the
 * name in turn before its bytes are read.
 */
#include "generator/picture_view.h"

#include <system_error>

#include "base/errors.h"
#include "base/file_io.h"
#include "base/safe_name.h"
#include "store/output_folder.h"
#include "store/stored_files.h"

namespace lark {

namespace fs = std::filesystem;

std::optional<fs::path> WritePictureForViewing(BlogDb& blog, const fs::path& programFolder,
                                               int32_t key) {
  const fs::path folder = OutputFolder(programFolder, blog.path());
  std::error_code ec;
  fs::create_directories(folder, ec);
  // ec is ignored because this test decides: a folder that was already there is as good as a new
  // one.
  if (!fs::is_directory(folder)) throw LarkError("Cannot create " + (folder / "").string());
  std::optional<PictureRow> row = ReadPictureRow(blog, key);
  // An unknown key returns with the folder already made.
  if (!row) return std::nullopt;
  // The name comes from the blog file: it must not lead the write out of the folder.
  if (!IsSafeLeafName(row->name))
    throw LarkError("The picture name \"" + PrintableName(row->name) +
                    "\" is not a plain file name.");
  const fs::path file = folder / row->name;
  WriteFileAtomically(file, ReadPictureBytes(blog, key));
  return file;
}

}  // namespace lark
