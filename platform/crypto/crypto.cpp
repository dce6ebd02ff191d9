/*
 * Wraps OpenSSL for AES, hashes, HMAC, random bytes and Base64. CQelAES needs MakeKey first and
 * then treats each Encrypt or Decrypt as a complete message. The hash and HMAC classes take data
 * in pieces through Update and give the result from Final; after that a CQelHash starts afresh,
 * while a CQelHmac is finished. A failed Final gives an empty vector or 0.
 */
#include "platform/crypto/crypto.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <cstring>
#include <strings.h>

namespace {

// A kind other than the first three gets SHA-512.
const EVP_MD* Digest(QelHashKind kind)
{
    switch (kind) {
    case QelHashKind::Sha1:
        return EVP_sha1();
    case QelHashKind::Sha256:
        return EVP_sha256();
    case QelHashKind::Sha384:
        return EVP_sha384();
    default:
        return EVP_sha512();
    }
}

// The key length is in bytes. A mode other than ECB or CBC selects CFB with 128-bit segments;
// another key length gives null.
const EVP_CIPHER* Cipher(size_t keyLength, int mode)
{
    switch (keyLength) {
    case 16:
        return mode == QEL_AES_ECB   ? EVP_aes_128_ecb()
               : mode == QEL_AES_CBC ? EVP_aes_128_cbc()
                                     : EVP_aes_128_cfb128();
    case 24:
        return mode == QEL_AES_ECB   ? EVP_aes_192_ecb()
               : mode == QEL_AES_CBC ? EVP_aes_192_cbc()
                                     : EVP_aes_192_cfb128();
    case 32:
        return mode == QEL_AES_ECB   ? EVP_aes_256_ecb()
               : mode == QEL_AES_CBC ? EVP_aes_256_cbc()
                                     : EVP_aes_256_cfb128();
    default:
        return nullptr;
    }
}

} // namespace

// ---- AES

CQelAES::CQelAES() = default;

CQelAES::~CQelAES()
{
    // Freeing the vector would leave the key bytes in the heap, so they are cleared first.
    QelWipe(m_key.data(), m_key.size());
    QelWipe(m_iv, sizeof m_iv);
}

// The block length is ignored because AES blocks are 16 bytes. A non-null iv must have as many
// bytes as m_iv. Refused arguments leave the earlier key in place.
BOOL CQelAES::MakeKey(const BYTE* key, const BYTE* iv, int keyLength, int /*blockLength*/)
{
    if (!key || (keyLength != 16 && keyLength != 24 && keyLength != 32)) return FALSE;
    // Done before assign, which may free the old buffer with the old key still in it.
    QelWipe(m_key.data(), m_key.size());
    m_key.assign(key, key + keyLength);
    m_hasIv = iv != nullptr;
    if (iv)
        std::memcpy(m_iv, iv, sizeof m_iv);
    else
        std::memset(m_iv, 0, sizeof m_iv);
    return TRUE;
}

BOOL CQelAES::Encrypt(const BYTE* input, BYTE* output, int length, int mode)
{
    return Run(input, output, length, mode, true);
}

BOOL CQelAES::Decrypt(const BYTE* input, BYTE* output, int length, int mode)
{
    return Run(input, output, length, mode, false);
}

// m_iv is only read here, so each call starts from the same vector: a CBC or CFB message split
// over two calls does not continue the chain.
BOOL CQelAES::Run(const BYTE* input, BYTE* output, int length, int mode, bool encrypt)
{
    if (m_key.empty() || length < 0 || (length > 0 && (!input || !output))) return FALSE;
    // No padding is added, so ECB and CBC need whole blocks: 32 bytes pass, 20 do not. CFB works
    // like a stream and takes 20.
    if (mode != QEL_AES_CFB && length % 16 != 0) return FALSE;
    const EVP_CIPHER* cipher = Cipher(m_key.size(), mode);
    if (!cipher) return FALSE;
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    if (!ctx) return FALSE;
    int written = 0, last = 0;
    const BYTE* iv = mode == QEL_AES_ECB ? nullptr : m_iv;
    // With padding off the output is as long as the input, so the caller's buffer needs exactly
    // length bytes; any other total counts as failure.
    bool ok = EVP_CipherInit_ex(ctx, cipher, nullptr, m_key.data(), iv, encrypt ? 1 : 0) == 1 &&
              EVP_CIPHER_CTX_set_padding(ctx, 0) == 1 &&
              (length == 0 || EVP_CipherUpdate(ctx, output, &written, input, length) == 1) &&
              EVP_CipherFinal_ex(ctx, output + written, &last) == 1 && written + last == length;
    EVP_CIPHER_CTX_free(ctx);
    return ok ? TRUE : FALSE;
}

// ---- hashes

size_t QelHashSize(QelHashKind kind)
{
    return static_cast<size_t>(EVP_MD_get_size(Digest(kind)));
}

struct CQelHash::Context
{
    // May be null when memory runs out, so the methods test it before use.
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    ~Context() { EVP_MD_CTX_free(ctx); }
};

CQelHash::CQelHash(QelHashKind kind) : m_kind(kind), m_context(std::make_unique<Context>())
{
    if (m_context->ctx) EVP_DigestInit_ex(m_context->ctx, Digest(kind), nullptr);
}

CQelHash::~CQelHash() = default;

