/*
 * Searches a chain of nested exceptions, one level per recursive call, for a JobStopped at any
 * depth.
 */
#include "base/job_stopped.h"

namespace lark {

bool IsJobStopped(const std::exception& e) {
  if (dynamic_cast<const JobStopped*>(&e)) return true;
  try {
    std::rethrow_if_nested(e);
  } catch (const std::exception& inner) {
    return IsJobStopped(inner);
  } catch (...) {
  }
  return false;
}

}  // namespace lark
