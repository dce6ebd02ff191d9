/*
 * Converts password-encrypted packages to plain files and back, with a compound file as the
 * container. Opening reads the encryption info, derives a key from the password, verifies it, and
 * only then gets the package key and decrypts the stream in segments. Encrypting builds the data
 * spaces, the encryption info and the stream in a temporary compound file, which replaces the
 * target once it is complete. The key buffers are wiped after use.
 */
#include "formats/ooxml/package/encryptedpackage.h"

#include "formats/ooxml/package/encryptioninfo.h"
#include "platform/base/atomicfile.h"
#include "platform/base/convert.h"
#include "platform/base/tempfile.h"
#include "platform/crypto/crypto.h"
#include "platform/storage/storage.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// Office's well-known default password. Probing tries it to see whether a file opens without
// asking the user, and decrypting falls back on it when no password is given.
const WCHAR* const kDefaultPackagePassword = u"VelvetSweatshop";

namespace {

// This is part of the file format: agile packages start each 4096-byte segment with a new IV. As a
// multiple of 16, it leaves only the last segment in need of padding.
constexpr size_t kSegment = 4096;

// Storages and streams are reference counted, and holding them in a unique_ptr gives the reference
// back on every early return.
struct StorageRelease
{
    void operator()(IStorage* s) const
    {
        if (s) s->Release();
    }
};
using StoragePtr = std::unique_ptr<IStorage, StorageRelease>;

struct StreamRelease
{
    void operator()(IStream* s) const
    {
        if (s) s->Release();
    }
};
using StreamPtr = std::unique_ptr<IStream, StreamRelease>;

StoragePtr OpenForReading(const WCHAR* path)
{
    IStorage* storage = nullptr;
    if (!path || StgOpenStorage(path, nullptr, STGM_READ | STGM_SHARE_DENY_NONE | STGM_TRANSACTED, nullptr, 0,
                                &storage) != S_OK)
        return StoragePtr();
    return StoragePtr(storage);
}

// Counts UTF-16 units, so a character outside the basic plane counts as two towards the password
// limit. Null has length 0.
size_t EncryptedLength(const WCHAR* text)
{
    size_t n = 0;
    while (text && text[n])
        ++n;
    return n;
}

size_t RoundUp(size_t n, size_t unit)
{
    // RoundUp(17, 16) is 32 / 16 * 16 = 32, while 16 stays 16 and 0 stays 0.
    return (n + unit - 1) / unit * unit;
}

bool ReadFully(IStream* stream, BYTE* buffer, size_t size)
{
    ULONG read = 0;
    // A short read counts as a failure, so callers must know exactly how many bytes are still
    // there.
    return stream->Read(buffer, static_cast<ULONG>(size), &read) == S_OK && read == size;
}

bool WriteFully(int fd, const BYTE* data, size_t size)
{
    return QelWriteAll(fd, data, size);
}

// The plain package out of the "EncryptedPackage" stream, segment by segment;
// an agile package's HMAC is taken over the whole stream as it is read.
bool DecryptPackageStream(IStream* stream, int fd, const PackageEncryptionInfo& info,
                          const ByteBuffer& packageKey)
{
    STATSTG stat{};
    if (stream->Stat(&stat, STATFLAG_NONAME) != S_OK || stat.cbSize.QuadPart < 8) return false;
    const uint64_t available = stat.cbSize.QuadPart - 8;
    BYTE header[8];
    if (!ReadFully(stream, header, 8)) return false;
    uint64_t plainSize = 0;
    // The size is stored little-endian, so the loop starts at the top byte: 10 27 followed by six
    // zero bytes gives 0x2710, or 10000.
    for (int i = 7; i >= 0; --i)
        plainSize = plainSize << 8 | header[i];
    // The declared size must fit in what the stream holds.
    if (plainSize > available || RoundUp(static_cast<size_t>(plainSize), 16) > available) return false;

    std::unique_ptr<CQelHmac> hmac;
    ByteBuffer hmacKey, hmacValue;
    if (info.kind == kEncryptionAgile && info.hasDataIntegrity) {
        if (!GetDataIntegrity(info, packageKey, hmacKey, hmacValue)) return false;
        // DataIntegrityHash gives the index, so the order must follow its hash numbers; 0 and 1
        // both mean SHA-1.
        const QelHashKind kinds[] = {QelHashKind::Sha1, QelHashKind::Sha1, QelHashKind::Sha256,
                                     QelHashKind::Sha384, QelHashKind::Sha512};
        hmac = std::make_unique<CQelHmac>(kinds[DataIntegrityHash(info)], hmacKey.data(), hmacKey.size());
        // The HMAC covers the size header as well, so the header goes in before the first segment.
        hmac->Update(header, 8);
    }

    CQelAES aes;
    // Standard encryption runs in ECB mode with one key and no IV, so the key is set once. Agile
    // encryption sets it again in the loop for each segment's IV.
    if (info.kind == kEncryptionStandard &&
        !aes.MakeKey(packageKey.data(), nullptr, static_cast<int>(packageKey.size()),
                     static_cast<int>(packageKey.size())))
        return false;
    ByteBuffer in(kSegment), out(kSegment);
    uint64_t remaining = plainSize;
    const int mode = info.kind == kEncryptionStandard
                         ? QEL_AES_ECB
                         : (info.keyDataChaining == kChainingCFB ? QEL_AES_CFB : QEL_AES_CBC);
    // A plain size of 5000 takes two rounds: 4096 bytes, then 904 that are read as 912 encrypted
    // bytes and written without the 8 bytes of padding.
    for (uint32_t segment = 0; remaining > 0; ++segment) {
        const size_t plain = static_cast<size_t>(std::min<uint64_t>(remaining, kSegment));
        const size_t cipher = RoundUp(plain, 16);
        if (!ReadFully(stream, in.data(), cipher)) return false;
        // The HMAC is taken over the encrypted bytes, so it is updated before decryption.
        if (hmac) hmac->Update(in.data(), cipher);
        if (info.kind == kEncryptionAgile) {
            const ByteBuffer iv = SegmentIV(info, segment);
            if (!aes.MakeKey(packageKey.data(), iv.data(), static_cast<int>(packageKey.size()),
                             static_cast<int>(packageKey.size())))
                return false;
        }
        if (!aes.Decrypt(in.data(), out.data(), static_cast<int>(cipher), mode)) return false;
        // Plain data reaches the file before the HMAC has been compared, so the caller has to
        // delete the file when this function returns false.
        if (!WriteFully(fd, out.data(), plain)) return false;
        remaining -= plain;
    }
    if (!hmac) return true;
    // The rest of the stream (block padding) belongs to the checked data too.
    for (uint64_t rest = available - RoundUp(static_cast<size_t>(plainSize), 16); rest > 0;) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(rest, kSegment));
        if (!ReadFully(stream, in.data(), n)) return false;
        hmac->Update(in.data(), n);
        rest -= n;
    }
    const ByteBuffer computed = hmac->Final();
    // An empty result counts as a failed check, and the sizes are compared first so that memcmp
    // stays within both buffers.
    return !computed.empty() && computed.size() == hmacValue.size() &&
           std::memcmp(computed.data(), hmacValue.data(), computed.size()) == 0;
}

