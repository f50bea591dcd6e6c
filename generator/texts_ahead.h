// The texts of a run's entries stay packed as stored, and each is unpacked while its
// entry is rendered. TextsAhead unpacks them on other threads, several blocks ahead of the
// walk through the entries, so that the walk seldom waits for them.
#pragma once
#include <cstddef>
#include <functional>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "base/work_pool.h"

namespace lark {

class TextsAhead {
 public:
  // packed: by entry index, the stored bytes (empty for a text that was not packed);
  // walk: the entry indexes in the order the run will ask for them. Both must outlive
  // this object unchanged.
  // also, when given, runs on the unpacking thread for each text unpacked there, with the
  // entry index: work that needs the text can be done ahead too. What it leaves for the
  // walk may be read once take(entry) has returned. Whatever it throws is passed over
  // (the walk does that work itself then).
  using Also = std::function<void(std::size_t entry, const std::string& text)>;
  // threads: how many of pool's threads unpack, as a crew (see RunThreads::textThreads);
  // 0, or a pool that cannot spare them, leaves every text to take().
  TextsAhead(const std::vector<std::string>& packed, const std::vector<std::size_t>& walk,
             WorkPool& pool, unsigned threads, Also also = {});
  // Waits for the blocks under way.
  ~TextsAhead();
  TextsAhead(const TextsAhead&) = delete;
  TextsAhead& operator=(const TextsAhead&) = delete;

  // Entry i's unpacked text. Asked out of the walk's order, or a second time, it is
  // unpacked on the spot. Throws LarkError on a damaged text.
  std::string take(std::size_t i);

 private:
  static constexpr std::size_t kBlock = 64;
  // Blocks unpacked ahead of the one in use, and the threads that unpack them: a few
  // threads that live as long as this object (starting a thread per block cost the
  // walk more than the unpacking it saved).
  static constexpr std::size_t kAhead = 12;

  // A text of a block is unpacked ahead, taken, or left for the walk to unpack (when
  // unpacking it failed, so that the error comes with that entry and no other).
  enum class Slot : char { Ready, Taken, Left };
  struct Block {
    std::vector<std::string> texts;
    std::vector<Slot> slots;
    // Set under the lock; read without it by the walk, which locks only to wait.
    std::atomic<bool> ready{false};
  };
  void unpackBlocks();
  void unpack(std::size_t b);
  // Lets the threads unpack every block up to upTo.
  void allow(std::size_t upTo);

  const std::vector<std::string>& packed_;
  const std::vector<std::size_t>& walk_;
  const Also also_;
  std::vector<std::size_t> position_;  // entry index -> place in the walk
  std::vector<Block> blocks_;
  std::mutex mutex_;
  std::condition_variable more_, ready_;
  std::size_t next_ = 0;     // the next block a thread takes
  std::size_t allowed_ = 0;  // blocks below this one may be taken
  std::size_t idle_ = 0;     // threads waiting for an allowed block
  std::size_t waitingFor_ = static_cast<std::size_t>(-1);  // the block the walk waits for
  bool stopping_ = false;
  std::size_t freed_ = 0;  // the walk's: blocks below this one have let their texts go
  WorkPool::Crew crew_;  // last: its members use everything above
};

}  // namespace lark
