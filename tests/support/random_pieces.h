// Random texts joined from given pieces, repeatable by seed: the inputs of the
// randomized tests that hold the template passes to their plain meaning.
#pragma once
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace lark::test {

class RandomPieces {
 public:
  RandomPieces(std::vector<std::string> pieces, uint32_t seed) : pieces_(std::move(pieces)), rng_(seed) {}
  // Zero to maxPieces pieces, each drawn at random.
  std::string make(int maxPieces) {
    std::string s;
    int n = std::uniform_int_distribution<int>(0, maxPieces)(rng_);
    for (int i = 0; i < n; ++i)
      s += pieces_[std::uniform_int_distribution<std::size_t>(0, pieces_.size() - 1)(rng_)];
    return s;
  }
  int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

 private:
  std::vector<std::string> pieces_;
  std::mt19937 rng_;
};

}  // namespace lark::test
