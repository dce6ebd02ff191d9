/*
 * Turns a password and an encryption descriptor into AES keys, IVs and verifiers, and moves the
 * descriptor between a compound file's stream and a PackageEncryptionInfo. Reading picks a
 * descriptor class by version, and a Cursor walks the bytes while one of two body readers fills
 * the fields. Opening a package then goes IsSupported, DeriveOpenKey, VerifyPassword,
 * GetPackageKey, followed for agile files by SegmentIV and GetDataIntegrity. Writing goes
 * PrepareNewKey, CreateVerifier, WriteEncryptionInfo, since each step uses fields or a key that
 * the one before made. The functions share no state except the descriptor passed to them.
 */
#include "formats/ooxml/package/encryptioninfo.h"

#include "foundation/file/filteroption.h"
#include "ooxml/saxreader.h"
#include "ooxml/sdobject.h"
#include "platform/base/convert.h"
#include "platform/crypto/crypto.h"
#include "platform/storage/storage.h"

#include <cstring>
#include <string>

namespace {

// Each version is two little-endian 16-bit halves read as one number, the major part in the low
// half: 0x00020003 is 3.2 and 0x00040004 is 4.4.
constexpr uint32_t kVersionStandard32 = 0x00020003;
constexpr uint32_t kVersionStandard42 = 0x00020004;
constexpr uint32_t kVersionAgile = 0x00040004;
constexpr size_t kMaxInfoStreamSize = 1 << 20;
constexpr uint32_t kMaxHeaderSize = 1024;

// Block keys are hashed in after the password or salt hash, so one secret yields a different key
// or IV for each purpose. The first three go into password keys, the last two into the IVs of the
// integrity values. They are fixed by the format, and changing a byte makes existing files
// unreadable.
const BYTE kBlockKeyVerifierInput[] = {0xFE, 0xA7, 0xD2, 0x76, 0x3B, 0x4B, 0x9E, 0x79};
const BYTE kBlockKeyVerifierValue[] = {0xD7, 0xAA, 0x0F, 0x6D, 0x30, 0x61, 0x34, 0x4E};
const BYTE kBlockKeyKeyValue[] = {0x14, 0x6E, 0x0B, 0xE7, 0xAB, 0xAC, 0xD0, 0xD6};
const BYTE kBlockKeyIntegrityKey[] = {0x5F, 0xB2, 0xAD, 0x01, 0x0C, 0xB9, 0xE1, 0xF6};
const BYTE kBlockKeyIntegrityValue[] = {0xA0, 0x67, 0x7F, 0x02, 0xB2, 0x2C, 0x84, 0x33};

const char16_t kProviderName[] = u"Microsoft Enhanced RSA and AES Cryptographic Provider";

// One accepted combination of header flags and algorithm number. All four inputs must match,
// because the number alone is ambiguous: 0 means RC4 with only cryptoApi set, but AES when aes is
// set too.
struct CipherRow
{
    bool cryptoApi;
    bool external;
    bool aes;
    uint32_t algId;
    int cipher;
};
// The AES rows all give kCipherAES128, whatever the algorithm number; the real key length of a
// standard package is taken from keyBits. A combination that is not listed leaves the cipher
// unknown.
const CipherRow kCipherTable[] = {
    {false, true, false, 0x00000001, kCipherUnknown}, {true, false, false, 0x00000000, kCipherRC4},
    {true, false, false, 0x00006801, kCipherRC4},     {true, false, true, 0x0000660E, kCipherAES128},
    {true, false, true, 0x0000660F, kCipherAES128},   {true, false, true, 0x00006610, kCipherAES128},
    {true, false, true, 0x00000000, kCipherAES128},
};

// An unknown hash falls through to SHA-1 here, so it has to be refused beforehand, which
// IsSupported does.
QelHashKind HashKindOf(int hash)
{
    switch (hash) {
    case kHashSHA256:
        return QelHashKind::Sha256;
    case kHashSHA384:
        return QelHashKind::Sha384;
    case kHashSHA512:
        return QelHashKind::Sha512;
    default:
        return QelHashKind::Sha1;
    }
}

int AesMode(int chaining)
{
    return chaining == kChainingCBC ? QEL_AES_CBC : chaining == kChainingCFB ? QEL_AES_CFB : QEL_AES_ECB;
}

// The bytes are widened to unsigned before shifting; a plain BYTE would promote to int, and a top
// byte of 0x80 or more would be shifted into the sign bit.
uint32_t Le32(const BYTE* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

void PutLe32(ByteBuffer& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<BYTE>(v >> (8 * i)));
}

// A reader over the bytes of a stream that fails once it runs out.
class Cursor
{
public:
    // Keeps a reference, so the buffer must outlive the cursor and must not change size meanwhile.
    Cursor(const ByteBuffer& bytes, size_t at) : m_bytes(bytes), m_at(at) {}
    bool U32(uint32_t& v)
    {
        if (m_bytes.size() - m_at < 4 || m_at > m_bytes.size()) return false;
        v = Le32(m_bytes.data() + m_at);
        m_at += 4;
        return true;
    }
    // A failed read leaves both the position and the output as they were.
    bool Bytes(size_t n, ByteBuffer& out)
    {
        // Compares what is left with n instead of adding n to the position, as the sum could wrap
        // for a huge n.
        if (m_at > m_bytes.size() || m_bytes.size() - m_at < n) return false;
        out.assign(m_bytes.begin() + static_cast<std::ptrdiff_t>(m_at),
                   m_bytes.begin() + static_cast<std::ptrdiff_t>(m_at + n));
        m_at += n;
        return true;
    }
    size_t Position() const { return m_at; }

private:
    const ByteBuffer& m_bytes;
    size_t m_at;
};

// Reads the stream in a single call, and a short read counts as failure. An empty stream succeeds
// without a read. The limit is checked before the buffer is sized, so a file cannot force a huge
// allocation.
bool ReadWholeStream(IStorage* storage, const WCHAR* name, ByteBuffer& out, size_t limit)
{
    IStream* stream = nullptr;
    if (storage->OpenStream(name, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stream) != S_OK || !stream)
        return false;
    STATSTG stat{};
    // STATFLAG_NONAME keeps Stat from allocating a name that would have to be freed here.
    bool ok = stream->Stat(&stat, STATFLAG_NONAME) == S_OK && stat.cbSize.QuadPart <= limit;
    if (ok) {
        out.resize(static_cast<size_t>(stat.cbSize.QuadPart));
        ULONG read = 0;
        ok = out.empty() ||
             (stream->Read(out.data(), static_cast<ULONG>(out.size()), &read) == S_OK && read == out.size());
    }
    stream->Release();
    return ok;
}

// Fills the descriptor field by field in stream order, so a false return can leave the earlier
// fields set and the later ones empty.
bool ReadStandardBody(Cursor& in, PackageEncryptionInfo& info)
{
    uint32_t flags = 0, headerSize = 0;
    if (!in.U32(flags) || !in.U32(headerSize)) return false;
    // The fields used below end at byte 20 (keySize sits at offset 16), so a shorter header would
    // be read past its end.
    if (headerSize < 20 || headerSize > kMaxHeaderSize) return false;
    ByteBuffer header;
    if (!in.Bytes(headerSize, header)) return false;
    const uint32_t algId = Le32(header.data() + 8);
    const uint32_t algIdHash = Le32(header.data() + 12);
    const uint32_t keySize = Le32(header.data() + 16);
    const bool cryptoApi = flags & 0x04, external = flags & 0x10, aes = flags & 0x20;
    info.cipher = kCipherUnknown;
    for (const CipherRow& row : kCipherTable)
        if (row.cryptoApi == cryptoApi && row.external == external && row.aes == aes && row.algId == algId) {
            info.cipher = row.cipher;
            break;
        }
    // A hash number of 0 means the default, SHA-1, just as 0x8004 does; with the external flag set
    // neither is accepted.
    info.hash =
        (algIdHash == 0x8004 && !external) || (algIdHash == 0 && !external) ? kHashSHA1 : kHashUnknown;
    info.keyBits = static_cast<int>(keySize);
    uint32_t saltSize = 0;
    if (!in.U32(saltSize) || saltSize == 0 || saltSize > kMaxSaltSize || !in.Bytes(saltSize, info.salt))
        return false;
    if (!in.Bytes(16, info.verifierInput)) return false;
    uint32_t verifierHashSize = 0;
    if (!in.U32(verifierHashSize)) return false;
    // The declared hash size is read only to step over it. The stored length follows from the
    // cipher: RC4 keeps the 20 bytes of SHA-1, while AES needs whole 16-byte blocks and so stores
    // 32.
    const size_t hashBytes = info.cipher == kCipherRC4 ? 20 : info.cipher >= kCipherAES128 ? 32 : 0;
    return in.Bytes(hashBytes, info.verifierHash);
}

// A Base64 value completed with '=' to whole quads; false when it does not
// decode or exceeds the bound.
bool DecodeValue(const OOXML::CSDObject* e, DWORD attribute, size_t bound, ByteBuffer& out)
{
    const char* text = e->GetAttributeText(attribute);
    out.clear();
    // A missing or empty attribute is not an error; the value stays empty and later size checks
    // deal with it.
    if (!text || !*text) return true;
    std::string value = text;
    // A cheap limit before decoding: Base64 takes about 4 characters for 3 bytes, so twice the
    // bound plus 8 leaves room. With a bound of 64, up to 136 characters pass, and the exact size
    // is checked after decoding.
    if (value.size() > bound * 2 + 8) return false;
    // A 16-byte salt written without padding has 22 characters and gets two '=' to reach 24.
    while (value.size() % 4)
        value += '=';
    return QelBase64Decode(value, out) && out.size() <= bound;
}

// The cipher is known only when the name is AES and the key size is one of three; any other size
// gives 0, which is kCipherUnknown.
int CipherOfAgile(const OOXML::CSDObject* e, int keyBits)
{
    if (e->GetString(OOXML::At::cipherAlgorithm).Compare(u"AES") != 0) return kCipherUnknown;
    return keyBits == 128   ? kCipherAES128
           : keyBits == 192 ? kCipherAES192
           : keyBits == 256 ? kCipherAES256
                            : 0;
}

int HashOfAgile(const OOXML::CSDObject* e)
{
    const CQelStringW name = e->GetString(OOXML::At::hashAlgorithm);
    if (name.Compare(u"SHA1") == 0) return kHashSHA1;
    if (name.Compare(u"SHA256") == 0) return kHashSHA256;
    if (name.Compare(u"SHA384") == 0) return kHashSHA384;
    if (name.Compare(u"SHA512") == 0) return kHashSHA512;
    return kHashUnknown;
}

// Any other name, or none, becomes ECB, which IsSupported refuses for the password key of an agile
// package.
int ChainingOfAgile(const OOXML::CSDObject* e)
{
    const CQelStringW name = e->GetString(OOXML::At::cipherChaining);
    if (name.Compare(u"ChainingModeCBC") == 0) return kChainingCBC;
    if (name.Compare(u"ChainingModeCFB") == 0) return kChainingCFB;
    return kChainingECB;
}

// After the version comes a fixed 0x40 and then an XML document up to the end of the stream, so
// parsing starts at byte 8. The whole buffer is passed along with the cursor because the parser
// needs a pointer to the rest.
bool ReadAgileBody(Cursor& in, const ByteBuffer& bytes, PackageEncryptionInfo& info)
{
    uint32_t reserved = 0;
    if (!in.U32(reserved) || reserved != 0x40) return false;
    const size_t at = in.Position();
    if (at >= bytes.size()) return false;
    const OOXML::CSDObjectPtr root = OOXML::CSDObject::Create(OOXML::El::enc_encryption);
    const bool parsed =
        root && OOXML::OOXMLCreateSaxReader()->ParseMemory(bytes.data() + at, bytes.size() - at, root.get());
    bool ok = false;
    if (parsed) {
        const OOXML::CSDObject* keyData = root->GetFirstChild(OOXML::El::enc_keyData);
        const OOXML::CSDObject* encryptors = root->GetFirstChild(OOXML::El::enc_keyEncryptors);
        const OOXML::CSDObject* encryptor =
            encryptors ? encryptors->GetFirstChild(OOXML::El::enc_keyEncryptor) : nullptr;
        const OOXML::CSDObject* key =
            encryptor ? encryptor->GetFirstChild(OOXML::El::pke_encryptedKey) : nullptr;
        if (keyData && key) {
            // The password key (key) and the package data (keyData) each declare their own cipher,
            // hash, chaining and salt. They may differ, so they are kept in separate fields and
            // must not be mixed.
            info.keyBits = static_cast<int>(key->GetUInt(OOXML::At::keyBits));
            info.cipher = CipherOfAgile(key, info.keyBits);
            info.hash = HashOfAgile(key);
            info.chainingMode = ChainingOfAgile(key);
            info.spinCount = key->GetUInt(OOXML::At::spinCount);
            info.keyDataKeyBits = static_cast<int>(keyData->GetUInt(OOXML::At::keyBits));
            info.keyDataCipher = CipherOfAgile(keyData, info.keyDataKeyBits);
            info.keyDataHash = HashOfAgile(keyData);
            info.keyDataChaining = ChainingOfAgile(keyData);
            info.keyDataBlockSize = keyData->GetUInt(OOXML::At::blockSize);
            // The chain stops at the first value that fails, leaving the later ones empty.
            ok = info.spinCount <= kMaxSpinCount && info.keyDataBlockSize <= kMaxSaltSize &&
                 DecodeValue(keyData, OOXML::At::saltValue, kMaxSaltSize, info.keyDataSalt) &&
                 DecodeValue(key, OOXML::At::saltValue, kMaxSaltSize, info.salt) &&
                 DecodeValue(key, OOXML::At::encryptedVerifierHashInput, kMaxEncryptedValueSize,
                             info.verifierInput) &&
                 DecodeValue(key, OOXML::At::encryptedVerifierHashValue, kMaxEncryptedValueSize,
                             info.verifierHash) &&
                 DecodeValue(key, OOXML::At::encryptedKeyValue, kMaxEncryptedValueSize,
                             info.encryptedKeyValue);
            // The integrity record is optional. Its presence is noted even when its values do not
            // decode, so that a caller can tell a damaged record from an absent one.
            if (const OOXML::CSDObject* integrity = root->GetFirstChild(OOXML::El::enc_dataIntegrity)) {
                info.hasDataIntegrity = true;
                ok = ok &&
                     DecodeValue(integrity, OOXML::At::encryptedHmacKey, kMaxEncryptedValueSize,
                                 info.encryptedHmacKey) &&
                     DecodeValue(integrity, OOXML::At::encryptedHmacValue, kMaxEncryptedValueSize,
                                 info.encryptedHmacValue);
            }
        }
    }
    return ok;
}

// The password's UTF-16LE bytes.
ByteBuffer PasswordBytes(const WCHAR* password)
{
    ByteBuffer out;
    for (const WCHAR* p = password; p && *p; ++p) {
        out.push_back(static_cast<BYTE>(*p & 0xFF));
        out.push_back(static_cast<BYTE>(*p >> 8));
    }
    return out;
}

// The iterated password hash: H0 = hash(salt + password), then spin count
// rounds of H = hash(round number + H).
bool IteratedHash(const PackageEncryptionInfo& info, int hash, const WCHAR* password, ByteBuffer& out)
{
    if (info.salt.empty() || info.spinCount > kMaxSpinCount) return false;
    const QelHashKind kind = HashKindOf(hash);
    CQelHash h(kind);
    ByteBuffer pw = PasswordBytes(password);
    h.Update(info.salt.data(), info.salt.size());
    h.Update(pw.data(), pw.size());
    QelWipe(pw.data(), pw.size());
    // 64 bytes hold the largest digest used, SHA-512.
    BYTE digest[64];
    size_t size = h.Final(digest);
    // The round number goes in as four little-endian bytes before the previous digest;
    // HashModifyVerifier uses the opposite order. The loop relies on Final leaving h ready for a
    // new message. A spin count of 0 gives just the hash of salt and password.
    for (uint32_t i = 0; i < info.spinCount && size; ++i) {
        const BYTE counter[4] = {static_cast<BYTE>(i), static_cast<BYTE>(i >> 8), static_cast<BYTE>(i >> 16),
                                 static_cast<BYTE>(i >> 24)};
        h.Update(counter, 4);
        h.Update(digest, size);
        size = h.Final(digest);
    }
    out.assign(digest, digest + size);
    QelWipe(digest, sizeof digest);
    return size != 0;
}

// The hash that goes into the key expansion: the iterated hash and a block key.
ByteBuffer FinishHash(int hash, const ByteBuffer& iterated, const BYTE* blockKey, size_t blockKeySize)
{
    CQelHash h(HashKindOf(hash));
    h.Update(iterated.data(), iterated.size());
    h.Update(blockKey, blockKeySize);
    return h.Final();
}

bool PasswordHash(const PackageEncryptionInfo& info, int hash, const WCHAR* password, const BYTE* blockKey,
                  size_t blockKeySize, ByteBuffer& out)
{
    ByteBuffer iterated;
    if (!IteratedHash(info, hash, password, iterated)) return false;
    out = FinishHash(hash, iterated, blockKey, blockKeySize);
    // The iterated hash is as good as the password, since every key follows from it without the
    // slow rounds, so it is wiped as soon as it is used.
    QelWipe(iterated.data(), iterated.size());
    return !out.empty();
}

// Key expansion of agile encryption: the hash cut, or lengthened with 0x36.
ByteBuffer AgileKey(ByteBuffer h, int keyBits)
{
    const size_t size = static_cast<size_t>(keyBits / 8);
    h.resize(size, 0x36);
    return h;
}

bool AgileDerive(const PackageEncryptionInfo& info, const WCHAR* password, const BYTE* blockKey,
                 ByteBuffer& key)
{
    ByteBuffer h;
    if (!PasswordHash(info, info.hash, password, blockKey, 8, h)) return false;
    key = AgileKey(std::move(h), info.keyBits);
    return true;
}

// Decrypts whole blocks (the value rounded down) with a key and an IV.
bool AesDecrypt(const ByteBuffer& key, const BYTE* iv, int chaining, const ByteBuffer& input,
                ByteBuffer& output)
{
    CQelAES aes;
    // A tail shorter than a block is dropped: 40 input bytes give 32 output bytes. No padding is
    // removed either, so callers trim the result to the length they expect.
    const size_t length = input.size() / 16 * 16;
    output.assign(length, 0);
    return aes.MakeKey(key.data(), iv, static_cast<int>(key.size()), static_cast<int>(key.size())) &&
           aes.Decrypt(input.data(), output.data(), static_cast<int>(length), AesMode(chaining));
}

// An IV of the salt (padded) or of a hash of the salt and a block key.
ByteBuffer SaltIV(const ByteBuffer& salt, size_t blockSize)
{
    ByteBuffer iv = salt;
    iv.resize(blockSize, 0x36);
    return iv;
}

// Hashes the salt followed by the block key and fits the result to the block size, so a 20-byte
// SHA-1 digest is cut to 16.
ByteBuffer HashIV(int hash, const ByteBuffer& salt, const BYTE* blockKey, size_t blockKeySize,
                  size_t blockSize)
{
    CQelHash h(HashKindOf(hash));
    h.Update(salt.data(), salt.size());
    h.Update(blockKey, blockKeySize);
    ByteBuffer iv = h.Final();
    iv.resize(blockSize, 0x36);
    return iv;
}

// Falls back to the password key's hash when the data's own hash is unknown. SegmentIV,
// GetDataIntegrity and DataIntegrityHash all go through here, so they agree on one hash.
int KeyDataHash(const PackageEncryptionInfo& info)
{
    return info.keyDataHash != kHashUnknown ? info.keyDataHash : info.hash;
}

size_t KeyDataBlockSize(const PackageEncryptionInfo& info)
{
    return info.keyDataBlockSize ? info.keyDataBlockSize : 16;
}

} // namespace

