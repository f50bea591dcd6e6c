// The JSON Feed 1.1 (https://www.jsonfeed.org/version/1.1/) of a run: the RSS 2.0 feed's
// items as JSON.
#pragma once
#include <string>

#include "generator/feed_item.h"

namespace lark {

class JsonFeed {
 public:
  void start(const FeedChannel& channel, int* replaced);
  // One item; itemOffsetMinutes is the UTC offset in force at the item's date.
  void add(const FeedItem& item, int itemOffsetMinutes, int* replaced);
  std::string finish();

 private:
  void member(const char* name, const std::string& value, int* replaced, bool last = false);
  FeedChannel channel_;
  std::string text_;
  int items_ = 0;
};

}  // namespace lark
