/*
 * Works through the resizable pictures in batches and decides for each copy whether to pass on the
 * file remembered from before, repeat a remembered failure or encode afresh. A batch is a list of
 * plans that doBatch fills step by step: size recalled or read, copies planned, missing ones made,
 * results tracked. Workers write only into the plan they are handed, while the taken names, the
 * log, the tracker and the rows to keep are touched on the run's thread alone, so none of them
 * needs a lock here. Recipes, checksums of what a result depends on, tell whether a remembered row
 * still counts.
 */
#include "generator/picture_copies.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <future>
#include <optional>
#include <unordered_set>

#include "base/errors.h"
#include "base/safe_name.h"
#include "base/text.h"
#include "generator/picture_codec.h"
#include "generator/picture_variants.h"
#include "store/crc32.h"
#include "store/picture_copy_memory.h"
#include "store/stored_files.h"

namespace lark {

namespace {

// Raised whenever the encoders' settings change, so that every copy is made again.
constexpr int kRecipeVersion = 1;

// The picture's own checksum is part of the text, so a picture replaced under the same name makes
// its remembered size stale. The leading word keeps size and copy recipes apart, as both kinds of
// row sit in one table.
int32_t SizeRecipe(int32_t pictureCrc) {
  return CalculateCRC32String("size " + std::to_string(kRecipeVersion) + " " +
                              std::to_string(pictureCrc));
}

// Whatever alters the encoded bytes has to show in this text or in kRecipeVersion; otherwise an
// old copy would pass as current.
int32_t CopyRecipe(int32_t pictureCrc, int width, PictureFormat format, bool keepMetadata) {
  return CalculateCRC32String("copy " + std::to_string(kRecipeVersion) + " " +
                              std::to_string(pictureCrc) + " " + std::to_string(width) + " " +
                              PictureFormatExtension(format) + (keepMetadata ? " keep" : " strip"));
}

struct CopyPlan {
  std::string name;
  int width = 0;
  int height = 0;
  PictureFormat format = PictureFormat::WebP;
  int32_t recipe = 0;
  int32_t heldCrc = 0;  // remembered, and the folder holds that version
  bool make = false;
  std::string bytes;    // made
  std::string failure;  // why it was not made (now or, remembered, before)
};

struct PicturePlan {
  const StoredItem* item = nullptr;
  std::optional<PictureSize> size;
  std::string failure;    // why the picture gets no copies
  std::vector<CopyPlan> copies;
  std::optional<std::string> bytes;
  // The answer changes as the plan fills: true while the size is unknown, false once it is
  // recalled and no copy is planned yet, true again if planning finds a copy to make.
  bool needsBytes() const {
    if (!failure.empty()) return false;
    if (!size) return true;
    return std::any_of(copies.begin(), copies.end(), [](const CopyPlan& c) { return c.make; });
  }
};

// Names that differ only in ASCII letter case count as one, because on a file system that ignores
// case one file would overwrite the other.
std::string Lower(const std::string& name) { return AsciiLower(name); }

class CopyRun {
 public:
  CopyRun(StoreHandle db, PageTracker& tracker, const std::vector<StoredItem>& pictures,
          const BlogOptionsRec& options, const RunThreads& threads, Log& log,
          const std::function<void()>& stopIfAsked)
      : db_(db), tracker_(tracker), pictures_(pictures),
        keepMetadata_(options.KeepPictureMetadata == 1), threads_(threads), log_(log), stopIfAsked_(stopIfAsked),
        widths_(ParsePictureWidths(options.PictureWidths)) {}

  void run() {
    for (const std::string& bad : widths_.refused)
      log_.red("*** Error: \"" + bad + "\" in Picture Widths is not a width in pixels (" +
               std::to_string(kSmallestCopyWidth) + " to " + std::to_string(kLargestCopyWidth) +
               ") ***");
    const std::vector<StoredItem>& pictures = pictures_;
    // Claimed before any copy is planned, so a copy cannot take the name of a picture or extra
    // file, not even of a picture in a later batch.
    for (const StoredItem& p : pictures) taken_.insert(Lower(p.name));
    for (const std::string& f : ListStoredNames(db_, StoredKind::Files)) taken_.insert(Lower(f));
    before_ = ReadPictureCopyRows(db_);

    std::vector<const StoredItem*> resizable;
    for (const StoredItem& p : pictures)
      if (IsResizablePictureName(p.name) && IsSafeLeafName(p.name)) resizable.push_back(&p);
    // Two pictures for each worker: 4 CPUs and 100 pictures give batches of 8. Only one batch's
    // pictures and encoded copies are held in memory at a time.
    const std::size_t batch = std::max<std::size_t>(1, 2 * workerCount(resizable.size()));
    StoredBytesReader reader(db_, StoredKind::Pictures);
    for (std::size_t at = 0; at < resizable.size(); at += batch) {
      stopIfAsked_();
      std::vector<PicturePlan> plans;
      for (std::size_t i = at; i < std::min(resizable.size(), at + batch); ++i) {
        plans.emplace_back();
        plans.back().item = resizable[i];
      }
      doBatch(plans, reader);
    }
    // The workers let go of libvips's thread state as they end; on one CPU this is the one.
    if (threads_.oneThread()) EndPictureThread();
    SavePictureCopyRows(db_, before_, keep_);
  }

