// Whether a page name is already given to an entry or a category of the blog. Both
// name pages of the same site folder, and a server may fold letter case, so names
// compare without regard to it.
#pragma once
#include <cstdint>
#include <string>

#include "store/store_handle.h"

namespace lark {

// The entry `ownEntry` and the category `ownCategory` (-1: none) do not count: a record
// keeps its own name.
bool PageNameInUse(StoreHandle db, const std::string& name, int32_t ownEntry, int32_t ownCategory);

}  // namespace lark
