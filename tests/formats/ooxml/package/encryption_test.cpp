/*
 * Encrypts and decrypts whole package files through the file-based calls and checks result codes,
 * output files and the bytes inside the compound file. Most cases start from a fixture, take its
 * descriptor stream and package stream apart, change some bytes at fixed offsets, and write both
 * streams into a new compound file that is then probed and decrypted. Probing reports what a
 * caller must ask for, and decrypting must agree with it. Where a refused package could leave
 * output behind, several tests also check that no file exists.
 */
#include "formats/ooxml/package/encryptedpackage.h"
#include "formats/ooxml/package/encryptioninfo.h"

#include "platform/base/convert.h"
#include "platform/crypto/crypto.h"
#include "platform/storage/storage.h"
#include "tests/formats/packagefixtures.h"

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using namespace FormatsTest;

std::u16string W(const std::string& s)
{
    return QelUtf8ToUtf16(s);
}

std::string Fixture(const std::string& name)
{
    return std::string(QEL_TEST_DATA_DIR) + "/encryption/" + name;
}

// The streams of a compound file, by name (storages as "folder/stream").
std::string ReadStream(const std::string& path, const char16_t* name)
{
    // An empty string stands for a failed open as well as for an empty stream, so tests that patch
    // bytes at fixed offsets depend on the stream having been found.
    IStorage* storage = nullptr;
    if (StgOpenStorage(W(path).c_str(), nullptr, STGM_READ | STGM_SHARE_DENY_NONE, nullptr, 0, &storage) !=
        S_OK)
        return {};
    IStream* stream = nullptr;
    std::string bytes;
    // Streams inside a compound file have to be opened with exclusive sharing, even though the
    // root storage is opened with none denied.
    if (storage->OpenStream(name, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stream) == S_OK) {
        STATSTG stat{};
        // STATFLAG_NONAME leaves the name out of the result, so there is no string to free
        // afterwards.
        if (SUCCEEDED(stream->Stat(&stat, STATFLAG_NONAME))) {
            bytes.resize(stat.cbSize.QuadPart);
            ULONG read = 0;
            const HRESULT hr = stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read);
            // Cuts the buffer to what was really read. After a short read the rest would otherwise
            // be zero bytes that look like data.
            bytes.resize(SUCCEEDED(hr) ? read : 0);
        }
        stream->Release();
    }
    storage->Release();
    return bytes;
}

// A stream of a storage of a compound file.
std::string ReadNestedStream(const std::string& path, const char16_t* storageName, const char16_t* name)
{
    // Each interface is released inside the branch that opened it, innermost first, so a failure
    // at one level leaves nothing open at the levels above.
    IStorage* root = nullptr;
    if (StgOpenStorage(W(path).c_str(), nullptr, STGM_READ | STGM_SHARE_DENY_NONE, nullptr, 0, &root) != S_OK)
        return {};
    IStorage* inner = nullptr;
    std::string bytes;
    if (root->OpenStorage(storageName, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &inner) ==
        S_OK) {
        IStream* stream = nullptr;
        if (inner->OpenStream(name, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stream) == S_OK) {
            STATSTG stat{};
            if (SUCCEEDED(stream->Stat(&stat, STATFLAG_NONAME))) {
                bytes.resize(stat.cbSize.QuadPart);
                ULONG read = 0;
                const HRESULT hr = stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read);
                bytes.resize(SUCCEEDED(hr) ? read : 0);
            }
            stream->Release();
        }
        inner->Release();
    }
    root->Release();
    return bytes;
}

// A copy of a compound file with one stream replaced.
bool ReplaceStream(const std::string& from, const std::string& to, const char16_t* name,
                   const std::string& data)
{
    // The new file holds just these two streams; the data spaces storage is not copied. Changed
    // copies still probe and decrypt, so neither call depends on that storage. A name other than
    // these two gives a copy with both streams unchanged.
    std::vector<Entry> streams;
    for (const char16_t* stream : {u"EncryptionInfo", u"EncryptedPackage"})
        streams.push_back(
            {QelUtf16ToUtf8(stream), std::u16string(stream) == name ? data : ReadStream(from, stream)});
    return WriteCompoundFile(to, streams);
}

class EncryptionTest : public ::testing::Test
{
protected:
    std::string File(const std::string& name) const { return m_dir.File(name); }
    // The test framework builds a new fixture object for each test, so files made by one test are
    // not to be expected in another.
    OOXMLTest::TempDir m_dir;
};

