// Addresses on the maker's web site that the option dialogs point to. They are kept here,
// in one place, so that a rebranded or moved site changes one file and no dialog.
#pragma once
#include <string>

namespace lark {

struct MakerSite {
  // Opened by the template dialog's button that invites the user to find more packages.
  std::string templatePageUrl;
  // Shown under "Blog URL" as an example of what to type.
  std::string exampleBlogUrl;
};

const MakerSite& DefaultMakerSite();

}  // namespace lark
