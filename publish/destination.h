// The place a run publishes to, as one text that the blog remembers
// (store/published_destination.h): "ftp://user@host:21/target" (ftps:// and sftp://
// for the other protocols, no "user@" for an anonymous log-on) or "folder:/srv/www". The page table describes the last
// place published to; a run to another place is told that the new place holds nothing
// of the blog yet.
#pragma once
#include <optional>
#include <string>

#include "base/log.h"
#include "base/prompt.h"
#include "store/blog_db.h"

namespace lark {

// The place the blog's options ("Publishing Location" and the FTP or file copy
// options) name now. Letter case of the host, spaces around the values and slashes at
// the end of the folders do not make another place.
std::string BlogDestination(const BlogOptionsRec& options);

// The remembered place, when the blog has published since the program began to
// remember, the options now name another one, and some row says published.
std::optional<std::string> EarlierDestination(BlogDb& blog);

// What a run does about the place it goes to.
enum class DestinationChoice {
  Known,  // the place the page table describes, or none remembered yet
  New,    // another place: send every file there and delete nothing
  Stop,   // another place, and the person said No
};

// Asks (Yes/No) when the options name another place than the remembered one.
DestinationChoice ChooseDestination(BlogDb& blog, Prompt& prompt, Log& log);

std::string NewDestinationQuestion(const std::string& before, const std::string& now);

}  // namespace lark
