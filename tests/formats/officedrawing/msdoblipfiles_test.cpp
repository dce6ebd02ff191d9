/*
 * Checks how pictures and embedded objects in Office drawing records become temporary files. Most
 * tests build a blip store with one picture, parse it, ask for the picture's path and compare the
 * file with the bytes that went in; pictures with damaged or contradictory data must give an empty
 * path instead. Store deletes the files of its blips when it is destroyed, while the file of an
 * OLE payload has to disappear with the shape that owns it.
 */
#include "formats/officedrawing/msdoblipfiles.h"

#include "msdofixtures.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <iterator>

namespace MsdoBlipFilesTest {

using namespace MsdoFixtures;

// Binary mode keeps the bytes untranslated. A file that cannot be opened reads as no bytes at all.
Bytes FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// A blip store of one entry holding the picture record.
struct Store
{
    // The entry has a three-byte name between its 36-byte header and the picture, so the reader
    // must step over the name to find the record.
    explicit Store(const Bytes& picture)
    {
        bytes = Drawing(Rec(0xF001, 1, BlipEntry(picture, 3)), {});
        drawing.Parse(bytes);
    }
    ~Store()
    {
        for (const CMSDOBlip& blip : drawing.group->blips)
            if (!blip.path.empty()) std::remove(blip.path.c_str());
    }
    CMSDOBlip& Blip() { return drawing.group->blips.at(0); }

