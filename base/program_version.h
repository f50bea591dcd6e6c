// The release this build belongs to, from the project's version in CMakeLists.txt.
#pragma once

namespace lark {

inline constexpr char kProgramVersion[] = LARK_PROGRAM_VERSION;

}  // namespace lark