TEST_F(EncryptionTest, StandardEncryptionRoundTripsByteForByte)
{
    // Empty, one block, a segment and a byte, and a real package.
    std::vector<std::string> plains = {"", std::string(16, 'x'), std::string(4097, '\x5a')};
    // This becomes index 3, and the checks after the loop use its encrypted file, locked3.pptx, as
    // well as plain0, the empty one.
    plains.push_back(OOXMLTest::ReadFile(Fixture("plain.pptx")));
    for (size_t i = 0; i < plains.size(); ++i) {
        const std::string plain = File("plain" + std::to_string(i));
        const std::string locked = File("locked" + std::to_string(i) + ".pptx");
        const std::string back = File("back" + std::to_string(i));
        ASSERT_TRUE(OOXMLTest::WriteFile(plain, plains[i]));
        ASSERT_EQ(EncryptPackageFile(W(locked).c_str(), u"Pässwörd", W(plain).c_str()), kCodecOk);
        EXPECT_EQ(ProbeEncryptedPackage(W(locked).c_str()), kProbeNeedsPassword);
        EXPECT_EQ(DecryptPackageFile(W(locked).c_str(), W(back).c_str(), u"Pässwörd"), kCodecOk);
        EXPECT_EQ(OOXMLTest::ReadFile(back), plains[i]) << i;
        // The stream carries the size and whole blocks.
        const std::string stream = ReadStream(locked, u"EncryptedPackage");
        // Eight bytes of size come first, then the data rounded up to 16-byte blocks: 0 bytes give
        // 8, 16 give 24, and 4097 give 8 + 4112 = 4120.
        EXPECT_EQ(stream.size(), 8 + (plains[i].size() + 15) / 16 * 16);
    }
    const std::string locked = File("locked3.pptx");
    EXPECT_EQ(ReadStream(locked, u"EncryptionInfo").size(), 224u);
    // Readers learn from the data spaces that the package stream is encrypted.
    const std::string map = ReadNestedStream(locked,
                                             u"\x0006"
                                             u"DataSpaces",
                                             u"DataSpaceMap");
    // The map holds UTF-16 text, so the search string has a zero byte between letters. Its length,
    // 19, is given because construction from a plain literal would stop at the first zero; it
    // covers nine letters of two bytes and the first byte of the P.
    EXPECT_NE(map.find(std::string("E\0n\0c\0r\0y\0p\0t\0e\0d\0P", 19)), std::string::npos);

    // The wrong password, one too long, and no password at all.
    const std::string back = File("wrong");
    // Only the case of the first letter differs from the right password, so matching is
    // case-sensitive. A refused password must not leave an output file.
    EXPECT_EQ(DecryptPackageFile(W(locked).c_str(), W(back).c_str(), u"pässwörd"), kCodecWrongPassword);
    EXPECT_FALSE(std::filesystem::exists(back));
    // These are the two sides of the limit: 255 characters are accepted and 256 are refused.
    // Decryption reports the excess with its own code instead of calling the password wrong.
    const std::u16string longest(255, u'p'), tooLong(256, u'p');
    EXPECT_EQ(DecryptPackageFile(W(locked).c_str(), W(back).c_str(), tooLong.c_str()), kCodecPasswordTooLong);
    EXPECT_EQ(EncryptPackageFile(W(File("l.pptx")).c_str(), longest.c_str(), W(File("plain0")).c_str()),
              kCodecOk);
    EXPECT_EQ(EncryptPackageFile(W(File("e.pptx")).c_str(), tooLong.c_str(), W(File("plain0")).c_str()),
              kCodecPasswordTooLong);
    // The cast gives both list items the same pointer type, without which the list would not
    // compile. Null and empty are treated alike when encrypting.
    for (const char16_t* none : {static_cast<const char16_t*>(nullptr), u""})
        EXPECT_EQ(EncryptPackageFile(W(File("n.pptx")).c_str(), none, W(File("plain0")).c_str()),
                  kCodecNoPassword);
    EXPECT_FALSE(std::filesystem::exists(File("n.pptx")));
}

TEST_F(EncryptionTest, PackagesOfTheDefaultPasswordAreToldApartAndOpenWithoutOne)
{
    const std::string plain = File("plain.pptx");
    ASSERT_TRUE(OOXMLTest::WriteFile(plain, "package"));
    const std::string locked = File("default.pptx");
    // Encrypting needs the default password spelled out, since an empty one is refused. Decrypting
    // takes an empty password for such a package, and the probe tells the caller beforehand that
    // no prompt is needed.
    ASSERT_EQ(EncryptPackageFile(W(locked).c_str(), kDefaultPackagePassword, W(plain).c_str()), kCodecOk);
    EXPECT_EQ(ProbeEncryptedPackage(W(locked).c_str()), kProbeDefaultPassword);
    EXPECT_EQ(DecryptPackageFile(W(locked).c_str(), W(File("back")).c_str(), u""), kCodecOk);
    EXPECT_EQ(OOXMLTest::ReadFile(File("back")), "package");
}

