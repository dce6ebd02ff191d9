/*
 * Checks how picture sizes are found and limited, and how one predicate reads a property bag.
 * Hand-built headers go to ReadPictureSize straight from memory, while the loading test first
 * writes such bytes to a temporary folder, because LoadPictureSource takes a path. Its status
 * tells the outcomes apart: 0 comes with a source, 1 means the file could not be opened or
 * decoded, and 2 means its size was refused.
 */
#include "platform/base/convert.h"
#include "platform/base/tempfile.h"
#include "shape/core/picturesize.h"
#include "shape/form/formbag.h"
#include "shape/form/handlersupport.h"
#include "tests/shape/testsupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

using namespace Qel::Shape;

namespace {

// Gives 33 bytes: the 8-byte signature and one IHDR chunk. That is enough to read a size from, but
// there is no image data to decode.
std::vector<BYTE> pngHeader(uint32_t w, uint32_t h)
{
    std::vector<BYTE> b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    // Most significant byte first, as PNG stores numbers: 10000 becomes 00 00 27 10.
    for (uint32_t v : {w, h})
        for (int s = 24; s >= 0; s -= 8)
            b.push_back(BYTE(v >> s));
    b.insert(b.end(), {8, 6, 0, 0, 0, 0, 0, 0, 0}); // depth, colour, methods, a CRC that is not checked here
    return b;
}

CQelStringW file(const std::string& folder, const std::string& name, const std::vector<BYTE>& bytes)
{
    const std::string path = folder + "/" + name;
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before its path is handed to a loader.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
    const std::u16string w = QelUtf8ToUtf16(path);
    return CQelStringW(w.c_str());
}

} // namespace

TEST(PictureSize, HeadersOfEachFormat)
{
    std::vector<BYTE> cut = pngHeader(1, 1);
    // The width fills bytes 16 to 19 and the height bytes 20 to 23, so this cut keeps the width
    // and loses the whole height.
    cut.resize(20);
    // The rows cover each format's layout. JPEG puts the height first (0x012C is 300, then 0x0258
    // is 600), after a segment that must be skipped. GIF is little-endian, so 10 27 is 10000. The
    // BMP height is -2, read as 2 rows. The TIFF width is a 32-bit entry and its height a 16-bit
    // one, held in the first two bytes of the value field.
    struct Case
    {
        const char* what;
        std::vector<BYTE> bytes;
        bool read;
        uint32_t width, height;
    } cases[] = {
        {"png", pngHeader(10000, 5001), true, 10000, 5001},
        {"png cut short", cut, false, 0, 0},
        {"jpeg",
         {0xFF, 0xD8, 0xFF, 0xE0, 0, 4, 0, 0, 0xFF, 0xC2, 0, 11, 8, 0x01, 0x2C, 0x02, 0x58},
         true,
         600,
         300},
        {"jpeg without frame", {0xFF, 0xD8, 0xFF, 0xDA, 0, 2}, false, 0, 0},
        {"jpeg with a bad length", {0xFF, 0xD8, 0xFF, 0xE0, 0xFF, 0xFF}, false, 0, 0},
        {"gif", {'G', 'I', 'F', '8', '9', 'a', 0x10, 0x27, 0x01, 0x00}, true, 10000, 1},
        {"bmp top-down",
         {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 40, 0, 0, 0, 3, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF},
         true,
         3,
         2},
        {"tiff big-endian",
         {'M', 'M', 0, 42,   0,    0, 0, 8, 0, 2, 1, 0, 0, 4,    0,    0, 0,
          1,   0,   0, 0x27, 0x10, 1, 1, 0, 3, 0, 0, 0, 1, 0x13, 0x89, 0, 0},
         true,
         10000,
         5001},
        {"tiff with an offset past the end", {'I', 'I', 42, 0, 0xFF, 0xFF, 0, 0}, false, 0, 0},
        {"text", {'h', 'e', 'l', 'l', 'o'}, false, 0, 0},
    };
    for (const Case& c : cases) {
        uint32_t w = 0, h = 0;
        EXPECT_EQ(ReadPictureSize(c.bytes.data(), c.bytes.size(), w, h), c.read) << c.what;
        // After a failure the outputs are not checked, so the zeros in the failing rows are only
        // fillers.
        if (c.read) {
            EXPECT_EQ(w, c.width) << c.what;
            EXPECT_EQ(h, c.height) << c.what;
        }
    }
}

TEST(HandlerSupport, PicturesAreLimitedBeforeTheyAreDecoded)
{
    // 50,000,000 pixels still pass, while one more row of 10000 does not.
    EXPECT_TRUE(PictureSizeAllowed(10000, 5000));
    EXPECT_FALSE(PictureSizeAllowed(10000, 5001));
    EXPECT_FALSE(PictureSizeAllowed(65536, 65536)); // 2^32: zero in 32 bits

    const std::string folder = QelCreateTempFolder("pictures");
    EXPECT_EQ(LoadPictureSource(CQelStringW(u"/nonexistent/drawing.cdr"), false).status, 1);
    EXPECT_EQ(LoadPictureSource(CQelStringW(u"/nonexistent/picture.png"), false).status, 1);

    // Oversized by its header: refused before decoding (the file holds no
    // picture data at all, so decoding it would give status 1).
    const CQelStringW huge = file(folder, "huge.png", pngHeader(10000, 5001));
    PictureSourceResult r = LoadPictureSource(huge, false);
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.source.IsEmpty());
    // 100 x 100 passes the size check, so this header reaches the decoder and fails there for want
    // of data.
    EXPECT_EQ(LoadPictureSource(file(folder, "broken.png", pngHeader(100, 100)), false).status, 1);

    const CQelStringW small = file(folder, "small.png", ShapeTest::EncodedPicture(4, 3, 0xFF00FF00));
    r = LoadPictureSource(small, true);
    ASSERT_EQ(r.status, 0);
    ASSERT_FALSE(r.source.IsEmpty());
    EXPECT_EQ(r.source->GetImage(SizeF{})->GetImpl()->GetWidth(), 4u);
}

TEST(HandlerSupport, Key118AndFlag301)
{
    using namespace Qel::Property;
    PropertyBagPtr bag = PropertyBag::CreateShared(false);
    EXPECT_FALSE(BagHasKey118AndFlag301Off(bag));
    bag->SetValue<bool>(PropertyKey(118), true, 3); // whatever its state
    EXPECT_FALSE(BagHasKey118AndFlag301Off(bag));   // no lock bag under 100
    PropertyBagPtr locks = PropertyBag::CreateShared(false);
    locks->SetValue<bool>(PropertyKey(301), true, 1);
    bag->SetValue<PropertyBagPtr>(PropertyKey(100), locks, 1);
    EXPECT_FALSE(BagHasKey118AndFlag301Off(bag)); // the flag is on
    // The bag holds a pointer to the same lock bag, so this change shows through key 100 without
    // storing it again.
    locks->SetValue<bool>(PropertyKey(301), false, 1);
    EXPECT_TRUE(BagHasKey118AndFlag301Off(bag));
}
