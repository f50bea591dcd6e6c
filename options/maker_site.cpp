/*
 * Builds the address record once, on the first call, and returns that same object.
 */
#include "options/maker_site.h"

namespace lark {

const MakerSite& DefaultMakerSite() {
  static const MakerSite site{"http://www.larkpage.example/templates/",
                              "http://www.larkpage.example/blog/"};
  return site;
}

}  // namespace lark