TEST_F(EncryptionTest, AnythingButAnEncryptedPackageProbesAsNotEncrypted)
{
    ASSERT_TRUE(OOXMLTest::WriteZip(File("plain.pptx"), PresentationOfKind(kPresentationMain)));
    // A valid compound file without the encryption streams, so the container format alone must not
    // count as encryption.
    ASSERT_TRUE(WriteCompoundFile(File("other.doc"), {{"WordDocument", "x"}}));
    EXPECT_EQ(ProbeEncryptedPackage(W(File("plain.pptx")).c_str()), kProbeNotEncrypted);
    EXPECT_EQ(ProbeEncryptedPackage(W(File("other.doc")).c_str()), kProbeNotEncrypted);
    EXPECT_EQ(ProbeEncryptedPackage(W(File("missing")).c_str()), kProbeNotEncrypted);
    // A null path is accepted by the probe and answered like a file that is not there.
    EXPECT_EQ(ProbeEncryptedPackage(nullptr), kProbeNotEncrypted);
    // Versions other than 3.2, 4.2 and 4.4 are not read.
    const std::string standard = OOXMLTest::ReadFile(Fixture("standard.pptx"));
    ASSERT_TRUE(OOXMLTest::WriteFile(File("standard.pptx"), standard));
    const std::string info = ReadStream(File("standard.pptx"), u"EncryptionInfo");
    struct Case
    {
        uint16_t major, minor;
        int probe;
    };
    // Major and minor have to match as a pair: 3.3 is refused although 3 and 3.2 are known.
    // Version 4.4 is left out because its descriptor is XML and would not fit this fixture's
    // binary one.
    for (const Case c :
         {Case{2, 2, kProbeNotEncrypted}, Case{3, 3, kProbeNotEncrypted}, Case{4, 3, kProbeNotEncrypted},
          Case{3, 2, kProbeNeedsPassword}, Case{4, 2, kProbeNeedsPassword}}) {
        std::string changed = info;
        // The descriptor opens with two 16-bit little-endian numbers, major at byte 0 and minor at
        // byte 2. Writing the low byte is enough for values this small.
        changed[0] = static_cast<char>(c.major);
        changed[2] = static_cast<char>(c.minor);
        ASSERT_TRUE(ReplaceStream(File("standard.pptx"), File("v.pptx"), u"EncryptionInfo", changed));
        EXPECT_EQ(ProbeEncryptedPackage(W(File("v.pptx")).c_str()), c.probe) << c.major << "." << c.minor;
    }
}

