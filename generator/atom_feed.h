// The Atom 1.0 feed (RFC 4287) of a run: the RSS 2.0 feed's items in Atom's terms.
#pragma once
#include <string>

#include "generator/feed_item.h"

namespace lark {

class AtomFeed {
 public:
  // The feed element and the channel's elements.
  void start(const FeedChannel& channel, int* replaced);
  // One entry; itemOffsetMinutes is the UTC offset in force at the item's date.
  void add(const FeedItem& item, int itemOffsetMinutes, int* replaced);
  // Closes the feed and hands its text out.
  std::string finish();

 private:
  void element(const char* tag, const std::string& value, int* replaced);
  FeedChannel channel_;
  std::string text_;
};

}  // namespace lark
