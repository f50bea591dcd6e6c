// Names taken from other programs' files: page names that are plain names, and local
// copies of uploads that never lead out of the folder named for them.
#include <gtest/gtest.h>

#include "import/source_names.h"

namespace lark {
namespace {

TEST(SourceNames, PageNames) {
  struct Case {
    const char* from;
    const char* name;
  } cases[] = {
      {"hello-world", "hello-world"},
      {"Hello World!", "hello-world"},
      {"caf%c3%a9", "café"},
      {"../../etc/passwd", "etc-passwd"},
      {"a/b\\c", "a-b-c"},
      {"%2e%2e%2fx", "x"},
      {"  ", ""},
      {"under_score--dash", "under_score--dash"},
  };
  for (const Case& c : cases) EXPECT_EQ(PageNameFrom(c.from), c.name) << c.from;
}

TEST(SourceNames, LocalCopiesStayInTheFolder) {
  const std::filesystem::path folder = "/media";
  struct Case {
    const char* address;
    std::optional<std::filesystem::path> local;
  } cases[] = {
      {"https://e.org/wp-content/uploads/2020/05/a.jpg", folder / "2020" / "05" / "a.jpg"},
      {"https://e.org/wp-content/uploads/2020/05/a%20b.jpg?ver=2", folder / "2020" / "05" / "a b.jpg"},
      {"https://e.org/files/photo.png", folder / "photo.png"},
      {"https://e.org/wp-content/uploads/../../etc/passwd", std::nullopt},
      {"https://e.org/wp-content/uploads/%2e%2e/%2e%2e/etc/passwd", std::nullopt},
      {"https://e.org/wp-content/uploads/2020/..%5c..%5cx", std::nullopt},
      {"https://e.org/wp-content/uploads/", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(LocalCopyOf(c.address, folder), c.local) << c.address;
}

}  // namespace
}  // namespace lark