bool WriteStream(IStorage* storage, const WCHAR* name, const ByteBuffer& bytes)
{
    IStream* raw = nullptr;
    if (storage->CreateStream(name, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &raw) != S_OK)
        return false;
    StreamPtr stream(raw);
    ULONG written = 0;
    // Empty data still leaves a stream of that name, only without content.
    return bytes.empty() ||
           (stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written) == S_OK &&
            written == bytes.size());
}

void PutU32(ByteBuffer& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<BYTE>(v >> (8 * i)));
}

// A length-prefixed UTF-16 text padded to four bytes.
void PutText(ByteBuffer& out, const char16_t* text)
{
    const size_t n = EncryptedLength(text);
    // The prefix counts bytes without the padding.
    PutU32(out, static_cast<uint32_t>(n * 2));
    for (size_t i = 0; i < n; ++i) {
        out.push_back(static_cast<BYTE>(text[i] & 0xFF));
        out.push_back(static_cast<BYTE>(text[i] >> 8));
    }
    // Padding is measured from the start of the buffer, so the text must begin at a multiple of
    // four. "StrongEncryptionDataSpace" takes 4 + 50 bytes and gets 2 zeros.
    while (out.size() % 4)
        out.push_back(0);
}

void PutVersions(ByteBuffer& out)
{
    // Each round writes major 1 and minor 0 as 16-bit little-endian numbers.
    for (int i = 0; i < 3; ++i) {
        out.push_back(1);
        out.push_back(0);
        out.push_back(0);
        out.push_back(0);
    }
}