// Should hold before keys are derived, because the helpers use keyBits and the hash as they find
// them. The block size must be 16, the AES block, since the data IVs are cut to it.
bool PackageEncryptionInfo::IsSupported() const
{
    const bool aes = cipher >= kCipherAES128 && cipher <= kCipherAES256 &&
                     (keyBits == 128 || keyBits == 192 || keyBits == 256);
    if (kind == kEncryptionStandard) return aes && hash == kHashSHA1;
    return aes && hash != kHashUnknown && chainingMode != kChainingECB &&
           (keyDataCipher == kCipherUnknown ||
            (keyDataKeyBits == 128 || keyDataKeyBits == 192 || keyDataKeyBits == 256)) &&
           KeyDataBlockSize(*this) == 16;
}

// The version alone picks the class, and an unknown one returns null. A result that is not null
// may still be partly filled, so it says nothing about whether the package can be opened;
// IsSupported and the size checks in the later steps decide that.
std::unique_ptr<PackageEncryptionInfo> ReadEncryptionInfo(IStorage* storage)
{
    ByteBuffer bytes;
    if (!storage || !ReadWholeStream(storage, u"EncryptionInfo", bytes, kMaxInfoStreamSize)) return nullptr;
    Cursor in(bytes, 0);
    uint32_t version = 0;
    if (!in.U32(version)) return nullptr;
    std::unique_ptr<PackageEncryptionInfo> info;
    if (version == kVersionStandard32 || version == kVersionStandard42) {
        info = std::make_unique<StandardEncryptionInfo>();
        // A body that ends early leaves the remaining fields empty.
        ReadStandardBody(in, *info);
        if (info->salt.size() > kMaxSaltSize) return nullptr;
    } else if (version == kVersionAgile) {
        info = std::make_unique<AgileEncryptionInfo>();
        ReadAgileBody(in, bytes, *info);
    }
    return info;
}

