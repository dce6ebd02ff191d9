/*
 * Checks the byte streams from the bottom up: memory blocks and files first, then the buffered
 * stream laid over them, and last the integers and texts stored through it. The buffered stream
 * reads ahead, so its position and that of the stream below can differ, and writes have to allow
 * for this. Results are often checked in the raw bytes below, not only by reading back. The tests
 * keep ownership of the lower stream, which must outlive the buffers using it.
 */
#include "foundation/stream/qelbufio.h"
#include "foundation/stream/qelbufstream.h"

#include "foundation/string/qelstring.h"
#include "platform/base/convert.h"
#include "platform/base/error.h"
#include "platform/base/paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// A writable memory stream over an empty block.
CQelMemoryIO* emptyStream()
{
    // One byte is requested because malloc(0) may return null, and a stream over a null block
    // counts as closed. The block passes to the stream, so the tests do not free it.
    return new CQelMemoryIO(std::malloc(1), 0);
}

CQelMemoryIO* streamOf(const std::vector<BYTE>& bytes)
{
    void* block = std::malloc(bytes.size() ? bytes.size() : 1);
    if (!bytes.empty()) std::memcpy(block, bytes.data(), bytes.size());
    return new CQelMemoryIO(block, static_cast<LONG>(bytes.size()));
}

std::vector<BYTE> bytesOf(const CQelMemoryIO& io)
{
    // The cast is needed because GetSize is not const. The copy covers the whole data, wherever
    // the position stands.
    return std::vector<BYTE>(io.GetData(), io.GetData() + const_cast<CQelMemoryIO&>(io).GetSize());
}

// A file that cannot be opened gives an empty text, the same as an empty file.
std::string fileText(const std::string& path)
{
    std::string text;
    int fd = ::open(path.c_str(), O_RDONLY);
    char buf[256];
    for (ssize_t n; fd >= 0 && (n = ::read(fd, buf, sizeof buf)) > 0;)
        text.append(buf, static_cast<size_t>(n));
    if (fd >= 0) ::close(fd);
    return text;
}

} // namespace

TEST(QelMemoryIO, GrowthSeekAndClose)
{
    std::unique_ptr<CQelMemoryIO> io(emptyStream());
    std::vector<BYTE> data(1500, 0xAB);
    EXPECT_EQ(io->Write(data.data(), 1), 1);
    EXPECT_EQ(io->GetCapacity(), 1024);
    // Capacity grows in steps of 1024: one byte takes the first step, and 1501 bytes need the
    // second.
    EXPECT_EQ(io->Write(data.data(), 1500), 1500);
    EXPECT_EQ(io->GetCapacity(), 2048);
    EXPECT_EQ(io->GetSize(), 1501);
    // The end itself, 1501, is a valid position, but one past it is refused. The second argument
    // is the origin: 0 for the start, 1 for the current position, 2 for the end.
    EXPECT_EQ(io->Seek(1502, 0), -1);
    EXPECT_EQ(io->GetPosition(), 1501); // unchanged
    EXPECT_EQ(io->Seek(-1, 2), 1500);
    EXPECT_EQ(io->Seek(1, 1), 1501);
    EXPECT_EQ(io->Seek(0, 3), -1);
    EXPECT_EQ(io->SetSize(10), 1501); // smaller: nothing
    EXPECT_EQ(io->SetSize(1600), 1600);
    // The bytes added by a larger size are zero up to the last one.
    EXPECT_EQ(io->GetData()[1599], 0);

    io->Close();
    EXPECT_TRUE(io->IsClosed());
    EXPECT_EQ(io->GetSize(), 1600); // the data stays
    EXPECT_EQ(io->GetData()[0], 0xAB);
    BYTE b;
    // Clearing the error first proves that the failed read below sets it.
    QelSetError(0);
    EXPECT_EQ(io->Read(&b, 1), -1);
    EXPECT_EQ(QelGetError(), static_cast<DWORD>(E_INVALIDARG));
    EXPECT_EQ(io->Write(&b, 1), -1);
    EXPECT_EQ(io->Seek(0, 0), -1);
    EXPECT_TRUE(CQelMemoryIO(nullptr, 5).IsClosed());
}

