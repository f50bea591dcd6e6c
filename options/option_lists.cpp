/*
 * Stateless conversions between stored option numbers and what a control shows. Numbers a list
 * does not offer get a fixed fallback instead of an error.
 */
#include "options/option_lists.h"

namespace lark {

int ListPositionFromStored(int32_t stored, int itemCount) {
  return stored >= 0 && stored < itemCount ? static_cast<int>(stored) : -1;
}

int RssItemCountPosition(int32_t stored) {
  // The first 25 items sit one below their number, so a stored 7 is position 6. This mapping and
  // RssItemCountFromPosition must mirror each other, or saving an untouched list would change the
  // option.
  if (stored >= 1 && stored <= 25) return static_cast<int>(stored) - 1;
  switch (stored) {
    case 50: return 25;
    case 75: return 26;
    case 100: return 27;
    default: return 24;
  }
}

int32_t RssItemCountFromPosition(int position) {
  if (position >= 0 && position <= 24) return position + 1;
  switch (position) {
    case 25: return 50;
    case 26: return 75;
    case 27: return 100;
    default: return 0;
  }
}

std::string RssItemCountText(int position) {
  return std::to_string(RssItemCountFromPosition(position));
}

int PublishingLocationPosition(int32_t stored) { return stored == 1 ? 1 : 0; }

bool IsTicked(int32_t stored, CheckRule rule) {
  switch (rule) {
    case CheckRule::Positive: return stored > 0;
    case CheckRule::NonZero: return stored != 0;
    case CheckRule::ExactlyOne: break;
  }
  return stored == 1;
}

std::string DestinationChooserStart(const std::string& shown,
                                    const std::filesystem::path& programFolder) {
  // Characters, not bytes: a single accented letter is still "almost nothing".
  size_t characters = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so a two-byte accented letter
  // counts once.
  for (unsigned char c : shown)
    if ((c & 0xC0) != 0x80) ++characters;
  if (characters >= 2) return shown;
  std::string folder = programFolder.string();
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace lark