// The data spaces that tell readers the package stream is encrypted.
bool WriteDataSpaces(IStorage* root)
{
    IStorage* raw = nullptr;
    // The literal is split because a hex escape takes in every hex digit that follows: unsplit,
    // the "Da" of "DataSpaces" would become part of the character code.
    if (root->CreateStorage(u"\x0006"
                            u"DataSpaces",
                            STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &raw) != S_OK)
        return false;
    StoragePtr spaces(raw);

    ByteBuffer version;
    PutText(version, u"Microsoft.Container.DataSpaces");
    PutVersions(version);

    ByteBuffer map;
    PutU32(map, 8);
    PutU32(map, 1);
    ByteBuffer entry;
    PutU32(entry, 1); // one reference component
    PutU32(entry, 0); // a stream
    PutText(entry, u"EncryptedPackage");
    PutText(entry, u"StrongEncryptionDataSpace");
    // The entry length includes its own four bytes: 8 + 36 + 56 = 100 for the fields and the two
    // texts, so 104 is written.
    PutU32(map, static_cast<uint32_t>(entry.size() + 4));
    map.insert(map.end(), entry.begin(), entry.end());

    ByteBuffer definition;
    PutU32(definition, 8);
    PutU32(definition, 1);
    // The names form a chain that readers follow: the map names the data space, the stream of that
    // name holds this transform name, and the storage of that name holds the primary stream. A
    // name changed in one place breaks the chain.
    PutText(definition, u"StrongEncryptionTransform");

    ByteBuffer primary;
    ByteBuffer id;
    PutText(id, u"{FF9A3F03-56EF-4613-BDD5-5A41C1D07246}");
    // The length covers itself, the next field and the id, but not the transform name after them:
    // 8 + 80 = 88.
    PutU32(primary, static_cast<uint32_t>(8 + id.size()));
    PutU32(primary, 1);
    primary.insert(primary.end(), id.begin(), id.end());
    PutText(primary, u"Microsoft.Container.EncryptionTransform");
    PutVersions(primary);
    PutU32(primary, 0); // no encryption name
    PutU32(primary, 0); // block size
    PutU32(primary, 0); // cipher mode
    PutU32(primary, 4); // reserved

    if (!WriteStream(spaces.get(), u"Version", version) || !WriteStream(spaces.get(), u"DataSpaceMap", map))
        return false;
    raw = nullptr;
    if (spaces->CreateStorage(u"DataSpaceInfo", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0,
                              &raw) != S_OK)
        return false;
    StoragePtr info(raw);
    if (!WriteStream(info.get(), u"StrongEncryptionDataSpace", definition)) return false;
    raw = nullptr;
    if (spaces->CreateStorage(u"TransformInfo", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0,
                              &raw) != S_OK)
        return false;
    StoragePtr transforms(raw);
    raw = nullptr;
    if (transforms->CreateStorage(u"StrongEncryptionTransform",
                                  STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &raw) != S_OK)
        return false;
    StoragePtr transform(raw);
    return WriteStream(transform.get(),
                       u"\x0006"
                       u"Primary",
                       primary);
}