TEST(QelMemoryIO, TemporaryFiles)
{
    std::unique_ptr<CQelMemoryIO> a(streamOf({'G', 'I', 'F'})), b(streamOf({'x'}));
    a->SetGif(true);
    const WCHAR* pa = a->GetFilePath();
    const WCHAR* pb = b->GetFilePath();
    ASSERT_NE(pa, nullptr);
    ASSERT_NE(pb, nullptr);
    const std::string fa = QelUtf16ToUtf8(pa), fb = QelUtf16ToUtf8(pb);
    EXPECT_NE(fa, fb);
    EXPECT_EQ(a->GetFilePath(), pa); // made once
    // Searching backwards from position 0 can only match there, which makes this a test for a
    // prefix.
    EXPECT_EQ(fa.rfind(QelTempFolder() + "/mem", 0), 0u);
    EXPECT_EQ(fa.substr(fa.size() - 4), ".gif");
    EXPECT_EQ(fb.substr(fb.size() - 4), ".tmp");
    EXPECT_EQ(fileText(fa), "GIF");
    struct stat st
    {};
    ASSERT_EQ(::stat(fa.c_str(), &st), 0);
    // The mask drops the file type bits; only the owner may read and write the file.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    std::unique_ptr<CQelMemoryIO> c(streamOf({'p'}));
    // The extension is accepted here and refused only when the path is made, so a caller has to
    // check GetFilePath for null.
    ASSERT_TRUE(c->SetExtension(u"../../escape"));
    EXPECT_EQ(c->GetFilePath(), nullptr); // the extension cannot name another folder
    ASSERT_TRUE(c->SetExtension(u"png"));
    ASSERT_NE(c->GetFilePath(), nullptr); // a failed attempt is tried again
    EXPECT_EQ(QelUtf16ToUtf8(c->GetFilePath()).substr(QelUtf16ToUtf8(c->GetFilePath()).size() - 4), ".png");

    a.reset(); // the file goes with the stream
    EXPECT_NE(::access(fa.c_str(), F_OK), 0);
}

TEST(QelFile, ReadWriteSeekAndErrors)
{
    const std::string path = QelTempFolder() + "/file-test.bin";
    CQelFile file;
    BYTE buf[8] = {};
    // Without a handle both calls return 0, unlike a failed call on an open file, which returns
    // -1.
    EXPECT_EQ(file.Read(buf, 4), 0); // no handle
    EXPECT_EQ(file.Write(buf, 4), 0);

    // The name is kept just as given and need not be the path that was opened; reads and writes go
    // through the handle.
    file.Attach(::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600), u"file-test.bin");
    ASSERT_GE(file.GetHandle(), 0);
    EXPECT_EQ(std::u16string(file.GetFilePath()), u"file-test.bin");
    EXPECT_EQ(file.Write("abcdef", 6), 6);
    EXPECT_EQ(file.GetSize(), 6);
    EXPECT_EQ(file.Seek(0, 1), 6); // GetSize keeps the position
    EXPECT_EQ(file.Seek(2, 0), 2);
    // Eight bytes are asked for, but only four remain after position 2, so a short count is a
    // normal result.
    EXPECT_EQ(file.Read(buf, 8), 4);
    EXPECT_EQ(std::memcmp(buf, "cdef", 4), 0);
    EXPECT_EQ(file.SetSize(3), 3);
    EXPECT_EQ(file.GetSize(), 3);
    file.Close();

    // A failed call records its error as an HRESULT.
    CQelFile readOnly;
    readOnly.Attach(::open(path.c_str(), O_RDONLY), u"");
    // Writing to a descriptor opened for reading fails with EBADF, which is reported as the
    // invalid handle error.
    EXPECT_EQ(readOnly.Write("x", 1), -1);
    EXPECT_EQ(QelGetError(), static_cast<DWORD>(HRESULT_FROM_WIN32(ERROR_INVALID_HANDLE)));
    EXPECT_EQ(readOnly.Seek(-1, 0), -1);
    ::unlink(path.c_str());
}