 private:
  unsigned workerCount(std::size_t jobs) const {
    if (threads_.oneThread()) return 1;
    return static_cast<unsigned>(std::min<std::size_t>(threads_.cpus(), std::max<std::size_t>(jobs, 1)));
  }

  // work(i) for every i below n, on the run's CPUs; work never throws.
  template <class Work>
  void inParallel(std::size_t n, const Work& work) {
    if (n == 0) return;
    std::atomic<std::size_t> next{0};
    auto worker = [&] {
      // Each worker takes the next free index until none is left, so one slow picture does not
      // hold up the others.
      for (std::size_t i; (i = next++) < n;) work(i);
      if (!threads_.oneThread()) EndPictureThread();
    };
    std::vector<std::future<void>> running;
    for (unsigned k = 0; k < workerCount(n); ++k) running.push_back(threads_.side<void>(worker));
    // The workers use next and work by reference from this frame, so it has to wait for them
    // before returning.
    for (std::future<void>& f : running) f.get();
  }

  void readBytes(std::vector<PicturePlan>& plans, StoredBytesReader& reader) {
    for (PicturePlan& p : plans) {
      // doBatch calls this twice: first for pictures of unknown size, then for those whose size
      // was recalled but which turned out to need a copy. The test of bytes keeps the second call
      // from reading a picture again.
      if (p.bytes || !p.needsBytes()) continue;
      p.bytes = reader.read(p.item->key);
      if (!p.bytes) p.failure = "it is no longer in the blog";
    }
  }

  // Only the pictures with work to do are handed to threads: an unchanged run starts none.
  void doBatch(std::vector<PicturePlan>& plans, StoredBytesReader& reader) {
    for (PicturePlan& p : plans) recallSize(p);
    readBytes(plans, reader);
    std::vector<PicturePlan*> unsized;
    for (PicturePlan& p : plans)
      if (!p.size && p.failure.empty() && p.bytes) unsized.push_back(&p);
    inParallel(unsized.size(), [&](std::size_t i) {
      PicturePlan& p = *unsized[i];
      try {
        p.size = ReadPictureSize(*p.bytes);
      } catch (const std::exception& e) {
        p.failure = e.what();
      }
    });
    for (PicturePlan& p : plans) planCopies(p);
    readBytes(plans, reader);
    std::vector<PicturePlan*> toMake;
    for (PicturePlan& p : plans)
      if (p.failure.empty() && p.bytes && p.needsBytes()) toMake.push_back(&p);
    inParallel(toMake.size(), [&](std::size_t i) { makeCopies(*toMake[i]); });
    for (PicturePlan& p : plans) {
      stopIfAsked_();
      track(p);
    }
  }

  void recallSize(PicturePlan& p) {
    auto it = before_.find(p.item->name);
    if (it == before_.end() || it->second.recipe != SizeRecipe(p.item->crc)) return;
    // A remembered note is an earlier failure; taking it over spares opening the same bad picture
    // on each run.
    if (it->second.note.empty())
      p.size = PictureSize{it->second.width, it->second.height};
    else
      p.failure = it->second.note;
  }

  bool avifWanted() {
    // Checked at most once a run, and only when an AVIF copy has to be made, since the check loads
    // libvips.
    if (!avifChecked_) {
      avifChecked_ = true;
      std::string why;
      avif_ = CanWritePictureFormat(PictureFormat::Avif, &why);
      if (!avif_)
        log_.blue("Note: AVIF copies cannot be made here (" + why + "); the copies are WebP only");
    }
    return avif_;
  }

