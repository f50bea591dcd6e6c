/*
 * Cuts both texts into tokens, sets aside the tokens they share at the start and end, and searches
 * only the middle for a shortest edit. Tokens are views into the caller's texts; Push copies them
 * into the pieces and joins neighbours of one kind.
 */
#include "base/word_diff.h"

#include <algorithm>
#include <cstddef>

namespace lark {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Words and the runs of white space between them, in order.
std::vector<std::string_view> Tokens(std::string_view text) {
  // Runs alternate between space and non-space, and nothing is dropped: "a  b" gives "a", two
  // spaces, "b".
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < text.size()) {
    const bool space = IsSpace(text[i]);
    std::size_t j = i + 1;
    while (j < text.size() && IsSpace(text[j]) == space) ++j;
    out.push_back(text.substr(i, j - i));
    i = j;
  }
  return out;
}

void Push(std::vector<DiffPiece>& out, DiffPiece::Kind kind, std::string_view text) {
  if (!out.empty() && out.back().kind == kind)
    out.back().text.append(text);
  else
    out.push_back({kind, std::string(text)});
}

using Tok = std::vector<std::string_view>;

// Myers' greedy forward search, keeping each round's furthest points to walk back.
// False when the edit is longer than maxEdits.
bool ShortestEdit(const Tok& a, const Tok& b, int maxEdits, std::vector<DiffPiece>& out) {
  const int n = static_cast<int>(a.size()), m = static_cast<int>(b.size());
  const int max = std::min(n + m, maxEdits);
  // Diagonal k = x - y is stored at offset + k. The spare slot at each end lets k - 1 and k + 1 be
  // read without a bounds check: max 2 gives offset 3 and 7 slots.
  const int offset = max + 1;
  std::vector<int> v(2 * max + 3, 0);
  std::vector<std::vector<int>> trace;
  int found = -1;
  for (int d = 0; d <= max && found < 0; ++d) {
    // Saved before round d changes it, so trace[d] holds the furthest points of round d - 1.
    trace.push_back(v);
    for (int k = -d; k <= d; k += 2) {
      // Coming from k + 1 adds a token of b, from k - 1 removes one of a; a tie goes to removal.
      int x = (k == -d || (k != d && v[offset + k - 1] < v[offset + k + 1])) ? v[offset + k + 1]
                                                                               : v[offset + k - 1] + 1;
      int y = x - k;
      while (x < n && y < m && a[x] == b[y]) ++x, ++y;
      v[offset + k] = x;
      if (x >= n && y >= m) {
        found = d;
        break;
      }
    }
  }
  if (found < 0) return false;
  // Walk back from the end, collecting the steps in reverse.
  std::vector<std::pair<DiffPiece::Kind, std::string_view>> steps;
  int x = n, y = m;
  for (int d = found; d > 0; --d) {
    const std::vector<int>& pv = trace[d];
    const int k = x - y;
    // Must stay the same test as in the forward search, or the walk leaves the path that was
    // found. For "b" against "c" it collects added, then removed, which reversed reads removed
    // "b", added "c".
    const bool down = k == -d || (k != d && pv[offset + k - 1] < pv[offset + k + 1]);
    const int prevK = down ? k + 1 : k - 1;
    const int prevX = pv[offset + prevK], prevY = prevX - prevK;
    while (x > prevX && y > prevY) steps.push_back({DiffPiece::Kind::Same, a[--x]}), --y;
    if (down)
      steps.push_back({DiffPiece::Kind::Added, b[--y]});
    else
      steps.push_back({DiffPiece::Kind::Removed, a[--x]});
  }
  while (x > 0 && y > 0) steps.push_back({DiffPiece::Kind::Same, a[--x]}), --y;
  for (auto it = steps.rbegin(); it != steps.rend(); ++it) Push(out, it->first, it->second);
  return true;
}

}  // namespace

std::vector<DiffPiece> DiffWords(std::string_view before, std::string_view after, int maxEdits) {
  const Tok a = Tokens(before), b = Tokens(after);
  // What both share at the ends needs no search.
  std::size_t head = 0;
  while (head < a.size() && head < b.size() && a[head] == b[head]) ++head;
  std::size_t tail = 0;
  while (tail < a.size() - head && tail < b.size() - head && a[a.size() - 1 - tail] == b[b.size() - 1 - tail]) ++tail;
  std::vector<DiffPiece> out;
  for (std::size_t i = 0; i < head; ++i) Push(out, DiffPiece::Kind::Same, a[i]);
  const Tok midA(a.begin() + static_cast<std::ptrdiff_t>(head), a.end() - static_cast<std::ptrdiff_t>(tail));
  const Tok midB(b.begin() + static_cast<std::ptrdiff_t>(head), b.end() - static_cast<std::ptrdiff_t>(tail));
  // A failed search leaves out untouched, so the whole middle can still follow the shared head.
  if (!ShortestEdit(midA, midB, maxEdits, out)) {
    for (std::string_view t : midA) Push(out, DiffPiece::Kind::Removed, t);
    for (std::string_view t : midB) Push(out, DiffPiece::Kind::Added, t);
  }
  for (std::size_t i = a.size() - tail; i < a.size(); ++i) Push(out, DiffPiece::Kind::Same, a[i]);
  return out;
}

// Same text is equal on both sides, so leaving out the added pieces is enough.
std::string DiffBefore(const std::vector<DiffPiece>& pieces) {
  std::string out;
  for (const DiffPiece& p : pieces)
    if (p.kind != DiffPiece::Kind::Added) out += p.text;
  return out;
}

std::string DiffAfter(const std::vector<DiffPiece>& pieces) {
  std::string out;
  for (const DiffPiece& p : pieces)
    if (p.kind != DiffPiece::Kind::Removed) out += p.text;
  return out;
}

}  // namespace lark