bool WriteEncryptionInfo(IStorage* storage, const PackageEncryptionInfo& info)
{
    // The sizes are fixed because the layout below is: a 16-byte salt, a 16-byte verifier and 32
    // bytes of encrypted hash. CreateVerifier must therefore have run before.
    if (!storage || info.kind != kEncryptionStandard || info.salt.size() != 16 ||
        info.verifierInput.size() != 16 || info.verifierHash.size() != 32)
        return false;
    ByteBuffer out;
    PutLe32(out, kVersionStandard42);
    // The flags, 0x04 for cryptoApi and 0x20 for AES, stand once before the header and again as
    // its first field.
    PutLe32(out, 0x24);
    // The header size: eight 4-byte fields make 32 bytes, and the provider name's 53 letters and
    // terminating zero at 2 bytes each make 108, together 140. It must change with the name.
    PutLe32(out, 140);
    PutLe32(out, 0x24);   // Flags
    PutLe32(out, 0);      // SizeExtra
    PutLe32(out, 0x660E); // AlgID: AES-128
    PutLe32(out, 0x8004); // AlgIDHash: SHA-1
    PutLe32(out, 128);    // KeySize
    PutLe32(out, 24);     // ProviderType: AES
    PutLe32(out, 0);
    PutLe32(out, 0);
    // The loop runs over the whole array, so the terminating zero is written too, as the header
    // size expects.
    for (const char16_t c : kProviderName) {
        out.push_back(static_cast<BYTE>(c & 0xFF));
        out.push_back(static_cast<BYTE>(c >> 8));
    }
    PutLe32(out, 16);
    out.insert(out.end(), info.salt.begin(), info.salt.end());
    out.insert(out.end(), info.verifierInput.begin(), info.verifierInput.end());
    // The hash's real length is 20, though the 32 encrypted bytes follow; ReadStandardBody takes
    // 32 for AES regardless of this number.
    PutLe32(out, 20);
    out.insert(out.end(), info.verifierHash.begin(), info.verifierHash.end());
    IStream* stream = nullptr;
    if (storage->CreateStream(u"EncryptionInfo", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0,
                              &stream) != S_OK)
        return false;
    ULONG written = 0;
    const bool ok =
        stream->Write(out.data(), static_cast<ULONG>(out.size()), &written) == S_OK && written == out.size();
    stream->Release();
    return ok;
}

