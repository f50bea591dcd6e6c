// wrenpost-sign: the release process's tool for the update site. It makes the release
// key pair, signs an update archive and writes the version file that lists it.
//
//   wrenpost-sign keygen KEYFILE            writes a new private key, prints the public key
//   wrenpost-sign patch ZIPFILE ARCHIVE     writes the update archive of a ZIP file
//   wrenpost-sign public KEYFILE            prints the public key of a private key
//   wrenpost-sign sign KEYFILE ARCHIVE LEVEL SIG  writes the signature of the archive as
//                                         the release of that update level
//   wrenpost-sign version ARCHIVE LEVEL     prints the version file for the archive
#include <sys/stat.h>

#include <cstdlib>
#include <iostream>
#include <string>

#include "base/errors.h"
#include "base/file_io.h"
#include "store/crc32.h"
#include "update/digest.h"
#include "update/release_archive.h"
#include "update/signature.h"
#include "update/version_file.h"

namespace {

int Usage() {
  std::cerr << "usage: wrenpost-sign keygen KEYFILE | patch ZIPFILE ARCHIVE | public KEYFILE |"
               " sign KEYFILE ARCHIVE LEVEL SIGFILE |"
               " version ARCHIVE LEVEL\n";
  return 2;
}

int Run(int argc, char** argv) {
  using namespace lark;
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "keygen" && argc == 3) {
    const SigningKeyPair pair = GenerateSigningKeyPair();
    const mode_t old = ::umask(077);  // the private key is for its owner's eyes only
    WriteFileAtomically(argv[2], pair.privateKey + "\n");
    ::umask(old);
    std::cout << pair.publicKey << "\n";
  } else if (command == "patch" && argc == 4) {
    WriteFileAtomically(argv[3], ToUpdateArchive(ReadWholeFile(argv[2])));
  } else if (command == "public" && argc == 3) {
    std::cout << PublicKeyOf(ReadWholeFile(argv[2]).substr(0, 64)) << "\n";
  } else if (command == "sign" && argc == 6) {
    const std::string privateKey = ReadWholeFile(argv[2]).substr(0, 64);
    const long long level = WholeNumber(argv[4]);
    WriteFileAtomically(argv[5], SignBytes(privateKey, SignedUpdateBytes(level, ReadWholeFile(argv[3]))) + "\n");
  } else if (command == "version" && argc == 4) {
    // Field 5: the checksum made positive; field 6: the MD5 digest; no line break after
    // "eof", or the program would not take the file as complete.
    const long long level = WholeNumber(argv[3]);
    const long long crc = std::llabs(static_cast<long long>(CalculateCRC32File(argv[2])));
    std::cout << "Larkpage|" << level << "|||" << crc << "|" << Md5Hex(ReadWholeFile(argv[2])) << "|eof";
  } else {
    return Usage();
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << "wrenpost-sign: " << e.what() << "\n";
    return 1;
  }
}
