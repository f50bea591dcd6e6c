// The update archive reader on arbitrary bytes. Besides surviving any input, it must:
//  - take every member name from the bytes themselves;
//  - never hand out more content than deflate can make of the whole input;
//  - fail only with its own errors (a damaged archive, a CRC mismatch);
//  - and a name it calls safe never climbs out of the folder or names an absolute path.
#include "base/safe_name.h"
#include "fuzz/fuzz_support.h"
#include "updater/install_update.h"
#include "updater/zip_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lark;
  const std::string bytes(fuzz::AsText(data, size));
  TZipFile zip;
  try {
    zip.LoadFromBytes(bytes);
  } catch (const ZipFileError&) {
    return 0;
  }
  for (int i = 0; i < zip.Count(); ++i) {
    const std::string& name = zip.Name(i);
    LARK_FUZZ_CHECK(bytes.find(name) != std::string::npos);
    if (IsSafeMemberName(name)) {
      LARK_FUZZ_CHECK(name.front() != '/' && name.back() != '/');
      LARK_FUZZ_CHECK(name.find("..") == std::string::npos && name.find('\\') == std::string::npos);
    }
    try {
      const std::string content = zip.Content(i);
      LARK_FUZZ_CHECK(content.size() <= size * 1032 + 1024);
    } catch (const EZipFileCRCError& e) {
      LARK_FUZZ_CHECK(std::string(e.what()) == "CRC Error in \"" + PrintableName(name) + "\".");
    }
  }
  try {
    (void)zip.Content(zip.Count());
    LARK_FUZZ_CHECK(false);
  } catch (const ZipFileError& e) {
    LARK_FUZZ_CHECK(std::string(e.what()) == "Index out of range.");
  }
  return 0;
}