// Agile keys come straight from the hash with the key-value block key. Standard keys hash in block
// number 0 and then go through the two-pad expansion below.
bool DeriveOpenKey(const PackageEncryptionInfo& info, const WCHAR* password, ByteBuffer& key)
{
    if (info.kind == kEncryptionAgile) return AgileDerive(info, password, kBlockKeyKeyValue, key);
    const BYTE block[4] = {0, 0, 0, 0};
    ByteBuffer h;
    if (!PasswordHash(info, kHashSHA1, password, block, 4, h)) return false;
    ByteBuffer x;
    // The hash is XORed over 64 bytes of 0x36 and then of 0x5C, and each buffer is hashed with
    // SHA-1. The two digests give 40 bytes: a 128-bit key is the first 16, and a 256-bit key takes
    // 20 from the first and 12 from the second.
    for (const BYTE pad : {BYTE(0x36), BYTE(0x5C)}) {
        BYTE buffer[64];
        std::memset(buffer, pad, sizeof buffer);
        for (size_t i = 0; i < h.size() && i < 64; ++i)
            buffer[i] ^= h[i];
        const ByteBuffer part = QelHash(QelHashKind::Sha1, buffer, sizeof buffer);
        x.insert(x.end(), part.begin(), part.end());
    }
    const size_t size = static_cast<size_t>(info.keyBits / 8);
    // Refuses a key size of 0 and one beyond the 40 bytes available.
    if (size == 0 || size > x.size()) return false;
    key.assign(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(size));
    QelWipe(x.data(), x.size());
    QelWipe(h.data(), h.size());
    return true;
}