// The plain file encrypted into the "EncryptedPackage" stream.
bool EncryptPackageStream(IStorage* storage, int plain, const ByteBuffer& key)
{
    struct stat st;
    if (::fstat(plain, &st) != 0) return false;
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    ByteBuffer out;
    out.reserve(8 + RoundUp(static_cast<size_t>(size), 16));
    // The true size goes in front, unencrypted and little-endian, because the padded data alone
    // would not tell where the package ends.
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<BYTE>(size >> (8 * i)));
    CQelAES aes;
    if (!aes.MakeKey(key.data(), nullptr, static_cast<int>(key.size()), static_cast<int>(key.size())))
        return false;
    ByteBuffer in(kSegment), encrypted(kSegment);
    for (uint64_t done = 0; done < size;) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(size - done, kSegment));
        // Clearing the buffer makes the padding of the last block zeros instead of leftovers from
        // the segment before.
        std::fill(in.begin(), in.end(), 0);
        size_t got = 0;
        while (got < n) {
            const ssize_t r = ::read(plain, in.data() + got, n - got);
            if (r < 0 && errno == EINTR) continue;
            // End of file before n bytes means the file shrank after fstat; going on would
            // contradict the size already written.
            if (r <= 0) return false;
            got += static_cast<size_t>(r);
        }
        const size_t length = RoundUp(n, 16);
        if (!aes.Encrypt(in.data(), encrypted.data(), static_cast<int>(length), QEL_AES_ECB)) return false;
        out.insert(out.end(), encrypted.begin(), encrypted.begin() + static_cast<std::ptrdiff_t>(length));
        done += n;
    }
    return WriteStream(storage, u"EncryptedPackage", out);
}

} // namespace

int ProbeEncryptedPackage(const WCHAR* path)
{
    StoragePtr storage = OpenForReading(path);
    // Files that do not open as a compound file, such as ordinary zip packages, are reported as
    // not encrypted and not as an error.
    if (!storage) return kProbeNotEncrypted;
    std::unique_ptr<PackageEncryptionInfo> info = ReadEncryptionInfo(storage.get());
    if (!info) return kProbeNotEncrypted;
    if (!info->IsSupported()) return kProbeUnsupported;
    ByteBuffer key;
    if (!DeriveOpenKey(*info, kDefaultPackagePassword, key)) return kProbeNotEncrypted;
    const bool opens = VerifyPassword(*info, key, kDefaultPackagePassword);
    QelWipe(key.data(), key.size());
    return opens ? kProbeDefaultPassword : kProbeNeedsPassword;
}