TEST_F(EncryptionTest, StandardHeadersAreReadThroughTheCipherAndHashTables)
{
    // The fixture's descriptor: flags 0x24 (CryptoAPI and AES), AlgID 0x660E,
    // AlgIDHash 0x8004 (SHA-1) and 128 key bits.
    const std::string source = Fixture("standard.pptx");
    const std::string info = ReadStream(source, u"EncryptionInfo");
    // The offsets used below reach into this stream, so the test stops here if the fixture is
    // missing or has another size.
    ASSERT_EQ(info.size(), 224u);
    // Writes 32 bits with the lowest byte first: 0x660E becomes 0E 66 00 00. The caller must make
    // sure that four bytes exist at the offset.
    auto put = [](std::string& bytes, size_t at, uint32_t value) {
        for (size_t i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<char>(value >> (8 * i));
    };
    struct Case
    {
        uint32_t flags, algId, algIdHash, keyBits;
        int probe, decrypt;
    };
    const Case cases[] = {
        // AES named by the flags alone, and SHA-1 as the hash when none is named.
        {0x24, 0x0000, 0x8004, 128, kProbeNeedsPassword, kCodecOk},
        {0x24, 0x660E, 0x0000, 128, kProbeNeedsPassword, kCodecOk},
        // AES-192 is read with its own key length: the password gives another
        // key, which the verifier refuses.
        {0x24, 0x660F, 0x8004, 192, kProbeNeedsPassword, kCodecWrongPassword},
        // RC4, an external provider, AES's id without the AES flag, and MD5.
        {0x04, 0x6801, 0x8004, 128, kProbeUnsupported, kCodecUnsupported},
        {0x10, 0x0001, 0x0000, 128, kProbeUnsupported, kCodecUnsupported},
        {0x04, 0x660E, 0x8004, 128, kProbeUnsupported, kCodecUnsupported},
        {0x24, 0x660E, 0x8003, 128, kProbeUnsupported, kCodecUnsupported},
    };
    for (const Case& c : cases) {
        std::string changed = info;
        // The flags are stored twice, once after the version and once at the start of the header
        // at byte 12. Both are changed together so that each case tests the algorithm choice and
        // not a mismatch between the copies.
        put(changed, 4, c.flags);
        put(changed, 12, c.flags);
        put(changed, 20, c.algId);
        put(changed, 24, c.algIdHash);
        put(changed, 28, c.keyBits);
        // The package stream stays that of the fixture. Rows that still describe AES-128 with
        // SHA-1 therefore decrypt, while a row that changes the key length gives a key that does
        // not fit.
        ASSERT_TRUE(ReplaceStream(source, File("h.pptx"), u"EncryptionInfo", changed));
        const std::u16string path = W(File("h.pptx"));
        EXPECT_EQ(ProbeEncryptedPackage(path.c_str()), c.probe) << std::hex << c.flags << " " << c.algId;
        EXPECT_EQ(DecryptPackageFile(path.c_str(), W(File("h-out")).c_str(), u"Mellow Rain"), c.decrypt)
            << std::hex << c.flags << " " << c.algId;
    }
    // A descriptor that ends early: without its salt no key is made; without
    // its verifier no password is right.
    const std::pair<size_t, int> cuts[] = {{152, kProbeNotEncrypted}, {172, kProbeNeedsPassword}};
    for (const auto& [size, probe] : cuts) {
        ASSERT_TRUE(ReplaceStream(source, File("cut.pptx"), u"EncryptionInfo", info.substr(0, size)));
        const std::u16string path = W(File("cut.pptx"));
        EXPECT_EQ(ProbeEncryptedPackage(path.c_str()), probe) << size;
        // The code follows from where the stream was cut: at 152 the descriptor itself is
        // unusable, so decryption fails; at 172 a key can be made but nothing confirms it, so the
        // password counts as wrong.
        EXPECT_EQ(DecryptPackageFile(path.c_str(), W(File("cut-out")).c_str(), u"Mellow Rain"),
                  probe == kProbeNotEncrypted ? kCodecFailed : kCodecWrongPassword)
            << size;
    }
}

TEST_F(EncryptionTest, PackagesOfAnotherProgramDecrypt)
{
    const std::string plain = OOXMLTest::ReadFile(Fixture("plain.pptx"));
    ASSERT_FALSE(plain.empty());
    // The two fixtures hold the same package under the agile and the standard scheme, so one plain
    // file serves as the expected result for both.
    for (const char* name : {"agile.pptx", "standard.pptx"}) {
        const std::u16string path = W(Fixture(name));
        EXPECT_EQ(ProbeEncryptedPackage(path.c_str()), kProbeNeedsPassword) << name;
        const std::string back = File(std::string("back-") + name);
        EXPECT_EQ(DecryptPackageFile(path.c_str(), W(back).c_str(), u"Mellow Rain"), kCodecOk) << name;
        EXPECT_EQ(OOXMLTest::ReadFile(back), plain) << name;
        // The output file already exists from the successful run, so only the result code is
        // checked here.
        EXPECT_EQ(DecryptPackageFile(path.c_str(), W(back).c_str(), u"mellow rain"), kCodecWrongPassword);
    }
    // An agile package whose data no longer matches its integrity code is refused.
    std::string stream = ReadStream(Fixture("agile.pptx"), u"EncryptedPackage");
    // Byte 100 lies beyond the 8-byte size, so one bit of encrypted data changes while the
    // declared size stays right. The password is still correct, which is why the result is a
    // failure and not a wrong password.
    stream[100] ^= 0x01;
    ASSERT_TRUE(ReplaceStream(Fixture("agile.pptx"), File("tampered.pptx"), u"EncryptedPackage", stream));
    const std::string back = File("back-tampered");
    EXPECT_EQ(DecryptPackageFile(W(File("tampered.pptx")).c_str(), W(back).c_str(), u"Mellow Rain"),
              kCodecFailed);
    EXPECT_FALSE(std::filesystem::exists(back));
    // An agile cipher this program does not read.
    std::string info = ReadStream(Fixture("agile.pptx"), u"EncryptionInfo");
    // Replaces each quoted cipher name in the XML descriptor. The new name has the same length, so
    // the rest of the text does not move, and the search goes on one character after the last hit.
    for (size_t at = info.find("\"AES\""); at != std::string::npos; at = info.find("\"AES\"", at + 1))
        info.replace(at, 5, "\"DES\"");
    ASSERT_TRUE(ReplaceStream(Fixture("agile.pptx"), File("des.pptx"), u"EncryptionInfo", info));
    EXPECT_EQ(ProbeEncryptedPackage(W(File("des.pptx")).c_str()), kProbeUnsupported);
    EXPECT_EQ(DecryptPackageFile(W(File("des.pptx")).c_str(), W(back).c_str(), u"Mellow Rain"),
              kCodecUnsupported);
}

TEST_F(EncryptionTest, SizesAFileDeclaresAreCheckedBeforeUse)
{
    const std::string source = Fixture("standard.pptx");
    const std::string info = ReadStream(source, u"EncryptionInfo");
    const std::string package = ReadStream(source, u"EncryptedPackage");
    // A salt longer than any key derivation takes, and a header size beyond the stream.
    std::string bigSalt = info.substr(0, 12 + 140);
    bigSalt += std::string("\x00\x10\x00\x00", 4) + std::string(4096, 's');
    std::string bigHeader = info;
    // Bytes 8 to 11 hold the header size. Setting the lower two gives at least 65535, while only
    // 212 bytes follow in the 224-byte stream.
    bigHeader[8] = '\xff';
    bigHeader[9] = '\xff';
    for (const std::string& changed : {bigSalt, bigHeader}) {
        ASSERT_TRUE(ReplaceStream(source, File("bad.pptx"), u"EncryptionInfo", changed));
        // Any answer other than a password prompt will do, since the two descriptors may be turned
        // down for different reasons.
        EXPECT_NE(ProbeEncryptedPackage(W(File("bad.pptx")).c_str()), kProbeNeedsPassword);
        EXPECT_NE(DecryptPackageFile(W(File("bad.pptx")).c_str(), W(File("out")).c_str(), u"Mellow Rain"),
                  kCodecOk);
    }
    // A package stream that declares more bytes than it holds (64-bit size).
    for (const int high : {1, 7}) {
        std::string truncated = package;
        truncated[high] = '\x7f';
        ASSERT_TRUE(ReplaceStream(source, File("short.pptx"), u"EncryptedPackage", truncated));
        EXPECT_EQ(DecryptPackageFile(W(File("short.pptx")).c_str(), W(File("out")).c_str(), u"Mellow Rain"),
                  kCodecFailed);
        EXPECT_FALSE(std::filesystem::exists(File("out")));
    }
}

TEST_F(EncryptionTest, ADecryptedCopyIsPrivateAndSaltsAreRandom)
{
    const std::string back = File("private");
    ASSERT_EQ(DecryptPackageFile(W(Fixture("standard.pptx")).c_str(), W(back).c_str(), u"Mellow Rain"),
              kCodecOk);
    // The struct keyword is needed because a function of the same name hides the type.
    struct stat st;
    ASSERT_EQ(stat(back.c_str(), &st), 0);
    // The mask keeps the permission bits alone. Just the owner may read and write the copy,
    // because it holds the package without its encryption.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Two descriptors made in the same second differ; a modify verifier's
    // salt and hash are Base64 of 16 and 20 bytes.
    BYTE a[16], b[16];
    ASSERT_TRUE(FillRandomBytes16(a));
    ASSERT_TRUE(FillRandomBytes16(b));
    EXPECT_NE(std::memcmp(a, b, 16), 0);
    CQelStringW hash1, salt1, hash2, salt2;
    // Both the hash and the salt are outputs. The same password is hashed twice, so different
    // salts can come only from new random bytes on each call.
    HashModifyVerifier(hash1, u"modify", salt1);
    HashModifyVerifier(hash2, u"modify", salt2);
    EXPECT_NE(salt1.Compare(salt2.GetString()), 0);
    std::vector<BYTE> bytes;
    ASSERT_TRUE(QelBase64Decode(QelUtf16ToUtf8(salt1.GetString()), bytes));
    EXPECT_EQ(bytes.size(), 16u);
    // The same vector is used again, and 20 bytes rather than 36 are expected, so decoding must
    // replace the earlier content instead of adding to it.
    ASSERT_TRUE(QelBase64Decode(QelUtf16ToUtf8(hash1.GetString()), bytes));
    EXPECT_EQ(bytes.size(), 20u);
}

} // namespace