// The caller sets the cipher first, as the key size follows from it; for a standard descriptor an
// unknown cipher gives 0 bits and the derivation fails. The salt is replaced, so any verifier made
// earlier no longer matches.
bool PrepareNewKey(PackageEncryptionInfo& info, const WCHAR* password, ByteBuffer& key)
{
    info.salt.assign(16, 0);
    if (!FillRandomBytes16(info.salt.data())) return false;
    info.keyBits = info.cipher == kCipherAES128   ? 128
                   : info.cipher == kCipherAES192 ? 192
                   : info.cipher == kCipherAES256 ? 256
                                                  : 0;
    return DeriveOpenKey(info, password, key);
}

// Standard packages are checked with the key alone and agile ones with the password alone, because
// the agile verifier uses two keys of its own. An agile check therefore repeats the slow rounds
// already run by DeriveOpenKey.
bool VerifyPassword(const PackageEncryptionInfo& info, const ByteBuffer& key, const WCHAR* password)
{
    if (info.kind == kEncryptionStandard) {
        if (info.verifierInput.size() != 16 || info.verifierHash.size() < 20) return false;
        ByteBuffer verifier, hash;
        if (!AesDecrypt(key, nullptr, kChainingECB, info.verifierInput, verifier) ||
            !AesDecrypt(key, nullptr, kChainingECB, info.verifierHash, hash) || hash.size() < 20)
            return false;
        const ByteBuffer expected = QelHash(QelHashKind::Sha1, verifier.data(), verifier.size());
        // Only the first 20 of the 32 decrypted bytes are the SHA-1 hash; the rest is padding.
        return std::memcmp(expected.data(), hash.data(), 20) == 0;
    }
    ByteBuffer iterated, input, value;
    const ByteBuffer iv = SaltIV(info.salt, 16);
    if (!IteratedHash(info, info.hash, password, iterated)) return false;
    // Both verifier keys branch off one iterated hash, so the slow rounds run once here and not
    // twice.
    const ByteBuffer inputKey =
        AgileKey(FinishHash(info.hash, iterated, kBlockKeyVerifierInput, 8), info.keyBits);
    const ByteBuffer valueKey =
        AgileKey(FinishHash(info.hash, iterated, kBlockKeyVerifierValue, 8), info.keyBits);
    QelWipe(iterated.data(), iterated.size());
    if (!AesDecrypt(inputKey, iv.data(), info.chainingMode, info.verifierInput, input) ||
        !AesDecrypt(valueKey, iv.data(), info.chainingMode, info.verifierHash, value))
        return false;
    // The verifier is as long as the salt; the hash compares over its own size.
    if (input.size() > info.salt.size() && !info.salt.empty()) input.resize(info.salt.size());
    const ByteBuffer expected = QelHash(HashKindOf(info.hash), input.data(), input.size());
    // The decrypted value must be at least as long as the digest before the comparison, or it
    // would read past the end. Longer is normal: a 20-byte SHA-1 hash is stored in 32 bytes.
    return !expected.empty() && value.size() >= expected.size() &&
           std::memcmp(expected.data(), value.data(), expected.size()) == 0;
}

