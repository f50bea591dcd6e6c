// Where the blog last published, so that a run to another place is noticed: the page
// table says what the last place holds, and a server or folder that holds nothing of
// this blog would otherwise be told that it is up to date.
//
// Kept in the option row 513 "Last Published Destination" (the place as
// publish/destination.h names it, in OptionMemo; OptionValue holds its first 250
// characters for the option list). A blog file without the row has not published since
// the program began to remember; its first run remembers without asking.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "store/page_table.h"
#include "store/store_handle.h"

namespace lark {

constexpr int kLastPublishedDestinationKey = 513;

std::optional<std::string> LastPublishedDestination(StoreHandle db);

// The first change a publishing run makes, all in one step: the published versions of
// `forget` become "not published", the rows of `drop` go, and `destination` becomes the
// place the page table describes (an empty one leaves the remembered place as it is).
void BeginPublishing(StoreHandle db, const std::vector<PageRow>& forget,
                     const std::vector<PageRow>& drop, const std::string& destination);

}  // namespace lark
