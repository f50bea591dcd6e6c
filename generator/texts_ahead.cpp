#include "generator/texts_ahead.h"

#include <algorithm>

#include "store/entries.h"

namespace lark {

TextsAhead::TextsAhead(const std::vector<std::string>& packed, const std::vector<std::size_t>& walk)
    : packed_(packed), walk_(walk), position_(packed.size(), walk.size()),
      blocks_((walk.size() + kBlock - 1) / kBlock) {
  for (std::size_t p = 0; p < walk.size(); ++p) position_.at(walk[p]) = p;
  start(kAhead - 1);
}

void TextsAhead::start(std::size_t upTo) {
  if (blocks_.empty()) return;
  const std::size_t last = std::min(upTo, blocks_.size() - 1);
  for (; started_ <= last; ++started_) {
    const std::size_t from = started_ * kBlock;
    const std::size_t to = std::min(from + kBlock, walk_.size());
    blocks_[started_].unpacking =
        std::async(std::launch::async, [&packed = packed_, &walk = walk_, from, to] {
          Unpacked block;
          block.texts.resize(to - from);
          block.slots.assign(to - from, Slot::Ready);
          for (std::size_t p = from; p < to; ++p) {
            try {
              block.texts[p - from] = UnpackText(packed[walk[p]]);
            } catch (const std::exception&) {
              block.slots[p - from] = Slot::Left;
            }
          }
          return block;
        });
  }
}

std::string TextsAhead::take(std::size_t i) {
  const std::size_t p = i < position_.size() ? position_[i] : walk_.size();
  if (p >= walk_.size()) return UnpackText(packed_.at(i));
  const std::size_t b = p / kBlock;
  // This block and those after it: unpacking (zlib) costs more than the rest of a
  // page, so several threads unpack while the walk uses what they did.
  start(b + kAhead);
  Block& block = blocks_[b];
  if (!block.ready) {
    block.ready = true;
    block.done = block.unpacking.get();
    // The blocks behind are done with; let their texts go.
    for (std::size_t behind = 0; behind < b; ++behind) blocks_[behind].done = Unpacked{};
  }
  const std::size_t k = p - b * kBlock;
  if (k >= block.done.slots.size() || block.done.slots[k] != Slot::Ready)
    return UnpackText(packed_[i]);
  block.done.slots[k] = Slot::Taken;
  return std::move(block.done.texts[k]);
}

}  // namespace lark
