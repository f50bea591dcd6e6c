// How option values meet the controls of the option dialogs: a drop-down list holds the
// position of its item, a few lists map positions to other numbers, and check boxes
// read some options more generously than "exactly 1".
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

namespace lark {

// The list position a stored number selects: the number itself when it names an item,
// otherwise -1 (no selection). Saving a list without selection stores -1.
int ListPositionFromStored(int32_t stored, int itemCount);

// "Items to Include" lists 1 to 25, then 50, 75 and 100; the option stores the number.
constexpr int kRssItemCountItems = 28;
// Numbers the list cannot show open on "25", so a hand-edited 30 becomes 25 when saved.
int RssItemCountPosition(int32_t stored);
// No selection stores 0.
int32_t RssItemCountFromPosition(int position);
// The list's item texts in order.
std::string RssItemCountText(int position);

// "Publishing Location": anything but file copy (1) opens as FTP (0).
int PublishingLocationPosition(int32_t stored);

// Check boxes store 1 or 0. Most are ticked only by 1; passive mode by any positive
// number and the FTP conversation by anything but 0, as publishing reads them.
enum class CheckRule { ExactlyOne, Positive, NonZero };
bool IsTicked(int32_t stored, CheckRule rule);
inline int32_t StoredTick(bool ticked) { return ticked ? 1 : 0; }

// Where the folder chooser of "File Copy Destination" starts: the destination shown,
// or the program's folder (with a trailing separator) when almost nothing is shown.
std::string DestinationChooserStart(const std::string& shown,
                                    const std::filesystem::path& programFolder);

}  // namespace lark