void CQelHash::Update(const void* data, size_t size)
{
    // Skipping size 0 lets callers pass null for empty data.
    if (m_context->ctx && size) EVP_DigestUpdate(m_context->ctx, data, size);
}

std::vector<BYTE> CQelHash::Final()
{
    std::vector<BYTE> out(EVP_MAX_MD_SIZE);
    unsigned int n = 0;
    if (!m_context->ctx || EVP_DigestFinal_ex(m_context->ctx, out.data(), &n) != 1) return {};
    // The buffer has room for the largest digest and is cut to the real size, such as 32 bytes for
    // SHA-256.
    out.resize(n);
    // Starts the next message, so the object can be used again.
    EVP_DigestInit_ex(m_context->ctx, Digest(m_kind), nullptr);
    return out;
}

// The buffer must hold QelHashSize of the kind, for example 20 bytes for Sha1 or 32 for Sha256.
size_t CQelHash::Final(BYTE* out)
{
    unsigned int n = 0;
    if (!m_context->ctx || EVP_DigestFinal_ex(m_context->ctx, out, &n) != 1) return 0;
    EVP_DigestInit_ex(m_context->ctx, Digest(m_kind), nullptr);
    return n;
}

std::vector<BYTE> QelHash(QelHashKind kind, const void* data, size_t size)
{
    CQelHash hash(kind);
    hash.Update(data, size);
    return hash.Final();
}

struct CQelHmac::Context
{
    EVP_MAC* mac = nullptr;
    EVP_MAC_CTX* ctx = nullptr;
    bool ok = false;
    // Both free functions accept null, so the constructor can stop after any step.
    ~Context()
    {
        EVP_MAC_CTX_free(ctx);
        EVP_MAC_free(mac);
    }
};

CQelHmac::CQelHmac(QelHashKind kind, const void* key, size_t keySize) : m_context(std::make_unique<Context>())
{
    m_context->mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    if (!m_context->mac) return;
    m_context->ctx = EVP_MAC_CTX_new(m_context->mac);
    if (!m_context->ctx) return;
    char digest[16];
    // The parameter wants a writable string, hence the copy. It is referred to, not copied, by
    // params, so it must live until EVP_MAC_init returns.
    std::strncpy(digest, EVP_MD_get0_name(Digest(kind)), sizeof digest - 1);
    digest[sizeof digest - 1] = 0;
    OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string("digest", digest, 0), OSSL_PARAM_construct_end()};
    // EVP_MAC_init reads a null key as no key given, so an empty key still needs a valid address,
    // with length 0.
    static const BYTE empty = 0;
    m_context->ok =
        EVP_MAC_init(m_context->ctx, keySize ? static_cast<const BYTE*>(key) : &empty, keySize, params) == 1;
}

CQelHmac::~CQelHmac() = default;

void CQelHmac::Update(const void* data, size_t size)
{
    // One failed update makes Final return nothing, not a code over part of the data.
    if (m_context->ok && size)
        m_context->ok = EVP_MAC_update(m_context->ctx, static_cast<const BYTE*>(data), size) == 1;
}

std::vector<BYTE> CQelHmac::Final()
{
    if (!m_context->ok) return {};
    std::vector<BYTE> out(EVP_MAX_MD_SIZE);
    size_t n = 0;
    if (EVP_MAC_final(m_context->ctx, out.data(), &n, out.size()) != 1) return {};
    out.resize(n);
    // A later Update is ignored and a second Final returns empty.
    m_context->ok = false;
    return out;
}

std::vector<BYTE> QelHmac(QelHashKind kind, const void* key, size_t keySize, const void* data, size_t size)
{
    CQelHmac hmac(kind, key, keySize);
    hmac.Update(data, size);
    return hmac.Final();
}

// On false the buffer must not be used as random data.
bool QelRandomBytes(void* buffer, size_t size)
{
    return size == 0 || RAND_bytes(static_cast<unsigned char*>(buffer), static_cast<int>(size)) == 1;
}

std::string QelBase64Encode(const void* data, size_t size)
{
    // Four characters for each started group of three bytes, plus the closing zero that the
    // encoder writes: 5 bytes need 4 * 2 + 1 = 9, trimmed to 8 below.
    std::string out(4 * ((size + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  static_cast<const unsigned char*>(data), static_cast<int>(size));
    out.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return out;
}

bool QelBase64Decode(std::string_view text, std::vector<BYTE>& out)
{
    out.clear();
    if (text.empty()) return true;
    // Padding is required: "TWE=" is accepted, "TWE" is not.
    if (text.size() % 4 != 0) return false;
    out.resize(text.size() / 4 * 3);
    const int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                  static_cast<int>(text.size()));
    if (n < 0) {
        out.clear();
        return false;
    }
    // The block decoder counts the padding's zero bytes.
    size_t size = static_cast<size_t>(n);
    // "TWE=" decodes to 3 bytes and loses one here, leaving "Ma"; "TQ==" loses two and leaves "M".
    if (text.back() == '=') --size;
    if (text.size() >= 2 && text[text.size() - 2] == '=') --size;
    out.resize(size);
    return true;
}

void QelWipe(void* data, size_t size)
{
    // Unlike a memset on memory about to be freed, explicit_bzero is not removed by the optimiser.
    if (data && size) explicit_bzero(data, size);
}
