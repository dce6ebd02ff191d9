// The document probe: what kind of package a file is, and whether it is a
// password-encrypted package (a compound file with the streams
// "EncryptionInfo" and "EncryptedPackage"; decryption is the caller's).
#pragma once

#include "foundation/string/qelstring.h"
#include "platform/base/wintypes.h"

#include <vector>

namespace sd {

constexpr int SD_DOCTYPE_PRESENTATION_NATIVE = 0x1000001; // presentation under a native extension
constexpr int SD_DOCTYPE_PRESENTATION_OTHER = 0x1000002;  // template or show under a native extension
constexpr int SD_DOCTYPE_THEME = 0x1000005;
constexpr int SD_DOCTYPE_PRESENTATION = 0x1000010;
constexpr int SD_DOCTYPE_TEMPLATE = 0x1000012;
constexpr int SD_DOCTYPE_SHOW = 0x1000014;
constexpr int SD_DOCTYPE_ODP = 0x2000050;

struct CSDInfo
{
    int docType = 0;
    CQelStringW path;        // the file probed
    CQelStringW contentType; // of the main part (empty for encrypted and OpenDocument files)
    CQelStringW mainPart;    // name of the main part
    int encrypted = 0;       // non-zero for a password-encrypted package
    // Non-zero for a package of the strict conformance class, whose main
    // document this probe does not take (the result is FALSE).
    int strict = 0;
    std::vector<BYTE> buffer;
};

} // namespace sd

// The error a probe leaves (QelGetError) when the file is a zip archive that
// cannot be read, or a package whose index cannot: the file is damaged, not
// of another kind. (A package over the size limits leaves
// ERROR_FILE_TOO_LARGE.)
namespace sd {
constexpr DWORD kSDDamagedPackage = 1392; // ERROR_FILE_CORRUPT
}

// Fills the record for a file; FALSE (type 0) when the file is none of the
// document types above. An encrypted package takes its type from the file
// name's extension, its content being unreadable until it is decrypted.
[[nodiscard]] BOOL GetSDDocInfo(const WCHAR* path, sd::CSDInfo* info);

// The same for a file on the open road, read through its source: the first
// probe of a source is kept in it, and later ones answer its record (and
// leave the error state it left) without reading the file again.
class CZorFileSource;
[[nodiscard]] BOOL GetSDDocInfo(CZorFileSource& source, sd::CSDInfo* info);
