// What the main program and the `updater` program agree on: the names on the update
// site and in the program folder, the word that the updater demands as its second
// argument, and the update level of this release. Header-only: the updater program
// links nothing of the main program's core.
#pragma once

namespace lark {

inline constexpr char kVersionFileName[] = "updater_200801.txt";
inline constexpr char kUpdateArchiveName[] = "updater_200801.dat";
// The detached Ed25519 signature of the update level and the archive together
// (SignedUpdateBytes), beside the archive on the update site.
inline constexpr char kSignatureFileName[] = "updater_200801.sig";
inline constexpr char kUpdaterProgramName[] = "updater";
// The updater refuses to run without it (letter case ignored), so that starting it by
// hand with some archive does nothing.
inline constexpr char kUpdaterWord[] = "WRENUP";
// A release is newer when its level in the version file is greater than this.
inline constexpr int kOwnUpdateLevel = 9;

}  // namespace lark