    // Declared before drawing and so destroyed after it: the parsed bytes outlive the drawing.
    Bytes bytes;
    CMSDODrawing drawing;
};

Bytes Ids(bool two)
{
    return Bytes(two ? 32 : 16, 0xAB);
}

// Builds 34 bytes: the inflated size, 24 zero bytes, the stored size, the compression byte and a
// closing 0xFE. Below, compression 0 goes with deflated data and 0xFE with data stored as it is.
Bytes MetafileHeader(uint32_t inflated, uint32_t stored, uint8_t compression)
{
    return Cat({U32(inflated), Bytes(16, 0), Bytes(8, 0), U32(stored), Bytes{compression, 0xFE}});
}

Bytes Deflated(const Bytes& plain)
{
    // compressBound gives the worst case to allocate; compress sets size to the bytes it used, and
    // the resize cuts off the rest.
    uLongf size = compressBound(plain.size());
    Bytes out(size);
    EXPECT_EQ(compress(out.data(), &size, plain.data(), plain.size()), Z_OK);
    out.resize(size);
    return out;
}

TEST(MsdoBlipFiles, PicturesBecomeTemporaryFilesOfTheirKind)
{
    const Bytes payload = {'p', 'i', 'c', 't', 'u', 'r', 'e'};
    const Bytes metafile(300, 0x5A);
    // One or two 16-byte ids come before the payload, so a reader that takes two for one starts 16
    // bytes early. The stored metafile has both sizes at 0 and must still come out whole.
    const struct
    {
        const char* what;
        Bytes picture;
        const char* extension;
        Bytes expected;
    } cases[] = {
        {"jpeg, one id", Rec(0xF01D, 0x46A, Cat({Ids(false), Bytes{0xFF}, payload})), ".JPG", payload},
        {"png, two ids", Rec(0xF01E, 0x6E1, Cat({Ids(true), Bytes{0xFF}, payload})), ".PNG", payload},
        {"stored metafile", Rec(0xF01B, 0x216, Cat({Ids(false), MetafileHeader(0, 0, 0xFE), metafile})),
         ".WMF", metafile},
        {"deflated metafile",
         Rec(0xF01A, 0x3D5,
             Cat({Ids(true), MetafileHeader(300, uint32_t(Deflated(metafile).size()), 0),
                  Deflated(metafile)})),
         ".EMF", metafile},
    };
    for (const auto& c : cases) {
        Store store(c.picture);
        const std::string path = GetMsdoBlipPath(store.Blip());
        ASSERT_FALSE(path.empty()) << c.what;
        // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is taken as
        // the name.
        const std::string name = path.substr(path.rfind('/') + 1);
        EXPECT_EQ(name.substr(0, 3), "Mso") << c.what;
        EXPECT_EQ(name.substr(name.size() - std::string(c.extension).size()), c.extension) << c.what;
        EXPECT_EQ(FileBytes(path), c.expected) << c.what;
        // Made once.
        EXPECT_EQ(GetMsdoBlipPath(store.Blip()), path);
    }
}

TEST(MsdoBlipFiles, DibGetsAFileHeader)
{
    // A 40-byte header at 8 bits per pixel without a colours-used count:
    // 256 colours of 4 bytes before the bits.
    const Bytes info = Cat({U32(40), U32(2), U32(2), U16(1), U16(8), U32(0), U32(8), Bytes(16, 0)});
    // 40 + 1024 + 8 = 1072 bytes, or 1086 with the file header. Colours and bits have different
    // fill bytes, so a shift between them would show.
    const Bytes dib = Cat({info, Bytes(1024, 1), Bytes(8, 2)});
    Store store(Rec(0xF01F, 0x7A8, Cat({Ids(false), Bytes{0xFF}, dib})));
    const std::string path = GetMsdoBlipPath(store.Blip());
    ASSERT_FALSE(path.empty());
    const Bytes file = FileBytes(path);
    ASSERT_EQ(file.size(), 14 + dib.size());
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(MsdoRead32(&file[2]), 14 + dib.size());
    // The offset of the bits: 14 + 40 + 1024 = 1078.
    EXPECT_EQ(MsdoRead32(&file[10]), 14u + 40 + 1024);
    EXPECT_EQ(Bytes(file.begin() + 14, file.end()), dib);
}

TEST(MsdoBlipFiles, PicturesThatDoNotHoldTogetherGiveNoFile)
{
    // Claims 99 bytes of bits, while the first case supplies 1032 - 1024 = 8 after the colours.
    const Bytes info = Cat({U32(40), U32(2), U32(2), U16(1), U16(8), U32(0), U32(99), Bytes(16, 0)});
    const Bytes metafile(100, 1);
    Bytes broken = Deflated(metafile);
    // The damaged byte leaves the sizes in the record correct, so the failure can only come from
    // inflating.
    broken[broken.size() / 2] ^= 0xFF;
    const struct
    {
        const char* what;
        Bytes picture;
    } cases[] = {
        {"dib sizes disagree", Rec(0xF01F, 0x7A8, Cat({Ids(false), Bytes{0xFF}, info, Bytes(1032, 0)}))},
        {"dib header past its data",
         Rec(0xF01F, 0x7A8, Cat({Ids(false), Bytes{0xFF}, U32(4000), Bytes(20, 0)}))},
        {"tiff has no file", Rec(0xF029, 0x6E4, Cat({Ids(false), Bytes{0xFF}, Bytes(10, 0)}))},
        {"failed inflate",
         Rec(0xF01A, 0x3D4, Cat({Ids(false), MetafileHeader(100, uint32_t(broken.size()), 0), broken}))},
        {"inflated size over the limit",
         Rec(0xF01A, 0x3D4, Cat({Ids(false), MetafileHeader(0xFFFFFFF0, 4, 0), Bytes(4, 0)}))},
        {"stored size past the record",
         Rec(0xF01A, 0x3D4, Cat({Ids(false), MetafileHeader(100, 5000, 0), Bytes(4, 0)}))},
        {"record shorter than its header", Rec(0xF01B, 0x216, Ids(false))},
    };
    for (const auto& c : cases) {
        Store store(c.picture);
        EXPECT_EQ(GetMsdoBlipPath(store.Blip()), "") << c.what;
        EXPECT_TRUE(store.Blip().extracted.empty()) << c.what;
    }
}

TEST(MsdoBlipFiles, OlePayloadFileGoesWithItsShape)
{
    // The first 38 bytes stand before the object's own data and must not reach the file.
    const Bytes payload = Cat({Bytes(38, 0), Bytes{'o', 'l', 'e'}});
    const Bytes bytes = Shape({ShapeRecord(201, 4), Rec(0xF11F, 0, payload)});
    std::string path;
    {
        // The inner scope destroys the group, and its shape with it, before the file is looked for
        // again.
        CMSDOGroup group;
        group.Parse(bytes.data(), uint32_t(bytes.size()), 0);
        auto& shape = static_cast<CMSDOShape&>(*group.children.at(0));
        path = GetMsdoOlePath(shape);
        ASSERT_FALSE(path.empty());
        EXPECT_EQ(FileBytes(path), (Bytes{'o', 'l', 'e'}));
        EXPECT_EQ(GetMsdoOlePath(shape), path);
    }
    EXPECT_EQ(std::fopen(path.c_str(), "rb"), nullptr);
    CMSDOShape bare;
    EXPECT_EQ(GetMsdoOlePath(bare), "");
}

} // namespace MsdoBlipFilesTest
