// The resized WebP and AVIF copies of the blog's pictures (blog options "Responsive
// Pictures", "Picture Widths" and "Keep Picture Metadata"), made in the run's phase of
// pictures and extra files after the pictures themselves are copied.
//
// Each copy is a file of the run like any other, written through the page tracker, so
// publishing sends the new and changed ones and deletes those no longer made. What each
// copy was made from is remembered in the blog file (store/picture_copy_memory.h): a copy
// whose picture, width, format and metadata choice are those of its memory, and whose
// file the folder holds, is passed to the tracker with its remembered checksum, so an
// unchanged run reads no picture and loads no libvips. The pictures whose copies must be
// made are read a batch at a time and made on the run's CPUs, one picture a thread; the
// results are tracked on the run's thread in the pictures' order, so the files, rows and
// log lines are those of a run on one thread.
//
// A picture that cannot be read or resized (cut short, too large, not a picture, ...) is a
// red line naming it; the picture itself was copied as it is, and the run goes on. When
// libvips here cannot write AVIF, a note says so once and the copies are WebP only.
//
// stopIfAsked is called before each batch and each picture's copies are tracked, and
// throws to stop the run (the person's stop): the copies tracked so far keep their rows,
// the rest stay as they were.
#pragma once
#include "store/store_handle.h"

#include <functional>
#include <vector>

#include "base/log.h"
#include "generator/page_tracking.h"
#include "generator/run_threads.h"
#include "store/blog_options_rec.h"
#include "store/stored_files.h"

namespace lark {

// pictures: the blog's, as CopyTrackedPictures went through them.
void MakePictureCopies(StoreHandle db, PageTracker& tracker,
                       const std::vector<StoredItem>& pictures, const BlogOptionsRec& options,
                       const RunThreads& threads, Log& log,
                       const std::function<void()>& stopIfAsked);

}  // namespace lark