  void planCopies(PicturePlan& p) {
    const std::string& name = p.item->name;
    // A plan without a failure has its size by now, recalled or just read, so p.size may be
    // dereferenced.
    keep_[name] = p.failure.empty() ? PictureCopyRow{SizeRecipe(p.item->crc), 0, p.size->width,
                                                     p.size->height, {}}
                                    : PictureCopyRow{SizeRecipe(p.item->crc), 0, 0, 0, p.failure};
    if (!p.failure.empty()) return;
    for (int w : CopyWidthsFor(p.size->width, widths_.widths)) {
      for (PictureFormat f : {PictureFormat::WebP, PictureFormat::Avif}) {
        CopyPlan c;
        c.name = PictureVariantName(name, w, f);
        c.width = w;
        // Rounded to the nearest pixel: 1000 x 668 at width 480 gives (320640 + 500) / 1000 = 321.
        // A very flat picture would come to 0, hence the floor of 1: 5000 x 2 at 480 gives 3460 /
        // 5000.
        c.height = std::max(1, static_cast<int>((static_cast<int64_t>(p.size->height) * w +
                                                 p.size->width / 2) / p.size->width));
        c.format = f;
        c.recipe = CopyRecipe(p.item->crc, w, f, keepMetadata_);
        // Two pictures can also meet here: sunset.jpg and sunset.png both ask for
        // sunset-480w.webp, and the one earlier in the list gets it.
        if (!taken_.insert(Lower(c.name)).second) {
          log_.plain("...Note: " + PrintableName(c.name) + " is the name of another file of the "
                     "blog; that copy of " + PrintableName(name) + " is not made");
          continue;
        }
        auto it = before_.find(c.name);
        if (it != before_.end() && it->second.recipe == c.recipe) {
          // track() records a failed copy with checksum 0 and the reason as its note, so the same
          // recipe is not tried again.
          if (it->second.crc == 0) {
            c.failure = it->second.note;
          } else if (const PageTracker::WriteAhead held = tracker_.writeAheadFor(c.name);
                     held.known && !held.mustWrite(it->second.crc)) {
            c.heldCrc = it->second.crc;
          } else {
            c.make = true;
          }
        } else {
          c.make = true;
        }
        // Dropped before it joins the plan, so it leaves no row behind and the next run asks
        // again. AVIF copies already held skip this test and stay.
        if (c.make && f == PictureFormat::Avif && !avifWanted()) continue;
        p.copies.push_back(std::move(c));
      }
    }
  }

  // On a worker: a picture that cannot be decoded for one copy cannot be for the others.
  void makeCopies(PicturePlan& p) {
    if (!p.failure.empty() || !p.bytes) return;
    std::string failure;
    for (CopyPlan& c : p.copies) {
      if (!c.make) continue;
      if (!failure.empty()) {
        c.failure = failure;
        continue;
      }
      try {
        c.bytes = MakeResizedCopy(*p.bytes, c.width, c.format, keepMetadata_);
      } catch (const std::exception& e) {
        c.failure = failure = e.what();
      }
    }
    // Frees the picture's memory at once, while other pictures of the batch are still being worked
    // on.
    std::string().swap(*p.bytes);
  }

  // said is shared by the whole picture, so several failed copies give one red line, with the
  // first reason.
  void noCopies(const std::string& picture, const std::string& why, bool& said) {
    if (said) return;
    said = true;
    log_.red("*** Error: picture " + PrintableName(picture) + " gets no resized copies: " + why +
             " (the picture itself is copied as it is) ***");
  }

  void track(PicturePlan& p) {
    const std::string& name = p.item->name;
    bool said = false;
    if (!p.failure.empty()) noCopies(name, p.failure, said);
    for (CopyPlan& c : p.copies) {
      if (!c.failure.empty()) {
        noCopies(name, c.failure, said);
        keep_[c.name] = PictureCopyRow{c.recipe, 0, c.width, c.height, c.failure};
        continue;
      }
      int32_t crc = c.heldCrc;
      std::function<std::string()> bytes;
      if (c.make) {
        crc = CalculateCRC32String(c.bytes);
        // Moves the bytes out, so it can deliver them only once; the checksum has to be taken
        // before.
        bytes = [&c] { return std::move(c.bytes); };
      } else {
        // Called only if the folder lost the file since it was looked at: made again.
        const StoredItem& item = *p.item;
        // Refers to item and c, so it must be called while the batch's plans are alive.
        bytes = [this, &item, &c] {
          std::optional<std::string> picture = StoredBytesReader(db_, StoredKind::Pictures).read(item.key);
          if (!picture) throw LarkError("the picture is no longer in the blog");
          return MakeResizedCopy(*picture, c.width, c.format, keepMetadata_);
        };
      }
      // Without a row in keep_, a copy that could not be tracked is not remembered as made.
      if (tracker_.TrackFile(c.name, crc, bytes, TrackCounter::Pictures) == TrackOutcome::Failed)
        continue;
      keep_[c.name] = PictureCopyRow{c.recipe, crc, c.width, c.height, {}};
    }
  }

  StoreHandle db_;
  PageTracker& tracker_;
  const std::vector<StoredItem>& pictures_;
  const bool keepMetadata_;
  const RunThreads& threads_;
  Log& log_;
  const std::function<void()>& stopIfAsked_;
  const PictureWidths widths_;
  std::unordered_set<std::string> taken_;
  // before_ is what earlier runs remembered; keep_ starts empty and gathers the rows of this run.
  PictureCopyRows before_, keep_;
  bool avifChecked_ = false, avif_ = false;
};

}  // namespace

void MakePictureCopies(StoreHandle db, PageTracker& tracker,
                       const std::vector<StoredItem>& pictures, const BlogOptionsRec& options,
                       const RunThreads& threads, Log& log,
                       const std::function<void()>& stopIfAsked) {
  CopyRun(db, tracker, pictures, options, threads, log, stopIfAsked).run();
}

}  // namespace lark
