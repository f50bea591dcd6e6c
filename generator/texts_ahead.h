// The texts of a run's entries stay packed as stored, and each is unpacked while its
// entry is rendered. TextsAhead unpacks them on other threads, several blocks ahead of the
// walk through the entries, so that the walk seldom waits for them.
#pragma once
#include <cstddef>
#include <future>
#include <string>
#include <vector>

namespace lark {

class TextsAhead {
 public:
  // packed: by entry index, the stored bytes (empty for a text that was not packed);
  // walk: the entry indexes in the order the run will ask for them. Both must outlive
  // this object unchanged.
  TextsAhead(const std::vector<std::string>& packed, const std::vector<std::size_t>& walk);
  // Waits for the blocks under way.
  ~TextsAhead() = default;
  TextsAhead(const TextsAhead&) = delete;
  TextsAhead& operator=(const TextsAhead&) = delete;

  // Entry i's unpacked text. Asked out of the walk's order, or a second time, it is
  // unpacked on the spot. Throws LarkError on a damaged text.
  std::string take(std::size_t i);

 private:
  static constexpr std::size_t kBlock = 64;
  static constexpr std::size_t kAhead = 6;  // blocks unpacked at once, beyond the one in use
  // A text of a block is unpacked ahead, taken, or left for the walk to unpack (when
  // unpacking it failed, so that the error comes with that entry and no other).
  enum class Slot : char { Ready, Taken, Left };
  struct Unpacked {
    std::vector<std::string> texts;
    std::vector<Slot> slots;
  };
  struct Block {
    std::future<Unpacked> unpacking;
    Unpacked done;
    bool ready = false;
  };
  // Starts every block up to upTo that has not been started yet.
  void start(std::size_t upTo);

  const std::vector<std::string>& packed_;
  const std::vector<std::size_t>& walk_;
  std::vector<std::size_t> position_;  // entry index -> place in the walk
  std::vector<Block> blocks_;
  std::size_t started_ = 0;  // blocks started so far
};

}  // namespace lark
