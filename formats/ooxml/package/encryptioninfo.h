// The cryptographic half of password-encrypted packages (the published
// password-based encryption of OOXML packages): the encryption descriptor
// and the layout of the "EncryptionInfo" stream (standard encryption read
// and written, agile encryption read), keys derived from a password,
// password verifiers, the initialisation vectors of agile segments, the
// agile data-integrity check and the random bytes of salts and verifiers. It
// also makes the texts of a presentation's modify-password verifier.
//
// Agile descriptors are read with AES keys of 128, 192 or 256 bits in CBC or
// CFB chaining and the SHA-1, SHA-256, SHA-384 and SHA-512 hashes.
#pragma once

#include "foundation/string/qelstring.h"
#include "platform/base/wintypes.h"

#include <cstdint>
#include <memory>
#include <vector>

struct IStorage;

using ByteBuffer = std::vector<BYTE>;

// Descriptor kinds, ciphers, hashes and chaining modes.
enum EncryptionKind : int
{
    kEncryptionStandard = 0,
    kEncryptionAgile = 1,
};
enum EncryptionCipher : int
{
    kCipherUnknown = 0,
    kCipherRC4 = 1,
    kCipherAES128 = 2,
    kCipherAES192 = 3,
    kCipherAES256 = 4,
};
enum EncryptionHash : int
{
    kHashUnknown = 0,
    kHashSHA1 = 1,
    kHashSHA256 = 2,
    kHashSHA384 = 3,
    kHashSHA512 = 4,
};
enum EncryptionChaining : int
{
    kChainingECB = 0,
    kChainingCBC = 1,
    kChainingCFB = 2,
};

// Bounds on what a file may declare.
constexpr size_t kMaxSaltSize = 64;
constexpr size_t kMaxEncryptedValueSize = 1024;
constexpr uint32_t kMaxSpinCount = 10000000;
constexpr int kMaxPasswordLength = 255;

class PackageEncryptionInfo
{
public:
    virtual ~PackageEncryptionInfo() = default;

    int kind = kEncryptionStandard;
    int cipher = kCipherUnknown;
    int hash = kHashUnknown;
    int keyBits = 0;
    ByteBuffer salt;
    uint32_t spinCount = 0;
    int chainingMode = kChainingECB;
    ByteBuffer verifierInput; // standard: EncryptedVerifier; agile: encryptedVerifierHashInput
    ByteBuffer verifierHash;  // standard: EncryptedVerifierHash; agile: encryptedVerifierHashValue
    // Agile only: the data's own settings (keyData), the encrypted package key
    // and the data-integrity values.
    ByteBuffer keyDataSalt;
    ByteBuffer encryptedKeyValue;
    int keyDataCipher = kCipherUnknown;
    int keyDataHash = kHashUnknown;
    int keyDataKeyBits = 0;
    int keyDataChaining = kChainingCBC;
    uint32_t keyDataBlockSize = 16;
    bool hasDataIntegrity = false;
    ByteBuffer encryptedHmacKey;
    ByteBuffer encryptedHmacValue;

    // AES with a hash the reader knows.
    bool IsSupported() const;

protected:
    PackageEncryptionInfo() = default;
};

class StandardEncryptionInfo final : public PackageEncryptionInfo
{
public:
    StandardEncryptionInfo()
    {
        kind = kEncryptionStandard;
        spinCount = 50000;
        chainingMode = kChainingECB;
    }
};

class AgileEncryptionInfo final : public PackageEncryptionInfo
{
public:
    AgileEncryptionInfo() { kind = kEncryptionAgile; }
};

// Reads the "EncryptionInfo" stream of a compound file opened for reading;
// null without the stream, for an unknown version or a descriptor whose
// sizes exceed the bounds above.
std::unique_ptr<PackageEncryptionInfo> ReadEncryptionInfo(IStorage* storage);
// Writes a standard descriptor as version 4.2; false for an agile one.
bool WriteEncryptionInfo(IStorage* storage, const PackageEncryptionInfo& info);

// The key of the password (standard: the package key; agile: the key that
// decrypts the package key). False without a salt.
bool DeriveOpenKey(const PackageEncryptionInfo& info, const WCHAR* password, ByteBuffer& key);
// A new salt, 128 (192, 256) key bits and the derived key.
bool PrepareNewKey(PackageEncryptionInfo& info, const WCHAR* password, ByteBuffer& key);
// Whether the password opens the package (key from DeriveOpenKey).
bool VerifyPassword(const PackageEncryptionInfo& info, const ByteBuffer& key, const WCHAR* password);
// Fills a standard descriptor's verifier fields for the key.
bool CreateVerifier(PackageEncryptionInfo& info, const ByteBuffer& key);
// The key that encrypts the package itself.
bool GetPackageKey(const PackageEncryptionInfo& info, const ByteBuffer& openKey, ByteBuffer& packageKey);
// The initialisation vector of an agile segment.
ByteBuffer SegmentIV(const PackageEncryptionInfo& info, uint32_t segment);
// The HMAC key and value of an agile package's data-integrity record; false
// when they cannot be decrypted.
bool GetDataIntegrity(const PackageEncryptionInfo& info, const ByteBuffer& packageKey, ByteBuffer& hmacKey,
                      ByteBuffer& hmacValue);
// The hash the data integrity uses.
int DataIntegrityHash(const PackageEncryptionInfo& info);
// 16 bytes from the system's cryptographic generator.
bool FillRandomBytes16(BYTE* out);

// The texts of a modify-password verifier (Base64 of a fresh salt and of the
// 100000-round SHA-1 hash).
void HashModifyVerifier(CQelStringW& hash, const WCHAR* password, CQelStringW& salt);
// Gives the option texts' HashModifyPassword this verifier.
void InstallModifyVerifier();
