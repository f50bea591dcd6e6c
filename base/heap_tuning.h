// How the C library's heap should treat a program that generates whole sites.
#pragma once

namespace lark {

// A generation run makes and drops page-sized strings all the time. By default the heap
// hands freed memory at its top back to the system as soon as a little gathers, and the
// next page then pays a fresh page fault for every 4 KB it touches; on a virtual machine
// that costs more than making the page. Keeping a few megabytes at the top avoids it.
// Call once at program start.
void KeepFreedHeapForReuse();

}  // namespace lark