// The stored pair lets a reader test a password without touching the package: a random block, and
// its hash, both encrypted with the key. The key must come from PrepareNewKey on the same
// descriptor.
bool CreateVerifier(PackageEncryptionInfo& info, const ByteBuffer& key)
{
    if (info.kind != kEncryptionStandard) return false;
    BYTE verifier[16];
    if (!FillRandomBytes16(verifier)) return false;
    ByteBuffer hash = QelHash(QelHashKind::Sha1, verifier, sizeof verifier);
    // AES in ECB mode works on whole blocks, so the 20-byte hash is filled with zeros to 32.
    hash.resize(32, 0);
    CQelAES aes;
    info.verifierInput.assign(16, 0);
    info.verifierHash.assign(32, 0);
    const bool ok =
        aes.MakeKey(key.data(), nullptr, static_cast<int>(key.size()), static_cast<int>(key.size())) &&
        aes.Encrypt(verifier, info.verifierInput.data(), 16, QEL_AES_ECB) &&
        aes.Encrypt(hash.data(), info.verifierHash.data(), 32, QEL_AES_ECB);
    QelWipe(verifier, sizeof verifier);
    return ok;
}

// For agile packages nothing here notices a wrong password, which merely decrypts to other bytes,
// so VerifyPassword has to come first.
bool GetPackageKey(const PackageEncryptionInfo& info, const ByteBuffer& openKey, ByteBuffer& packageKey)
{
    if (info.kind == kEncryptionStandard) {
        packageKey = openKey;
        return true;
    }
    const ByteBuffer iv = SaltIV(info.salt, 16);
    if (!AesDecrypt(openKey, iv.data(), info.chainingMode, info.encryptedKeyValue, packageKey)) return false;
    const int bits = info.keyDataKeyBits ? info.keyDataKeyBits : info.keyBits;
    const size_t size = static_cast<size_t>(bits / 8);
    if (size == 0 || packageKey.size() < size) return false;
    // The encrypted value is padded to whole blocks: a 192-bit key is 24 bytes stored in 32, and
    // the last 8 are dropped.
    packageKey.resize(size);
    return true;
}

