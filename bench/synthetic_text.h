// What the benchmarks build their blogs and sources from: a fixed-seed generator, so
// that every run builds the same data, and text of words in a given size.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace lark::bench {

struct Lcg {
  uint64_t state;
  uint32_t next() {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>(state >> 33);
  }
};

inline constexpr const char* kBenchWords[] = {"garden", "river", "morning", "coffee", "train",   "letter",
                                              "window", "autumn", "bread",  "market", "bridge",  "quiet",
                                              "harbour", "paper", "lantern", "orchard"};

// At least `bytes` of words; about one word in twelve ends a sentence with `stop`.
inline std::string Words(Lcg& rng, std::size_t bytes, const char* stop) {
  std::string text;
  while (text.size() < bytes) {
    text += kBenchWords[rng.next() % 16];
    text += rng.next() % 12 == 0 ? stop : " ";
  }
  return text;
}

}  // namespace lark::bench