int DecryptPackageFile(const WCHAR* encryptedPath, const WCHAR* plainPath, const WCHAR* password)
{
    if (!plainPath) return kCodecFailed;
    StoragePtr storage = OpenForReading(encryptedPath);
    if (!storage) return kCodecFailed;
    std::unique_ptr<PackageEncryptionInfo> info = ReadEncryptionInfo(storage.get());
    if (!info) return kCodecFailed;
    if (!info->IsSupported()) return kCodecUnsupported;
    if (!password || !*password) password = kDefaultPackagePassword;
    if (EncryptedLength(password) > static_cast<size_t>(kMaxPasswordLength)) return kCodecPasswordTooLong;
    ByteBuffer key, packageKey;
    if (!DeriveOpenKey(*info, password, key)) return kCodecFailed;
    if (!VerifyPassword(*info, key, password)) {
        QelWipe(key.data(), key.size());
        return kCodecWrongPassword;
    }
    const bool haveKey = GetPackageKey(*info, key, packageKey);
    // The password key is wiped before the result is looked at, so both outcomes are covered.
    QelWipe(key.data(), key.size());
    if (!haveKey) return kCodecFailed;

    IStream* raw = nullptr;
    if (storage->OpenStream(u"EncryptedPackage", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &raw) !=
        S_OK) {
        QelWipe(packageKey.data(), packageKey.size());
        return kCodecFailed;
    }
    // Declared after the storage, the stream is released before it.
    StreamPtr stream(raw);
    const std::string plain = QelUtf16ToUtf8(plainPath);
    // Mode 0600 lets only the owner read the plain copy, but it applies only when the file is
    // newly created.
    const int fd = ::open(plain.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0) {
        QelWipe(packageKey.data(), packageKey.size());
        return kCodecFailed;
    }
    bool ok = DecryptPackageStream(stream.get(), fd, *info, packageKey);
    // close stands first so that it runs even after a failed decryption, and an error it reports
    // counts as a failure too.
    ok = ::close(fd) == 0 && ok;
    QelWipe(packageKey.data(), packageKey.size());
    if (!ok) {
        // Nothing of a package that could not be decrypted whole stays.
        ::unlink(plain.c_str());
        return kCodecFailed;
    }
    return kCodecOk;
}

int EncryptPackageFile(const WCHAR* encryptedPath, const WCHAR* password, const WCHAR* plainPath)
{
    if (!encryptedPath || !plainPath) return kCodecFailed;
    // Unlike decryption, an empty password is refused here and not replaced by the default.
    if (!password || !*password) return kCodecNoPassword;
    if (EncryptedLength(password) > static_cast<size_t>(kMaxPasswordLength)) return kCodecPasswordTooLong;
    const int plain = ::open(QelUtf16ToUtf8(plainPath).c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (plain < 0) return kCodecFailed;

    StandardEncryptionInfo info;
    info.cipher = kCipherAES128;
    info.hash = kHashSHA1;
    ByteBuffer key;
    // All the work goes into a temporary file, so a failure before the final replacement leaves
    // the target as it was.
    const std::string work = QelCreateTempFile("~X", "enc");
    bool ok = !work.empty() && PrepareNewKey(info, password, key) && CreateVerifier(info, key);
    if (ok) {
        IStorage* raw = nullptr;
        const std::u16string workName = QelUtf8ToUtf16(work);
        ok = StgCreateDocfile(workName.c_str(),
                              STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_TRANSACTED, 0,
                              &raw) == S_OK;
        // The storage is released at the end of this block, before the finished file is opened
        // again for copying.
        StoragePtr storage(raw);
        // Testing ok first keeps a null storage from being used. Commit comes last because the
        // file is transacted and the changes take effect only then.
        ok = ok && WriteDataSpaces(storage.get()) && WriteEncryptionInfo(storage.get(), info) &&
             EncryptPackageStream(storage.get(), plain, key) && storage->Commit(STGC_DEFAULT) == S_OK;
    }
    ::close(plain);
    QelWipe(key.data(), key.size());
    if (ok) {
        // The finished file replaces the target in one step.
        const int source = ::open(work.c_str(), O_RDONLY | O_CLOEXEC);
        // Returning false from the callback reports a failed copy to QelWriteFileAtomic, and only
        // a result of 0 counts as success.
        ok = source >= 0 && QelWriteFileAtomic(QelUtf16ToUtf8(encryptedPath), [source](int fd) {
                                BYTE buffer[65536];
                                for (;;) {
                                    const ssize_t n = ::read(source, buffer, sizeof buffer);
                                    if (n < 0 && errno == EINTR) continue;
                                    if (n < 0) return false;
                                    if (n == 0) return true;
                                    if (!QelWriteAll(fd, buffer, static_cast<size_t>(n))) return false;
                                }
                            }) == 0;
        if (source >= 0) ::close(source);
    }
    // The temporary file is removed on success and on failure alike.
    if (!work.empty()) ::unlink(work.c_str());
    return ok ? kCodecOk : kCodecFailed;
}