// Each segment gets its own IV from the data's salt and its number in little-endian order, so
// segment 258 is hashed as 02 01 00 00. Any segment can thus be decrypted without the ones before
// it.
ByteBuffer SegmentIV(const PackageEncryptionInfo& info, uint32_t segment)
{
    const BYTE index[4] = {static_cast<BYTE>(segment), static_cast<BYTE>(segment >> 8),
                           static_cast<BYTE>(segment >> 16), static_cast<BYTE>(segment >> 24)};
    return HashIV(KeyDataHash(info), info.keyDataSalt, index, 4, KeyDataBlockSize(info));
}

int DataIntegrityHash(const PackageEncryptionInfo& info)
{
    return KeyDataHash(info);
}

// Only recovers the two values; computing the HMAC over the package and comparing it is left to
// the caller. Without an integrity record both inputs are empty and the result is false.
bool GetDataIntegrity(const PackageEncryptionInfo& info, const ByteBuffer& packageKey, ByteBuffer& hmacKey,
                      ByteBuffer& hmacValue)
{
    const size_t blockSize = KeyDataBlockSize(info);
    const int hash = KeyDataHash(info);
    const ByteBuffer keyIv = HashIV(hash, info.keyDataSalt, kBlockKeyIntegrityKey, 8, blockSize);
    const ByteBuffer valueIv = HashIV(hash, info.keyDataSalt, kBlockKeyIntegrityValue, 8, blockSize);
    if (!AesDecrypt(packageKey, keyIv.data(), info.keyDataChaining, info.encryptedHmacKey, hmacKey) ||
        !AesDecrypt(packageKey, valueIv.data(), info.keyDataChaining, info.encryptedHmacValue, hmacValue))
        return false;
    const size_t hashSize = QelHashSize(HashKindOf(hash));
    if (hmacKey.size() < hashSize || hmacValue.size() < hashSize) return false;
    // Drops the block padding, for example 12 of 32 bytes with SHA-1, so that the value can be
    // compared with a computed HMAC of the same length.
    hmacKey.resize(hashSize);
    hmacValue.resize(hashSize);
    return true;
}

