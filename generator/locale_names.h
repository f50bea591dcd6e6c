// Month names and the time separator of the system's locale, read once per run through
// the C library so that the core needs no toolkit for them.
#pragma once
#include <array>
#include <string>

namespace lark {

class LocaleNames {
 public:
  // An empty name takes the locale from the environment (LC_ALL, LC_TIME, LANG); a
  // name the system does not know falls back to the "C" locale.
  explicit LocaleNames(const std::string& localeName = "");

  // The full name of month 1..12 in UTF-8; empty for any other number.
  const std::string& monthName(int month) const;
  const std::string& timeSeparator() const { return timeSeparator_; }

 private:
  std::array<std::string, 12> months_;
  std::string timeSeparator_ = ":";
};

}  // namespace lark
