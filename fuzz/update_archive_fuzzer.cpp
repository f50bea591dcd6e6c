// The update archive reader and its installer on arbitrary bytes. Besides surviving any
// input, the reader must:
//  - take every member name from the bytes themselves;
//  - never hand out more content than deflate can make of the whole input;
//  - fail only with its own errors (a damaged archive, a CRC mismatch, a method it
//    cannot unpack);
//  - and a name it calls safe never climbs out of the folder or names an absolute path.
// The installer then runs on the archive into a program folder of the scratch folder,
// with a link in it that points outside: nothing outside the program folder changes,
// a failed installation leaves the folder as it was, a successful one leaves each
// file's content in place with its old mode (or a mode without set-uid, set-gid or
// write for others), and neither leaves a temporary or a journal behind.
#include <sys/stat.h>

#include <map>

#include "base/safe_name.h"
#include "fuzz/fuzz_support.h"
#include "updater/install_update.h"
#include "updater/zip_file.h"

namespace {

namespace fs = std::filesystem;

struct Seen {
  std::string bytes;
  mode_t mode = 0;
  bool folder = false;
  bool operator==(const Seen&) const = default;
};
using Tree = std::map<std::string, Seen>;

Tree Snapshot(const fs::path& root) {
  Tree tree;
  std::error_code error;
  for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
    struct stat st {};
    if (::lstat(it->path().c_str(), &st) != 0) continue;
    Seen seen;
    seen.mode = st.st_mode;
    seen.folder = S_ISDIR(st.st_mode);
    if (S_ISREG(st.st_mode)) {
      std::FILE* f = std::fopen(it->path().c_str(), "rb");
      char buffer[4096];
      for (std::size_t n; f && (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) seen.bytes.append(buffer, n);
      if (f) std::fclose(f);
    } else if (S_ISLNK(st.st_mode)) {
      seen.bytes = fs::read_symlink(it->path(), error).string();
    }
    tree[it->path().lexically_relative(root).string()] = seen;
  }
  return tree;
}

void Put(const fs::path& path, const std::string& bytes, mode_t mode) {
  lark::fuzz::WriteScratchFile(path, bytes);
  ::chmod(path.c_str(), mode);
}

// outer/program: the installation, with files of several modes and a link "linkdir"
// to outer/outside.
fs::path FreshInstallation(const fs::path& outer) {
  std::error_code ignored;
  fs::remove_all(outer, ignored);
  fs::create_directories(outer / "program" / "help");
  fs::create_directories(outer / "outside");
  Put(outer / "program" / "wrenpost", "old program", 0755);
  Put(outer / "program" / "help" / "topic.txt", "old help", 0640);
  Put(outer / "program" / "a.txt", "old a", 0600);
  fs::create_directory_symlink(outer / "outside", outer / "program" / "linkdir");
  return outer / "program";
}

void CheckInstaller(const lark::TZipFile& zip) {
  const fs::path outer = lark::fuzz::ScratchFolder::path() / "outer";
  const fs::path program = FreshInstallation(outer);
  const Tree before = Snapshot(outer);
  bool installed = true;
  try {
    lark::InstallArchive(zip, program, {});
  } catch (const lark::InstallError&) {
    installed = false;
  } catch (const lark::ZipFileError&) {
    installed = false;
  }
  const Tree after = Snapshot(outer);
  if (!installed) {
    LARK_FUZZ_CHECK(after == before);
    return;
  }
  for (const auto& [name, seen] : before)
    if (name.rfind("program/", 0) != 0) LARK_FUZZ_CHECK(after.count(name) && after.at(name) == seen);
  for (const auto& [name, seen] : after) {
    LARK_FUZZ_CHECK(name.rfind("program", 0) == 0 || before.count(name));
    LARK_FUZZ_CHECK(name.find("/.~") == std::string::npos && name.find(".larkpage-update") == std::string::npos);
    if (!seen.folder && !S_ISLNK(seen.mode)) {
      LARK_FUZZ_CHECK((seen.mode & (S_ISUID | S_ISGID)) == 0);
      const auto old = before.find(name);
      if (old != before.end()) {
        LARK_FUZZ_CHECK((seen.mode & 0777) == (old->second.mode & 0777));
      } else {
        LARK_FUZZ_CHECK((seen.mode & S_IWOTH) == 0);
      }
    }
  }
  for (int i = 0; i < zip.Count(); ++i) {
    if (zip.IsFolder(i)) {
      std::string folder = zip.Name(i);
      folder.pop_back();
      LARK_FUZZ_CHECK(after.count("program/" + folder) && after.at("program/" + folder).folder);
    } else {
      const auto placed = after.find("program/" + zip.Name(i));
      LARK_FUZZ_CHECK(placed != after.end() && placed->second.bytes == zip.Content(i));
    }
  }
}

}  // namespace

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
    } catch (const ZipFileError& e) {
      LARK_FUZZ_CHECK(std::string(e.what()).rfind("The update member \"" + PrintableName(name) + "\"", 0) == 0);
    }
  }
  try {
    (void)zip.Content(zip.Count());
    LARK_FUZZ_CHECK(false);
  } catch (const ZipFileError& e) {
    LARK_FUZZ_CHECK(std::string(e.what()) == "Index out of range.");
  }
  CheckInstaller(zip);
  return 0;
}