bool FillRandomBytes16(BYTE* out)
{
    return out && QelRandomBytes(out, 16);
}

void HashModifyVerifier(CQelStringW& hash, const WCHAR* password, CQelStringW& salt)
{
    BYTE saltBytes[16];
    // Without random bytes both texts stay as the caller passed them.
    if (!FillRandomBytes16(saltBytes)) return;
    ByteBuffer work(saltBytes, saltBytes + 16);
    ByteBuffer pw = PasswordBytes(password);
    work.insert(work.end(), pw.begin(), pw.end());
    ByteBuffer h = QelHash(QelHashKind::Sha1, work.data(), work.size());
    QelWipe(work.data(), work.size());
    QelWipe(pw.data(), pw.size());
    CQelHash round(QelHashKind::Sha1);
    for (uint32_t i = 0; i < 100000; ++i) {
        const BYTE counter[4] = {static_cast<BYTE>(i), static_cast<BYTE>(i >> 8), static_cast<BYTE>(i >> 16),
                                 static_cast<BYTE>(i >> 24)};
        // The digest comes first and the round number after it, the reverse of IteratedHash, so
        // the two loops cannot be merged as they stand.
        round.Update(h.data(), h.size());
        round.Update(counter, 4);
        h = round.Final();
    }
    // The 16-byte salt becomes 24 Base64 characters and the 20-byte hash 28.
    salt = QelUtf8ToUtf16(QelBase64Encode(saltBytes, 16)).c_str();
    hash = QelUtf8ToUtf16(QelBase64Encode(h.data(), h.size())).c_str();
}

void InstallModifyVerifier()
{
    // Registered by address, so the parameter order of HashModifyVerifier (hash, password, salt)
    // is part of the contract: hash and salt share a type, and swapping them would still compile.
    SetModifyVerifier(&HashModifyVerifier);
}
