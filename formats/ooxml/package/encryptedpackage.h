// Password-encrypted packages: a compound file that holds the encryption
// descriptor ("EncryptionInfo") and the whole zip package encrypted
// ("EncryptedPackage"), with the data-space streams that name the
// encryption transform. The codec turns such a file into a plain package
// file and writes a plain package file as one (standard encryption, AES-128
// with SHA-1). Standard encryption (versions 3.2 and 4.2) and agile
// encryption (4.4) are read.
#pragma once

#include "platform/base/wintypes.h"

// The password a package encrypted without a user's password opens with:
// the published default of the package encryption format.
extern const WCHAR* const kDefaultPackagePassword;

// Results of ProbeEncryptedPackage.
constexpr int kProbeDefaultPassword = -1; // the default password opens it
constexpr int kProbeNeedsPassword = 0;
constexpr int kProbeUnsupported = 1;  // not AES with a known hash
constexpr int kProbeNotEncrypted = 4; // no compound file, or no readable descriptor

// Results of DecryptPackageFile and EncryptPackageFile.
constexpr int kCodecOk = 0;
constexpr int kCodecUnsupported = 1;
constexpr int kCodecWrongPassword = 2;
constexpr int kCodecPasswordTooLong = 3; // 256 units or more
constexpr int kCodecFailed = 4;
constexpr int kCodecNoPassword = 5; // encrypting with an empty password is refused

int ProbeEncryptedPackage(const WCHAR* path);
// Writes the plain package to plainPath (a new file of mode 0600); nothing
// is left there when it fails. A null or empty password means the default
// password. Agile packages must pass their data-integrity check.
int DecryptPackageFile(const WCHAR* encryptedPath, const WCHAR* plainPath, const WCHAR* password);
// Writes the compound file beside the target and renames it over the
// target only when all of it was written, so a failure leaves the target as
// it was.
int EncryptPackageFile(const WCHAR* encryptedPath, const WCHAR* password, const WCHAR* plainPath);
