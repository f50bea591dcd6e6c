// The preview's live reload: a small script that the server puts into each page as it
// sends it (never into the files written or published), which listens to the server's
// events and reloads the page when the site has been generated again, or goes to the
// page the event names (so that one browser tab follows every preview).
#pragma once
#include <string>

namespace lark {

// Where the script listens: an address no page of a site can have.
inline constexpr char kReloadEventsPath[] = "/__larkpage/events";

// The page with the script before its last </body> (any letter case), or at its end
// when it has none.
std::string WithReloadScript(std::string page);

}  // namespace lark
