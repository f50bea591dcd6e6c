// The version file of the update site on arbitrary text. Besides surviving any input:
//  - every field is free of "|", and the fields (with the bars between them) are the
//    start of the text with fifteen bars appended;
//  - a file is complete only when field 7 is "eof" in some letter case, followed by
//    nothing but spaces, tabs and line breaks (editors end a file with one);
//  - a whole number reads back as the text it came from (less a "+" and leading zeros).
#include <cctype>

#include "base/errors.h"
#include "fuzz/fuzz_support.h"
#include "update/version_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lark;
  const std::string text(fuzz::AsText(data, size));
  const VersionFields fields = ReadVersionFile(text);
  std::string joined;
  for (const std::string& field : fields) {
    LARK_FUZZ_CHECK(field.find('|') == std::string::npos);
    joined += field + "|";
  }
  LARK_FUZZ_CHECK((text + std::string(15, '|')).compare(0, joined.size(), joined) == 0);
  std::string end = fields[6];
  while (!end.empty() && (end.back() == ' ' || end.back() == '\t' || end.back() == '\r' || end.back() == '\n'))
    end.pop_back();
  for (char& c : end) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  LARK_FUZZ_CHECK(VersionFileComplete(fields) == (end == "eof"));
  for (const std::string& field : fields) {
    try {
      const long long value = WholeNumber(field);
      std::string digits = field;
      if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) digits.erase(0, 1);
      digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
      LARK_FUZZ_CHECK(std::to_string(value < 0 ? -(value + 1) + 1ULL : static_cast<unsigned long long>(value)) ==
                      digits);
    } catch (const LarkError&) {
    }
  }
  return 0;
}
