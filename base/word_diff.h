// The differences between two texts, word by word, as the entry history shows them:
// which words stayed, which were added and which removed. Spaces and line breaks are
// pieces of their own, so joining the pieces of a side gives that side back exactly.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace lark {

struct DiffPiece {
  enum class Kind { Same, Added, Removed };
  Kind kind;
  std::string text;
  bool operator==(const DiffPiece&) const = default;
};

// The shortest edit from `before` to `after` (Myers' algorithm over words); runs of the
// same kind are joined. Past `maxEdits` differing words the middle that differs is given
// as removed and added whole, so that two unrelated long texts cost no more than that.
std::vector<DiffPiece> DiffWords(std::string_view before, std::string_view after, int maxEdits = 4000);

// The two sides back: `before` from the same and removed pieces, `after` from the same
// and added ones.
std::string DiffBefore(const std::vector<DiffPiece>& pieces);
std::string DiffAfter(const std::vector<DiffPiece>& pieces);

}  // namespace lark
