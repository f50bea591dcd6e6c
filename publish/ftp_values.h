// The FTP options whose values go into a protocol line: host, user, password and
// target folder. A control character there (a line break above all) would end the
// line early and send the rest to the server as a command of its own, so such values
// are refused when they are set and again before connecting.
#pragma once
#include <string>

#include "store/blog_options_rec.h"

namespace lark {

// Whether the option with this key is one of them.
bool IsFtpLineOption(int key);
// Why a value of such an option may not be sent, or empty when it may (and for every
// other option). Names the option and never quotes the value: it may be the password.
std::string FtpValueRefusal(int key, const std::string& value);
// The first refusal among a record's values of those options, or empty.
std::string FtpOptionsRefusal(const BlogOptionsRec& options);

}  // namespace lark
