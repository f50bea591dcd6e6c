/*
 * One key table drives both the check of a single value and the sweep over a whole record, and an
 * empty string means acceptance in both.
 */
#include "publish/ftp_values.h"

#include <algorithm>

#include "store/option_defs.h"

namespace lark {

namespace {

// The order decides which refusal is reported when several values are bad.
constexpr int kLineOptions[] = {501, 504, 505, 503};  // host, user, password, target

bool IsControl(char c) {
  // Where char is signed, a UTF-8 byte such as 0xC3 is -61 and would pass for a control character
  // without the cast.
  unsigned char u = static_cast<unsigned char>(c);
  return u < 0x20 || u == 0x7f;
}

}  // namespace

bool IsFtpLineOption(int key) {
  return std::find(std::begin(kLineOptions), std::end(kLineOptions), key) !=
         std::end(kLineOptions);
}

std::string FtpValueRefusal(int key, const std::string& value) {
  if (!IsFtpLineOption(key) || std::none_of(value.begin(), value.end(), IsControl)) return {};
  const OptionDef* def = FindOptionDef(key);
  return "The option \"" + (def ? def->name : std::to_string(key)) +
         "\" holds a control character (such as a line break), which would reach the FTP "
         "server as a command of its own. Please enter it again without one.";
}

std::string FtpOptionsRefusal(const BlogOptionsRec& options) {
  for (int key : kLineOptions) {
    const OptionDef* def = FindOptionDef(key);
    // A null member pointer must not be applied to the record.
    if (!def || !def->text) continue;
    std::string refusal = FtpValueRefusal(key, options.*def->text);
    if (!refusal.empty()) return refusal;
  }
  return {};
}

}  // namespace lark