TEST(QelBufStream, BufferedReadsAndWrites)
{
    std::unique_ptr<CQelMemoryIO> io(streamOf({'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j'}));
    CQelBufStream stream(io.get(), 4);
    char out[16] = {};
    EXPECT_EQ(stream.Read(out, 6), 6); // across a refill
    EXPECT_EQ(std::string(out, 6), "abcdef");
    // Seven bytes are now consumed, but with fills of four the stream below has already delivered
    // h and stands at 8. The write must therefore step back to 7, where it replaces h and i.
    EXPECT_EQ(stream.Skip(1), 1);
    // A write lands where reading stopped, not after the buffered bytes.
    EXPECT_EQ(stream.Write("XY", 2), 2);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(io->GetData()), 10), "abcdefgXYj");
    EXPECT_EQ(stream.GetPosition(), 9);
    EXPECT_EQ(stream.Skip(5), 1); // stops short at the end
    // The end of the data gives 0; a failing stream below gives -1, as the next block shows.
    EXPECT_EQ(stream.Read(out, 4), 0);

    io->Close(); // the next refill fails
    CQelBufStream failing(io.get(), 4);
    EXPECT_EQ(failing.Read(out, 1), -1);
    // Reset only lets go of the stream below, which the test still owns.
    failing.Reset();
    EXPECT_EQ(failing.GetIO(), nullptr);
}

// A look ahead copies the next bytes without consuming them, also past
// what the buffer holds and past its size; a write after it still lands
// where reading stopped.
TEST(QelBufStream, PeekLooksAheadWithoutConsuming)
{
    std::unique_ptr<CQelMemoryIO> io(streamOf({'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j'}));
    CQelBufStream stream(io.get(), 4);
    char out[16] = {};
    EXPECT_EQ(stream.Read(out, 3), 3);
    // Position 3 plus six bytes reaches past the first fill of four, so the look ahead needs more
    // than the buffer can hold.
    EXPECT_EQ(stream.Peek(out, 6), 6); // one byte buffered, the buffer is 4
    EXPECT_EQ(std::string(out, 6), "defghi");
    EXPECT_EQ(stream.GetPosition(), 3);
    EXPECT_EQ(stream.Peek(out, 16), 7); // the end of the data
    EXPECT_EQ(std::string(out, 7), "defghij");
    EXPECT_EQ(stream.Read(out, 2), 2);
    EXPECT_EQ(std::string(out, 2), "de");
    // Reading stopped at 5, so f and g are replaced, although the look ahead had already gone to
    // the end.
    EXPECT_EQ(stream.Write("XY", 2), 2);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(io->GetData()), 10), "abcdeXYhij");
    EXPECT_EQ(stream.Peek(out, 0), 0);
    EXPECT_EQ(stream.Peek(nullptr, 2), -1);
}

