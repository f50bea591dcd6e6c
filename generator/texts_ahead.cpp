#include "generator/texts_ahead.h"

#include <algorithm>
#include <utility>

#include "store/entries.h"

namespace lark {

TextsAhead::TextsAhead(const std::vector<std::string>& packed, const std::vector<std::size_t>& walk,
                       WorkPool& pool, unsigned threadCount, Also also)
    : packed_(packed), walk_(walk), also_(std::move(also)), position_(packed.size(), walk.size()),
      blocks_((walk.size() + kBlock - 1) / kBlock) {
  for (std::size_t p = 0; p < walk.size(); ++p) position_.at(walk[p]) = p;
  allowed_ = std::min(blocks_.size(), kAhead + 1);
  const unsigned threads =
      static_cast<unsigned>(std::min<std::size_t>(threadCount, blocks_.size()));
  crew_ = pool.gather(threads, WorkPool::Ends::WhenStopped,
                      [this](unsigned, unsigned) { unpackBlocks(); });
}

TextsAhead::~TextsAhead() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  more_.notify_all();
  crew_.join();
}

void TextsAhead::unpackBlocks() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    ++idle_;
    more_.wait(lock, [this] { return stopping_ || next_ < allowed_; });
    --idle_;
    if (stopping_) return;
    const std::size_t b = next_++;
    lock.unlock();
    unpack(b);
    lock.lock();
    blocks_[b].ready.store(true, std::memory_order_release);
    if (waitingFor_ == b) ready_.notify_one();
  }
}

void TextsAhead::unpack(std::size_t b) {
  Block& block = blocks_[b];
  const std::size_t from = b * kBlock;
  const std::size_t to = std::min(from + kBlock, walk_.size());
  block.texts.resize(to - from);
  block.slots.assign(to - from, Slot::Ready);
  for (std::size_t p = from; p < to; ++p) {
    try {
      block.texts[p - from] = UnpackText(packed_[walk_[p]]);
    } catch (const std::exception&) {
      block.slots[p - from] = Slot::Left;
      continue;
    }
    if (!also_) continue;
    try {
      also_(walk_[p], block.texts[p - from]);
    } catch (...) {
      // The walk does it again and meets the error itself.
    }
  }
}

void TextsAhead::allow(std::size_t upTo) {
  std::size_t wake = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const std::size_t limit = std::min(upTo + 1, blocks_.size());
    if (limit <= allowed_) return;
    // As many threads as there are new blocks, not all of them to fight for the lock.
    wake = std::min(idle_, limit - allowed_);
    allowed_ = limit;
  }
  for (; wake > 0; --wake) more_.notify_one();
}

std::string TextsAhead::take(std::size_t i) {
  const std::size_t p = i < position_.size() ? position_[i] : walk_.size();
  // Without threads of its own every text is unpacked here.
  if (p >= walk_.size() || crew_.members() == 0) return UnpackText(packed_.at(i));
  const std::size_t b = p / kBlock;
  // A few blocks at a time, so that the threads that wait are woken seldom.
  if (b + kAhead / 2 >= allowed_) allow(b + kAhead);
  Block& block = blocks_[b];
  if (!block.ready.load(std::memory_order_acquire)) {
    std::unique_lock<std::mutex> lock(mutex_);
    waitingFor_ = b;
    ready_.wait(lock, [&] { return block.ready.load(std::memory_order_relaxed); });
    waitingFor_ = static_cast<std::size_t>(-1);
  }
  // The blocks behind are done with once unpacked (a block of texts that were not
  // packed is never asked for, and may still be under way).
  std::size_t behind = freed_;
  while (behind < b && blocks_[behind].ready.load(std::memory_order_acquire)) ++behind;
  for (; freed_ < behind; ++freed_) {
    std::vector<std::string>().swap(blocks_[freed_].texts);
    std::vector<Slot>().swap(blocks_[freed_].slots);
  }
  const std::size_t k = p - b * kBlock;
  if (k >= block.slots.size() || block.slots[k] != Slot::Ready) return UnpackText(packed_[i]);
  block.slots[k] = Slot::Taken;
  return std::move(block.texts[k]);
}

}  // namespace lark
