// The clock the core reads "now" from, so that tests can fix the time.
#pragma once
#include "base/date_time.h"

namespace lark {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual DateTime now() const = 0;  // local time
  // Offset of local time from UTC in minutes at the given local time (RSS dates).
  virtual int utcOffsetMinutes(const DateTime& local) const = 0;
};

class SystemClock final : public Clock {
 public:
  DateTime now() const override;
  int utcOffsetMinutes(const DateTime& local) const override;
};

}  // namespace lark
