// The cryptographic services of the base library: AES in ECB, CBC and CFB
// mode without padding, the SHA hashes, HMAC, random bytes from the
// system's generator and Base64, on OpenSSL's libcrypto.
#pragma once

#include "platform/base/wintypes.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

constexpr int QEL_AES_ECB = 0;
constexpr int QEL_AES_CBC = 1;
constexpr int QEL_AES_CFB = 2;

// AES with a key of 16, 24 or 32 bytes. Lengths of ECB and CBC data must be
// whole blocks of 16 bytes; nothing is padded.
class CQelAES
{
public:
    CQelAES();
    ~CQelAES();
    CQelAES(const CQelAES&) = delete;
    CQelAES& operator=(const CQelAES&) = delete;

    // Sets the key and the initialisation vector (16 bytes, or null for
    // none); keyLength and blockLength are the key's length in bytes. FALSE
    // for a key length AES does not have.
    [[nodiscard]] BOOL MakeKey(const BYTE* key, const BYTE* iv, int keyLength, int blockLength);
    // FALSE without a key, for a negative length or for ECB and CBC data
    // that are not whole blocks.
    [[nodiscard]] BOOL Encrypt(const BYTE* input, BYTE* output, int length, int mode);
    [[nodiscard]] BOOL Decrypt(const BYTE* input, BYTE* output, int length, int mode);

private:
    [[nodiscard]] BOOL Run(const BYTE* input, BYTE* output, int length, int mode, bool encrypt);

    std::vector<BYTE> m_key;
    BYTE m_iv[16] = {};
    bool m_hasIv = false;
};

enum class QelHashKind
{
    Sha1,
    Sha256,
    Sha384,
    Sha512,
};

// The digest length of a hash in bytes.
size_t QelHashSize(QelHashKind kind);

class CQelHash
{
public:
    explicit CQelHash(QelHashKind kind);
    ~CQelHash();
    CQelHash(const CQelHash&) = delete;
    CQelHash& operator=(const CQelHash&) = delete;

    void Update(const void* data, size_t size);
    // The digest; the hash starts anew afterwards.
    std::vector<BYTE> Final();
    // The same into a buffer of at least the digest's size; its length (0 on failure).
    size_t Final(BYTE* out);

private:
    struct Context;
    QelHashKind m_kind;
    std::unique_ptr<Context> m_context;
};

// The digest of one block of data.
std::vector<BYTE> QelHash(QelHashKind kind, const void* data, size_t size);
// HMAC of the data with the key; empty on failure.
std::vector<BYTE> QelHmac(QelHashKind kind, const void* key, size_t keySize, const void* data, size_t size);

// HMAC computed piece by piece.
class CQelHmac
{
public:
    CQelHmac(QelHashKind kind, const void* key, size_t keySize);
    ~CQelHmac();
    CQelHmac(const CQelHmac&) = delete;
    CQelHmac& operator=(const CQelHmac&) = delete;
    void Update(const void* data, size_t size);
    // Empty on failure.
    std::vector<BYTE> Final();

private:
    struct Context;
    std::unique_ptr<Context> m_context;
};

// Fills the buffer from the system's cryptographic generator; false when it
// has no bytes to give.
bool QelRandomBytes(void* buffer, size_t size);

// Base64 without line breaks.
std::string QelBase64Encode(const void* data, size_t size);
// False for a text that is not Base64 (white space is not allowed).
bool QelBase64Decode(std::string_view text, std::vector<BYTE>& out);

// Overwrites memory in a way the compiler keeps.
void QelWipe(void* data, size_t size);