TEST(QelBufStream, IntegersAndTextsInByteOrder)
{
    std::unique_ptr<CQelMemoryIO> io(emptyStream());
    CQelBufStream stream(io.get(), 4096);
    ASSERT_TRUE(StreamWriteInt32(stream, 0x01020304));
    // The order belongs to the stream below and takes effect at once for a buffer already laid
    // over it.
    io->SetByteOrder(4321);
    ASSERT_TRUE(StreamWriteInt32(stream, 0x01020304));
    EXPECT_EQ(bytesOf(*io), (std::vector<BYTE>{4, 3, 2, 1, 1, 2, 3, 4}));

    io->Seek(0, 0);
    CQelBufStream reader(io.get(), 4096);
    LONG v = 0;
    ASSERT_TRUE(StreamReadInt32(v, reader));
    // The first value was stored as 4, 3, 2, 1 and is now read with the highest byte first; only
    // the second value was written in this order.
    EXPECT_EQ(v, 0x04030201); // read with the swapped order
    ASSERT_TRUE(StreamReadInt32(v, reader));
    EXPECT_EQ(v, 0x01020304);
    EXPECT_FALSE(StreamReadInt32(v, reader));
    // A failed read sets the value to 0 and does not keep the previous number.
    EXPECT_EQ(v, 0);

    // Texts: the limit cuts to limit - 1 units; 0 means no limit.
    for (LONG order : {1234, 4321}) {
        std::unique_ptr<CQelMemoryIO> t(emptyStream());
        t->SetByteOrder(order);
        CQelBufStream w(t.get(), 4096);
        ASSERT_TRUE(StreamWriteString(4, w, CQelStringW(u"abcdef")));
        ASSERT_TRUE(StreamWriteString(0, w, CQelStringW(u"abcdef")));
        ASSERT_TRUE(StreamWriteString(0, w, CQelStringW(u"xy")));
        // Each text is a two-byte length followed by two bytes a unit. The limit of 4 stores three
        // units, and the other two texts are stored whole.
        EXPECT_EQ(t->GetSize(), 2 + 6 + 2 + 12 + 2 + 4);
        // The low byte of the length 3 comes first in order 1234 and second in order 4321.
        EXPECT_EQ(t->GetData()[order == 1234 ? 0 : 1], 3);

        t->Seek(0, 0);
        CQelBufStream r(t.get(), 4096);
        WCHAR buf[4];
        ASSERT_TRUE(StreamReadString(r, buf, 4));
        EXPECT_EQ(std::u16string(buf), u"abc");
        // All six stored units must be passed over though only three fit, or the next read would
        // take leftover text for a length.
        ASSERT_TRUE(StreamReadString(r, buf, 4)); // cut, the rest skipped
        EXPECT_EQ(std::u16string(buf), u"abc");
        EXPECT_EQ(r.GetPosition(), 2 + 6 + 2 + 12);
        ASSERT_TRUE(StreamReadString(r, nullptr, 0)); // skipped whole
        EXPECT_FALSE(StreamReadString(r, buf, 4));    // the end
    }
}

TEST(QelBufStream, TextsThatCannotBeStoredOrReadWhole)
{
    std::unique_ptr<CQelMemoryIO> io(emptyStream());
    CQelBufStream stream(io.get(), 4096);
    CQelStringW longText;
    WCHAR* p = longText.GetBuffer(70000);
    for (int i = 0; i < 70000; ++i)
        p[i] = u'a' + i % 26;
    longText.ReleaseBuffer();
    // Too long for the 16-bit length: refused, nothing written.
    EXPECT_FALSE(StreamWriteString(0, stream, longText));
    EXPECT_EQ(io->GetSize(), 0);
    // A limit keeps it within range.
    ASSERT_TRUE(StreamWriteString(65536, stream, longText));
    EXPECT_EQ(io->GetSize(), 2 + 2 * 65535);

    // A text whose units run past the end of the data is no success.
    std::unique_ptr<CQelMemoryIO> cut(streamOf({5, 0, 'a', 0, 'b'}));
    CQelBufStream r(cut.get(), 4096);
    WCHAR buf[8];
    EXPECT_FALSE(StreamReadString(r, buf, 8));
    EXPECT_EQ(std::u16string(buf), u"a");
    std::unique_ptr<CQelMemoryIO> cut2(streamOf({5, 0, 'a', 0}));
    CQelBufStream r2(cut2.get(), 4096);
    // Skipping without a buffer must notice the missing units as well.
    EXPECT_FALSE(StreamReadString(r2, nullptr, 0));
    EXPECT_FALSE(StreamReadChars(r2, 1, nullptr, 4));
}
