/*
 * Writes a release's three files into the site folder, with signature, CRC and MD5 all computed
 * from the same archive bytes.
 */
#include "tests/support/update_site.h"

#include <cstdlib>

#include "store/crc32.h"
#include "tests/support/temp_dir.h"
#include "update/digest.h"
#include "update/signature.h"
#include "update/update_names.h"

namespace lark::test {

void PublishRelease(const std::filesystem::path& site, const std::string& archive, const std::string& privateKey,
                    int level) {
  WriteFileBytes(site / kUpdateArchiveName, archive);
  WriteFileBytes(site / kSignatureFileName, SignBytes(privateKey, SignedUpdateBytes(level, archive)) + "\n");
  // Widened before the absolute value is taken, so even -2147483648 has a positive form.
  const long long crc = std::llabs(static_cast<long long>(CalculateCRC32String(archive)));
  WriteFileBytes(site / kVersionFileName,
                 "Larkpage|" + std::to_string(level) + "|||" + std::to_string(crc) + "|" + Md5Hex(archive) + "|eof");
}

}  // namespace lark::test
