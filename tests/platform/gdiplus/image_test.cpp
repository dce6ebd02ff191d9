// Picture decoding and encoding. Fixtures are made here: by our encoders, by
// giflib and libtiff for multi-frame pictures, and byte by byte for BMP.
#include "platform/gdiplus/brush.h"
#include "platform/gdiplus/graphics.h"
#include "platform/gdiplus/image.h"
#include "platform/gdiplus/imageattributes.h"
#include "platform/gdiplus/shrink.h"
#include "platform/gdiplus/startup.h"
#include "tests/platform/gdiplus/testsupport.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <cstdio> // jpeglib.h needs FILE
#include <gif_lib.h>
#include <jpeglib.h>
#include <tiffio.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace Qel::Gdiplus;

namespace {

CLSID encoder(const char16_t* mime)
{
    CLSID id{};
    EXPECT_TRUE(FindEncoderByMimeType(mime, &id));
    return id;
}

std::unique_ptr<Image> decode(const std::vector<BYTE>& bytes, Status* status = nullptr)
{
    return std::unique_ptr<Image>(Image::FromMemory(bytes.data(), bytes.size(), status));
}

ARGB pixel(Image& image, int x, int y)
{
    ARGB c = 0;
    EXPECT_EQ(static_cast<Bitmap&>(image).GetPixel(x, y, &c), Status::Ok);
    return c;
}

// A 4x3 test card: opaque primaries, white, black and one half-transparent pixel.
std::unique_ptr<Bitmap> card()
{
    auto b = std::make_unique<Bitmap>(4, 3);
    const ARGB colours[12] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0xFF000000, 0xFF808080,
                              0xFFFFFF00, 0xFF00FFFF, 0x80FF0000, 0xFF102030, 0xFFC0C0C0, 0xFF404040};
    for (int i = 0; i < 12; ++i)
        b->SetPixel(i % 4, i / 4, colours[i]);
    return b;
}

void put16(std::vector<BYTE>& v, unsigned x)
{
    v.push_back(BYTE(x));
    v.push_back(BYTE(x >> 8));
}
void put32(std::vector<BYTE>& v, uint32_t x)
{
    put16(v, x & 0xFFFF);
    put16(v, x >> 16);
}

// A BMP file: header fields given, colour table and bits appended.
std::vector<BYTE> bmp(int32_t w, int32_t h, uint16_t bpp, uint32_t compression,
                      const std::vector<uint32_t>& table, const std::vector<BYTE>& bits)
{
    std::vector<BYTE> v = {'B', 'M'};
    const uint32_t offset = 14 + 40 + uint32_t(table.size()) * 4;
    put32(v, offset + uint32_t(bits.size()));
    put32(v, 0);
    put32(v, offset);
    put32(v, 40);
    put32(v, uint32_t(w));
    put32(v, uint32_t(h));
    put16(v, 1);
    put16(v, bpp);
    put32(v, compression);
    put32(v, uint32_t(bits.size()));
    put32(v, 3780); // 96 dpi
    put32(v, 3780);
    put32(v, uint32_t(table.size()));
    put32(v, 0);
    for (uint32_t c : table)
        put32(v, c);
    v.insert(v.end(), bits.begin(), bits.end());
    return v;
}

} // namespace

TEST(ImageCodecs, EveryEncoderRoundTripsTheCard)
{
    auto src = card();
    src->SetResolution(150, 150);
    struct Case
    {
        const char16_t* mime;
        int tolerance; // largest channel difference allowed (lossy formats)
        bool alpha;    // keeps partial alpha
    };
    const Case cases[] = {{u"image/png", 0, true},
                          {u"image/bmp", 0, true},
                          {u"image/tiff", 0, true},
                          {u"image/gif", 8, false},
                          {u"image/jpeg", -1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mime, c.mime + std::char_traits<char16_t>::length(c.mime)));
        const CLSID id = encoder(c.mime);
        std::vector<BYTE> bytes;
        ASSERT_EQ(src->Save(bytes, &id), Status::Ok);
        ASSERT_FALSE(bytes.empty());
        Status s;
        auto back = decode(bytes, &s);
        ASSERT_EQ(s, Status::Ok);
        ASSERT_EQ(back->GetWidth(), 4u);
        ASSERT_EQ(back->GetHeight(), 3u);
        for (int i = 0; i < 12 && c.tolerance >= 0; ++i) {
            const ARGB want = pixel(*src, i % 4, i / 4);
            if (!c.alpha && (want >> 24) != 0xFF) continue;
            EXPECT_LE(GdiplusTest::ChannelDiff(pixel(*back, i % 4, i / 4), want), c.tolerance)
                << "pixel " << i;
        }
        if (std::u16string(c.mime) != u"image/gif") {
            EXPECT_NEAR(back->GetHorizontalResolution(), 150, 0.05);
        }
    }
    EXPECT_FALSE(FindEncoderByMimeType(u"image/x-pcx", nullptr));
    EXPECT_FALSE(FindEncoderByMimeType(u"IMAGE/PNG", nullptr)); // exact match only
}

TEST(ImageCodecs, JpegKeepsFlatColours)
{
    // Chroma subsampling smears the card's single pixels; flat areas survive.
    Bitmap flat(16, 16);
    std::unique_ptr<Graphics> g(Graphics::FromImage(&flat));
    g->Clear(0xFF336699);
    g.reset();
    const CLSID id = encoder(u"image/jpeg");
    std::vector<BYTE> bytes;
    EncoderParameters best;
    best.Quality = 95;
    ASSERT_EQ(flat.Save(bytes, &id, &best), Status::Ok);
    auto back = decode(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetRawFormat(), ImageFormatJPEG);
    EXPECT_LE(GdiplusTest::ChannelDiff(pixel(*back, 8, 8), 0xFF336699), 3);
}

TEST(ImageCodecs, CmykJpegIsConverted)
{
    // An 8x8 CMYK JPEG as Adobe writes them (inverted: 255 is no ink): no
    // cyan, full magenta and yellow, no black is red.
    jpeg_compress_struct c{};
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* buffer = nullptr;
    unsigned long length = 0;
    jpeg_mem_dest(&c, &buffer, &length);
    c.image_width = 8;
    c.image_height = 8;
    c.input_components = 4;
    c.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 95, TRUE);
    jpeg_start_compress(&c, TRUE);
    BYTE row[32];
    for (int x = 0; x < 8; ++x) {
        row[x * 4] = 255;
        row[x * 4 + 1] = 0;
        row[x * 4 + 2] = 0;
        row[x * 4 + 3] = 255;
    }
    while (c.next_scanline < 8) {
        JSAMPROW r = row;
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::vector<BYTE> bytes(buffer, buffer + length);
    std::free(buffer);
    auto image = decode(bytes);
    ASSERT_TRUE(image);
    EXPECT_LE(GdiplusTest::ChannelDiff(pixel(*image, 4, 4), 0xFFFF0000), 3);
}

TEST(ImageCodecs, SaveToFileReplacesTheTarget)
{
    char folder[] = "/tmp/qel-image-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/card.png";
    FILE* f = std::fopen(path.c_str(), "w");
    std::fputs("old", f);
    std::fclose(f);
    const CLSID id = encoder(u"image/png");
    ASSERT_EQ(card()->Save(path.c_str(), &id), Status::Ok);
    Status s;
    std::unique_ptr<Image> back(Image::FromFile(path.c_str(), &s));
    ASSERT_EQ(s, Status::Ok);
    EXPECT_EQ(back->GetWidth(), 4u);
    unlink(path.c_str());
    rmdir(folder);
}

TEST(ImageCodecs, BmpVariantsDecode)
{
    // 1 bit, bottom-up, palette of two: top row black-white, bottom row white-black.
    {
        auto b = decode(bmp(2, 2, 1, 0, {0x000000, 0xFFFFFF}, {0x40, 0, 0, 0, 0x80, 0, 0, 0}));
        ASSERT_TRUE(b);
        EXPECT_EQ(pixel(*b, 0, 0), 0xFFFFFFFFu);
        EXPECT_EQ(pixel(*b, 1, 0), 0xFF000000u);
        EXPECT_EQ(pixel(*b, 0, 1), 0xFF000000u);
        EXPECT_EQ(pixel(*b, 1, 1), 0xFFFFFFFFu);
    }
    // 24 bit top-down (negative height), rows padded to 4 bytes.
    {
        auto b = decode(bmp(1, -2, 24, 0, {}, {0x00, 0x00, 0xFF, 0, 0xFF, 0x00, 0x00, 0}));
        ASSERT_TRUE(b);
        EXPECT_EQ(pixel(*b, 0, 0), 0xFFFF0000u);
        EXPECT_EQ(pixel(*b, 0, 1), 0xFF0000FFu);
    }
    // RLE8: a run of 3, a delta, an absolute run of 3, end of line, end of picture.
    {
        const std::vector<BYTE> bits = {3, 1, 0, 0, 0, 2, 1, 0, 0, 3, 2, 1, 2, 0, 0, 1};
        auto b = decode(bmp(4, 2, 8, 1, {0x000000, 0xFF0000, 0x00FF00}, bits));
        ASSERT_TRUE(b);
        // Bottom-up: the first encoded line is the bottom row; unset pixels stay clear.
        EXPECT_EQ(pixel(*b, 0, 1), 0xFFFF0000u);
        EXPECT_EQ(pixel(*b, 2, 1), 0xFFFF0000u);
        EXPECT_EQ(pixel(*b, 3, 1), 0u);
        EXPECT_EQ(pixel(*b, 0, 0), 0u);
        EXPECT_EQ(pixel(*b, 1, 0), 0xFF00FF00u); // absolute run after the delta to (1, 1)
        EXPECT_EQ(pixel(*b, 2, 0), 0xFFFF0000u);
        EXPECT_EQ(pixel(*b, 3, 0), 0xFF00FF00u);
    }
    // A packed DIB: the same header without the file header.
    {
        std::vector<BYTE> file = bmp(1, 1, 24, 0, {}, {0x10, 0x20, 0x30, 0});
        std::vector<BYTE> dib(file.begin() + 14, file.end());
        std::unique_ptr<Image> b(Image::FromDib(dib.data(), dib.size()));
        ASSERT_TRUE(b);
        EXPECT_EQ(pixel(*b, 0, 0), 0xFF302010u);
    }
}

TEST(ImageCodecs, DamagedAndHostileInputFailsCleanly)
{
    std::vector<std::vector<BYTE>> bad;
    bad.push_back(bmp(2, 2, 1, 0, {0, 0xFFFFFF}, {}));            // no bits
    bad.push_back(bmp(100000, 100000, 24, 0, {}, {1, 2, 3, 4}));  // too large
    bad.push_back(bmp(2, 2, 7, 0, {}, {1, 2, 3, 4, 5, 6, 7, 8})); // no such depth
    {
        std::vector<BYTE> v = bmp(2, 2, 8, 0, {0, 0}, std::vector<BYTE>(8, 0));
        v[46] = 200; // a colour table of 200 entries that the file does not hold
        bad.push_back(v);
    }
    {
        std::vector<BYTE> v = bmp(4, 4, 24, 0, {}, std::vector<BYTE>(48, 0x7F));
        v[14] = 0xFF; // header size larger than the file
        bad.push_back(v);
    }
    bad.push_back({'G', 'I', 'F', '8', '9', 'a', 1, 0});      // truncated GIF
    bad.push_back({0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F'}); // truncated JPEG
    bad.push_back({'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0});       // TIFF without entries
    bad.push_back({'<', 's', 'v', 'g', ' ', 'x', '='});       // broken SVG
    // An EMF header: recognised, but there is no metafile player yet.
    {
        std::vector<BYTE> emf(88, 0);
        emf[0] = 1;
        std::memcpy(emf.data() + 40, " EMF", 4);
        bad.push_back(emf);
    }
    for (size_t i = 0; i < bad.size(); ++i) {
        Status s = Status::Ok;
        EXPECT_FALSE(decode(bad[i], &s)) << "case " << i;
        EXPECT_NE(s, Status::Ok) << "case " << i;
    }
    Status s;
    EXPECT_FALSE(Image::FromMemory(nullptr, 0, &s));
    EXPECT_EQ(s, Status::InvalidArgument);
}

TEST(ImageCodecs, PngSizeIsCheckedBeforeDecoding)
{
    // A valid header claiming 30000 x 30000 pixels, then an empty data chunk.
    std::vector<BYTE> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    auto chunk = [&png](std::vector<BYTE> body) {
        const uint32_t n = uint32_t(body.size() - 4);
        png.insert(png.end(), {BYTE(n >> 24), BYTE(n >> 16), BYTE(n >> 8), BYTE(n)});
        png.insert(png.end(), body.begin(), body.end());
        const uLong crc = crc32(0, body.data(), uInt(body.size()));
        png.insert(png.end(), {BYTE(crc >> 24), BYTE(crc >> 16), BYTE(crc >> 8), BYTE(crc)});
    };
    chunk({'I', 'H', 'D', 'R', 0, 0, 0x75, 0x30, 0, 0, 0x75, 0x30, 8, 6, 0, 0, 0});
    chunk({'I', 'D', 'A', 'T'});
    Status s;
    EXPECT_FALSE(decode(png, &s));
    EXPECT_EQ(s, Status::OutOfMemory);
}

TEST(ImageCodecs, GifFramesDelaysAndTransparency)
{
    // Two frames of 2x1 made with giflib: red|green (delay 10), then a frame
    // whose second pixel is transparent over blue|transparent (delay 25).
    std::vector<BYTE> bytes;
    int err = 0;
    GifFileType* gif = EGifOpen(
        &bytes,
        [](GifFileType* g, const GifByteType* d, int n) {
            auto* v = static_cast<std::vector<BYTE>*>(g->UserData);
            v->insert(v->end(), d, d + n);
            return n;
        },
        &err);
    ASSERT_TRUE(gif);
    GifColorType colours[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {0, 0, 0}};
    ColorMapObject* map = GifMakeMapObject(4, colours);
    EGifSetGifVersion(gif, true);
    ASSERT_NE(EGifPutScreenDesc(gif, 2, 1, 2, 0, map), GIF_ERROR);
    auto control = [&](int delay, int transparent) {
        GraphicsControlBlock gcb{};
        gcb.DelayTime = delay;
        gcb.TransparentColor = transparent;
        GifByteType ext[4];
        EGifGCBToExtension(&gcb, ext);
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext);
    };
    GifPixelType line1[2] = {0, 1}, line2[2] = {2, 3};
    control(10, -1);
    EGifPutImageDesc(gif, 0, 0, 2, 1, false, nullptr);
    EGifPutLine(gif, line1, 2);
    control(25, 3);
    EGifPutImageDesc(gif, 0, 0, 2, 1, false, nullptr);
    EGifPutLine(gif, line2, 2);
    EGifCloseFile(gif, &err);
    GifFreeMapObject(map);

    auto image = decode(bytes);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetFrameDimensionsCount(), 1u);
    GUID dim;
    ASSERT_EQ(image->GetFrameDimensionsList(&dim, 1), Status::Ok);
    EXPECT_TRUE(dim == FrameDimensionTime);
    ASSERT_EQ(image->GetFrameCount(&FrameDimensionTime), 2u);
    EXPECT_EQ(image->GetFrameCount(&FrameDimensionPage), 0u);

    const UINT size = image->GetPropertyItemSize(PropertyTagFrameDelay);
    ASSERT_GT(size, sizeof(PropertyItem));
    std::vector<BYTE> buffer(size);
    auto* item = reinterpret_cast<PropertyItem*>(buffer.data());
    ASSERT_EQ(image->GetPropertyItem(PropertyTagFrameDelay, size, item), Status::Ok);
    ASSERT_EQ(item->Length, 8u);
    const UINT* delays = static_cast<const UINT*>(item->Value);
    EXPECT_EQ(delays[0], 10u);
    EXPECT_EQ(delays[1], 25u);

    EXPECT_EQ(pixel(*image, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(pixel(*image, 1, 0), 0xFF00FF00u);
    ASSERT_EQ(image->SelectActiveFrame(&FrameDimensionTime, 1), Status::Ok);
    EXPECT_EQ(pixel(*image, 0, 0), 0xFF0000FFu);
    EXPECT_EQ(pixel(*image, 1, 0), 0xFF00FF00u); // transparent: the earlier frame shows through
    EXPECT_EQ(image->SelectActiveFrame(&FrameDimensionTime, 2), Status::InvalidArgument);
}

// Disposal: 2 clears the frame's rectangle for the next frame, 3 restores
// what was there before the frame. A 3x2 screen: row 0 is drawn only by the
// first frame and must carry through every later one.
TEST(ImageCodecs, GifDisposalComposesEachFrame)
{
    std::vector<BYTE> bytes;
    int err = 0;
    GifFileType* gif = EGifOpen(
        &bytes,
        [](GifFileType* g, const GifByteType* d, int n) {
            auto* v = static_cast<std::vector<BYTE>*>(g->UserData);
            v->insert(v->end(), d, d + n);
            return n;
        },
        &err);
    ASSERT_TRUE(gif);
    GifColorType colours[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {0, 0, 0}};
    ColorMapObject* map = GifMakeMapObject(4, colours);
    EGifSetGifVersion(gif, true);
    ASSERT_NE(EGifPutScreenDesc(gif, 3, 2, 2, 0, map), GIF_ERROR);
    struct Frame
    {
        int disposal, left, top, width;
        GifPixelType pixels[3];
    } frames[] = {
        {DISPOSE_DO_NOT, 0, 0, 3, {0, 1, 2}}, // row 0: red green blue
        {DISPOSE_BACKGROUND, 1, 1, 1, {3}},   // black at (1,1), cleared afterwards
        {DISPOSE_PREVIOUS, 0, 1, 1, {0}},     // red at (0,1), undone afterwards
        {DISPOSE_DO_NOT, 2, 1, 1, {2}},       // blue at (2,1)
    };
    for (Frame& f : frames) {
        GraphicsControlBlock gcb{};
        gcb.DisposalMode = f.disposal;
        gcb.TransparentColor = NO_TRANSPARENT_COLOR;
        GifByteType ext[4];
        EGifGCBToExtension(&gcb, ext);
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext);
        EGifPutImageDesc(gif, f.left, f.top, f.width, 1, false, nullptr);
        EGifPutLine(gif, f.pixels, f.width);
    }
    EGifCloseFile(gif, &err);
    GifFreeMapObject(map);

    auto image = decode(bytes);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->GetFrameCount(&FrameDimensionTime), 4u);
    const ARGB R = 0xFFFF0000u, G = 0xFF00FF00u, B = 0xFF0000FFu, K = 0xFF000000u, _ = 0;
    const ARGB expected[4][2][3] = {
        {{R, G, B}, {_, _, _}},
        {{R, G, B}, {_, K, _}},
        {{R, G, B}, {R, _, _}},
        {{R, G, B}, {_, _, B}},
    };
    for (UINT f = 0; f < 4; ++f) {
        ASSERT_EQ(image->SelectActiveFrame(&FrameDimensionTime, f), Status::Ok);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(pixel(*image, x, y), expected[f][y][x]) << "frame " << f << " at " << x << "," << y;
    }
}

// A 35-byte GIF that declares a 10000 x 10000 screen (a frame at offset 1000
// of 9000 x 9000) and holds almost no pixel data: decoding costs what the
// data holds, not what the header declares. The picture keeps its size.
TEST(ImageCodecs, GifCostFollowsTheDataNotTheDeclaredSize)
{
    const std::vector<BYTE> bytes = {
        'G',  'I',  'F',  '8',  '9',  'a',  1,    0,    1,    0, 0x80, 0, 0, // screen 1x1, two colours
        0,    0,    0,    255,  255,  255,                                   // the colour table
        0x2C, 0xE8, 0x03, 0xE8, 0x03, 0x28, 0x23, 0x28, 0x23, 0, // frame at 1000,1000 of 9000x9000
        2,    2,    0x44, 0x01, 0,    0x3B};                     // a few codes, then the end
    auto residentMiB = [] {
        long pages = 0, resident = 0;
        FILE* f = fopen("/proc/self/statm", "r");
        if (f) {
            if (fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
            fclose(f);
        }
        return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
    };
    const double before = residentMiB();
    auto image = decode(bytes);
    const double grown = residentMiB() - before;
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetWidth(), 10000u);
    EXPECT_EQ(image->GetHeight(), 10000u);
    EXPECT_EQ(pixel(*image, 0, 0), 0u);
    // The frame is 381 MiB; touching it (or a canvas beside it) shows here.
    EXPECT_LT(grown, 64.0);
}

TEST(ImageCodecs, TiffPagesAndResolution)
{
    char path[] = "/tmp/qel-tiff-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    TIFF* t = TIFFOpen(path, "w");
    ASSERT_TRUE(t);
    for (int page = 0; page < 2; ++page) {
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 2);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, 1);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_CENTIMETER);
        TIFFSetField(t, TIFFTAG_XRESOLUTION, 118.11f); // 300 dpi
        TIFFSetField(t, TIFFTAG_YRESOLUTION, 118.11f);
        BYTE row[6] = {BYTE(page ? 0 : 255), 0, BYTE(page ? 255 : 0), 10, 20, 30};
        TIFFWriteScanline(t, row, 0, 0);
        TIFFWriteDirectory(t);
    }
    TIFFClose(t);
    std::unique_ptr<Image> image(Image::FromFile(path));
    unlink(path);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetFrameCount(&FrameDimensionPage), 2u);
    EXPECT_NEAR(image->GetHorizontalResolution(), 300, 0.1);
    EXPECT_EQ(pixel(*image, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(pixel(*image, 1, 0), 0xFF0A141Eu);
    ASSERT_EQ(image->SelectActiveFrame(&FrameDimensionPage, 1), Status::Ok);
    EXPECT_EQ(pixel(*image, 0, 0), 0xFF0000FFu);
}

// Premultiplied (associated) alpha from a file may hold a colour above its
// alpha, which premultiplied pixels cannot: it is cut to the alpha.
TEST(ImageCodecs, TiffColoursAboveTheirAlphaAreCut)
{
    char path[] = "/tmp/qel-tiff-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    TIFF* t = TIFFOpen(path, "w");
    ASSERT_TRUE(t);
    const uint16_t extra[] = {EXTRASAMPLE_ASSOCALPHA};
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 2);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, 1);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 4);
    TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, extra);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    BYTE row[8] = {255, 0, 200, 128, 64, 32, 0, 128};
    TIFFWriteScanline(t, row, 0, 0);
    TIFFClose(t);
    std::unique_ptr<Image> image(Image::FromFile(path));
    unlink(path);
    ASSERT_TRUE(image);
    // Drawn over black, a half-transparent colour gives half its strength.
    Bitmap target(2, 1);
    std::unique_ptr<Graphics> g(Graphics::FromImage(&target));
    g->Clear(0xFF000000);
    ASSERT_EQ(g->DrawImage(image.get(), RectF{0, 0, 2, 1}), Status::Ok);
    g.reset();
    EXPECT_LE(GdiplusTest::ChannelDiff(pixel(target, 0, 0), 0xFF800080u), 1);
    EXPECT_LE(GdiplusTest::ChannelDiff(pixel(target, 1, 0), 0xFF402000u), 1);
}

TEST(ImageCodecs, SvgIsAVectorPictureDrawnAtAnySize)
{
    const std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' width='20' height='10'>"
                            "<rect x='0' y='0' width='10' height='10' fill='#ff0000'/>"
                            "<rect x='10' y='0' width='10' height='10' fill='#0000ff'/>"
                            "<image href='file:///etc/passwd' width='1' height='1'/></svg>";
    std::vector<BYTE> bytes(svg.begin(), svg.end());
    Status s;
    auto image = decode(bytes, &s);
    ASSERT_EQ(s, Status::Ok);
    EXPECT_EQ(image->GetType(), ImageType::Metafile);
    EXPECT_EQ(image->GetWidth(), 20u);
    EXPECT_EQ(image->GetHeight(), 10u);
    Bitmap target(40, 20);
    std::unique_ptr<Graphics> g(Graphics::FromImage(&target));
    ASSERT_EQ(g->DrawImage(image.get(), RectF{0, 0, 40, 20}), Status::Ok);
    g.reset();
    EXPECT_EQ(pixel(target, 5, 10), 0xFFFF0000u);
    EXPECT_EQ(pixel(target, 35, 10), 0xFF0000FFu);
    // Vector pictures cannot be locked or drawn into.
    EXPECT_FALSE(Graphics::FromImage(image.get()));
}

// An SVG picture drawn with a colour map draws each colour its text names
// through the map, however it is written and wherever it is set; the
// picture itself keeps its colours, and what the text refers to (ids,
// character references) still resolves.
TEST(ImageCodecs, SvgDrawnWithAColourMapMapsEveryColourItNames)
{
    struct Case
    {
        const char* body; // inside the svg element; the shape covers the picture
        ARGB colour;      // the colour the text gives it
    };
    const Case cases[] = {
        {"<rect width='10' height='10' fill='red'/>", 0xFFFF0000},
        {"<rect width='10' height='10' fill=' DarkOrange '/>", 0xFFFF8C00},
        {"<rect width='10' height='10' fill='RebeccaPurple'/>", 0xFF663399},
        {"<rect width='10' height='10' fill='#0f0'/>", 0xFF00FF00},
        {"<rect width='10' height='10' fill='#1F497D'/>", 0xFF1F497D},
        {"<rect width='10' height='10' fill='rgb(10, 20, 30)'/>", 0xFF0A141E},
        {"<rect width='10' height='10' fill='RGB(100%,0%,50%)'/>", 0xFFFF0080},
        {"<rect width='10' height='10' style='stroke:none; fill:#123456'/>", 0xFF123456},
        {"<style>#abc { fill: rgb(0 128 255) }</style><rect id='abc' width='10' height='10'/>", 0xFF0080FF},
        {"<style><![CDATA[.k{fill:teal}]]></style><rect class='k' width='10' height='10'/>", 0xFF008080},
        {"<defs><linearGradient id='abc'><stop offset='0' stop-color='#808000'/><stop offset='1' "
         "style='stop-color: olive'/></linearGradient></defs><rect width='10' height='10' "
         "fill='url(#abc) blue'/>",
         0xFF808000},
        {"<g color='indigo'><rect width='10' height='10' fill='currentColor'/></g>", 0xFF4B0082},
        {"<desc>&lt;a&gt; &amp; &#65;</desc><rect width='10' height='10' fill='#abcdef'/>", 0xFFABCDEF},
    };
    const auto invert = [](ARGB c) -> ARGB { return (c & 0xFF000000u) | (~c & 0xFFFFFFu); };
    for (const Case& c : cases) {
        const std::string svg = "<?xml version='1.0'?><!DOCTYPE svg>"
                                "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>" +
                                std::string(c.body) + "</svg>";
        std::vector<BYTE> bytes(svg.begin(), svg.end());
        Status s;
        auto image = decode(bytes, &s);
        ASSERT_EQ(s, Status::Ok) << c.body;
        std::unique_ptr<Image> mapped(image->Clone());
        ASSERT_EQ(mapped->SetPlayColourMap(invert), Status::Ok);
        for (const Image* drawn :
             {static_cast<const Image*>(image.get()), static_cast<const Image*>(mapped.get())})
            for (int twice = 0; twice < 2; ++twice) {
                Bitmap target(10, 10);
                std::unique_ptr<Graphics> g(Graphics::FromImage(&target));
                ASSERT_EQ(g->DrawImage(drawn, RectF{0, 0, 10, 10}), Status::Ok);
                g.reset();
                const ARGB expected = drawn == image.get() ? c.colour : invert(c.colour);
                EXPECT_LE(GdiplusTest::ChannelDiff(pixel(target, 5, 5), expected), 1)
                    << c.body << std::hex << " " << pixel(target, 5, 5) << " for " << expected;
            }
    }
}

// Drawn in grey, an SVG picture is grey however its text writes its colours
// (references, entities of its document type, hsl(), CSS escapes), when
// its rewritten text must be escaped to read again, and when its colours
// are no text at all (an attribute default, a picture inside): the pixels
// are mapped then. Each picture draws in colour without the map.
TEST(ImageCodecs, SvgDrawnInGreyIsGreyHoweverItsColoursAreWritten)
{
    // A red pixel as a PNG file.
    const std::string redPng =
        "data:image/png;base64,"
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1PeAAAADElEQVR4nGP4z8AAAAMBAQDJ/pLvAAAAAElFTkSuQmCC";
    struct Case
    {
        const char* what;
        std::string type; // the document type's internal subset
        std::string body; // inside the svg element; the shape covers the picture
        ARGB colour;      // drawn without the map
    };
    const std::string cover = "<rect width='10' height='10' ";
    const Case cases[] = {
        {"a character reference", "", cover + "fill='&#x72;ed'/>", 0xFFFF0000},
        {"decimal references", "", cover + "fill='&#98;&#x6C;ue'/>", 0xFF0000FF},
        {"an entity", "<!ENTITY c 'red'>", cover + "fill='&c;'/>", 0xFFFF0000},
        {"an entity of entities", "<!ENTITY a '#0'><!ENTITY b '&a;f0'>", cover + "fill='&b;'/>", 0xFF00FF00},
        {"an entity of markup", "<!ENTITY s \"<rect width='10' height='10' fill='red'/>\">", "&s;",
         0xFFFF0000},
        {"hsl()", "", cover + "fill='hsl(120, 100%, 25%)'/>", 0xFF008000},
        {"hsla() in a style", "", cover + "style='fill: HSLA(240deg 100% 50% / 1)'/>", 0xFF0000FF},
        {"an escape in a style", "", cover + "style='fill:\\72 ed'/>", 0xFFFF0000},
        {"an escape in an attribute", "", cover + "fill='\\72 ed'/>", 0xFFFF0000},
        {"an escaped property", "", cover + "style='f\\69ll:blue'/>", 0xFF0000FF},
        {"an escape in a style sheet", "",
         "<style>.k{fill:\\000072ed}</style><rect class='k' width='10' height='10'/>", 0xFFFF0000},
        {"a double quote inside single quotes", "", cover + "fill='#ff0000' font-family='a \"b\" c'/>",
         0xFFFF0000},
        {"quotes in a style", "", cover + "style='font-family:\"A B\";fill:lime'/>", 0xFF00FF00},
        {"an attribute default", "<!ATTLIST rect fill CDATA 'red'>", cover + "/>", 0xFFFF0000},
        {"a picture inside", "", "<image width='10' height='10' href='" + redPng + "'/>", 0xFFFF0000},
    };
    const auto grey = [](ARGB c) -> ARGB {
        const uint32_t y = (((c >> 16) & 0xFF) * 30 + ((c >> 8) & 0xFF) * 59 + (c & 0xFF) * 11 + 50) / 100;
        return (c & 0xFF000000u) | y << 16 | y << 8 | y;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string svg =
            "<?xml version='1.0'?><!DOCTYPE svg" + (c.type.empty() ? std::string() : " [" + c.type + "]") +
            "><svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>" + c.body + "</svg>";
        std::vector<BYTE> bytes(svg.begin(), svg.end());
        Status s;
        auto image = decode(bytes, &s);
        ASSERT_EQ(s, Status::Ok);
        std::unique_ptr<Image> mapped(image->Clone());
        ASSERT_EQ(mapped->SetPlayColourMap(grey), Status::Ok);
        for (const Image* drawn :
             {static_cast<const Image*>(image.get()), static_cast<const Image*>(mapped.get())}) {
            Bitmap target(10, 10);
            std::unique_ptr<Graphics> g(Graphics::FromImage(&target));
            ASSERT_EQ(g->DrawImage(drawn, RectF{0, 0, 10, 10}), Status::Ok);
            g.reset();
            const ARGB expected = drawn == image.get() ? c.colour : grey(c.colour);
            for (const auto& [x, y] : {std::pair{5, 5}, std::pair{0, 0}, std::pair{9, 9}})
                EXPECT_LE(GdiplusTest::ChannelDiff(pixel(target, x, y), expected), 2)
                    << std::hex << pixel(target, x, y) << " for " << expected << " at " << x << "," << y;
        }
    }
}

// A picture of more pixels than decode whole is decoded at the size it is
// drawn at, never larger than its own (a side not drawn at yet holds the
// preview's pixels): a PNG shrunk a band of rows at a time as it is read, a
// BMP read whole and shrunk, each to the same pixels the box filter gives
// the whole picture, with its size in inches kept; a crop decodes only its
// part. A JPEG file stays whole (its pixels wait in the file) unless its
// pixels are wanted now: then it is decoded at a reduced scale, of its part
// alone. A small picture not drawn yet stays whole.
TEST(ImageCodecs, LargePicturesDecodeWithinTheSizeTheyAreDrawnAt)
{
    // 600 x 400 pixels of every colour, some of them partly transparent.
    Bitmap source(600, 400);
    BitmapData filled;
    ASSERT_EQ(source.LockBits(nullptr, ImageLockModeWrite, PixelFormat32bppARGB, &filled), Status::Ok);
    for (int y = 0; y < 400; ++y) {
        auto* row =
            reinterpret_cast<ARGB*>(static_cast<BYTE*>(filled.Scan0) + size_t(y) * size_t(filled.Stride));
        for (int x = 0; x < 600; ++x)
            row[x] = ARGB((x + y) % 7 == 0 ? 0x80 : 0xFF) << 24 | ARGB(x * 255 / 600) << 16 |
                     ARGB(y * 255 / 400) << 8 | ARGB((x ^ y) & 0xFF);
    }
    ASSERT_EQ(source.UnlockBits(&filled), Status::Ok);
    ASSERT_EQ(source.SetResolution(150, 150), Status::Ok);
    std::vector<BYTE> png, bmp, jpeg;
    const CLSID pngEncoder = encoder(u"image/png"), bmpEncoder = encoder(u"image/bmp"),
                jpegEncoder = encoder(u"image/jpeg");
    ASSERT_EQ(source.Save(png, &pngEncoder), Status::Ok);
    ASSERT_EQ(source.Save(bmp, &bmpEncoder), Status::Ok);
    ASSERT_EQ(source.Save(jpeg, &jpegEncoder), Status::Ok);
    // Premultiplied words of a picture.
    const auto words = [](Image& image) {
        Bitmap& b = static_cast<Bitmap&>(image);
        BitmapData data;
        std::vector<uint32_t> out;
        EXPECT_EQ(b.LockBits(nullptr, ImageLockModeRead, PixelFormat32bppPARGB, &data), Status::Ok);
        for (UINT y = 0; y < data.Height; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const BYTE*>(data.Scan0) +
                                                                size_t(y) * size_t(data.Stride));
            out.insert(out.end(), row, row + data.Width);
        }
        b.UnlockBits(&data);
        return out;
    };
    // A part: the quarter cut from each side (the middle 300 x 200 pixels).
    const auto part = [](DecodeBounds b) {
        b.cropLeft = b.cropTop = b.cropRight = b.cropBottom = 0.25f;
        return b;
    };
    const auto now = [](DecodeBounds b) {
        b.pixels = true;
        return b;
    };
    const struct
    {
        const char* what;
        const std::vector<BYTE>* file;
        DecodeBounds bounds;
        UINT width, height; // decoded
        int worst;          // the most a channel may differ from the box filter's
    } cases[] = {
        {"a PNG not drawn yet", &png, {0, 0, 10000, 0}, 122, 81, 1},
        {"a PNG not drawn yet, with a preview", &png, {0, 0, 10000, 2500}, 61, 40, 1},
        {"a PNG drawn", &png, {300, 50, 10000, 2500}, 300, 50, 1},
        {"a PNG drawn larger than it is", &png, {1000, 1000, 10000, 2500}, 600, 400, 1},
        {"a PNG drawn small, with room for it whole", &png, {10, 10, 240000, 2500}, 10, 10, 1},
        {"a PNG not drawn yet, with room for it whole", &png, {0, 0, 240000, 2500}, 600, 400, 1},
        {"a PNG without bounds", &png, {10, 10, 0, 0}, 600, 400, 1},
        {"a PNG's part drawn", &png, part({60, 40, 240000, 0}), 60, 40, 1},
        {"a PNG's part drawn larger than it is", &png, part({900, 900, 240000, 0}), 300, 200, 1},
        {"a BMP not drawn yet", &bmp, {0, 0, 10000, 0}, 122, 81, 1},
        {"a BMP drawn higher", &bmp, {0, 200, 10000, 0}, 122, 200, 1},
        {"a BMP's part drawn", &bmp, part({60, 40, 240000, 0}), 60, 40, 1},
        {"a JPEG", &jpeg, {0, 0, 10000, 0}, 600, 400, 0},
        {"a JPEG's pixels drawn small", &jpeg, now({150, 100, 240000, 0}), 150, 100, 32},
        {"a JPEG's part's pixels drawn small", &jpeg, now(part({75, 50, 240000, 0})), 75, 50, 32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Status s;
        std::unique_ptr<Image> image(Image::FromMemory(c.file->data(), c.file->size(), c.bounds, &s));
        ASSERT_EQ(s, Status::Ok);
        EXPECT_EQ(image->GetWidth(), c.width);
        EXPECT_EQ(image->GetHeight(), c.height);
        EXPECT_EQ(image->GetFileWidth(), 600u);
        EXPECT_EQ(image->GetFileHeight(), 400u);
        // Four inches by two and two thirds (of a part, its own inches),
        // however many pixels hold them.
        const double kept = c.bounds.cropLeft > 0 ? 0.5 : 1.0;
        EXPECT_NEAR(image->GetWidth() / image->GetHorizontalResolution(), 4.0 * kept, 1e-3);
        EXPECT_NEAR(image->GetHeight() / image->GetVerticalResolution(), 400.0 / 150 * kept, 1e-3);
        if (c.file == &jpeg && !c.bounds.pixels) {
            EXPECT_EQ(image->GetDecodedPixelCount(), 0u); // waiting in its file
            continue;
        }
        EXPECT_EQ(image->GetDecodedPixelCount(), uint64_t(c.width) * c.height);
        // The whole picture's part shrunk with the box filter gives the same
        // pixels (JPEG's reduced scales nearly so).
        std::unique_ptr<Image> whole(decode(*c.file));
        const std::vector<uint32_t> all = words(*whole), got = words(*image);
        std::vector<uint32_t> expected(size_t(c.width) * c.height);
        const double x0 = 600 * (1 - kept) / 2, y0 = 400 * (1 - kept) / 2;
        ASSERT_TRUE(ShrinkPixels(reinterpret_cast<const uint8_t*>(all.data()), 600, 400, 600 * 4,
                                 reinterpret_cast<uint8_t*>(expected.data()), int(c.width), int(c.height),
                                 int(c.width) * 4, ShrinkAxis{x0, 600 * kept / c.width, x0, 600 - x0},
                                 ShrinkAxis{y0, 400 * kept / c.height, y0, 400 - y0}));
        ASSERT_EQ(got.size(), expected.size());
        int worst = 0;
        double sum = 0;
        for (size_t i = 0; i < got.size(); ++i) {
            const int diff = GdiplusTest::ChannelDiff(got[i], expected[i]);
            worst = std::max(worst, diff);
            sum += diff;
        }
        EXPECT_LE(worst, c.worst);
        // Off by a pixel, the fine pattern would differ throughout.
        EXPECT_LE(sum / double(got.size()), 4.0);
    }

    // A file that ends early keeps the rows it has; the rest is transparent.
    const std::vector<BYTE> cut(png.begin(), png.begin() + std::ptrdiff_t(png.size() / 2));
    Status s;
    std::unique_ptr<Image> partial(
        Image::FromMemory(cut.data(), cut.size(), DecodeBounds{0, 0, 10000, 0}, &s));
    ASSERT_EQ(s, Status::Ok);
    ASSERT_EQ(partial->GetHeight(), 81u);
    EXPECT_GT(pixel(*partial, 60, 2) >> 24, 0xC0u);
    EXPECT_EQ(pixel(*partial, 60, 78) >> 24, 0u);
}

TEST(Bitmap, LockBitsHandsOutStraightAlpha)
{
    Bitmap b(3, 2);
    ASSERT_EQ(b.SetPixel(1, 1, 0x80FF4020), Status::Ok);
    BitmapData data;
    const Rect area{1, 1, 2, 1};
    ASSERT_EQ(b.LockBits(&area, ImageLockModeRead | ImageLockModeWrite, PixelFormat32bppARGB, &data),
              Status::Ok);
    EXPECT_EQ(data.Width, 2u);
    EXPECT_EQ(b.LockBits(nullptr, ImageLockModeRead, PixelFormat32bppARGB, &data), Status::WrongState);
    auto* px = static_cast<uint32_t*>(data.Scan0);
    EXPECT_LE(GdiplusTest::ChannelDiff(px[0], 0x80FF4020),
              1);       // premultiplied storage rounds by at most one step
    px[1] = 0x400000FF; // a quarter-opaque blue
    ASSERT_EQ(b.UnlockBits(&data), Status::Ok);
    ARGB c;
    b.GetPixel(2, 1, &c);
    EXPECT_LE(GdiplusTest::ChannelDiff(c, 0x400000FF), 2);

    // The premultiplied view gives the stored values.
    ASSERT_EQ(b.LockBits(nullptr, ImageLockModeRead, PixelFormat32bppPARGB, &data), Status::Ok);
    EXPECT_EQ(static_cast<uint32_t*>(data.Scan0)[3 + 2], 0x40000040u);
    b.UnlockBits(&data);
    const Rect outside{2, 1, 2, 1};
    EXPECT_EQ(b.LockBits(&outside, ImageLockModeRead, PixelFormat32bppARGB, &data), Status::InvalidArgument);
}

TEST(Bitmap, SharedPixelsAreTheStoredOnesAndOutliveTheBitmap)
{
    auto b = std::make_unique<Bitmap>(3, 2);
    ASSERT_EQ(b->SetPixel(1, 1, 0x80FF4020), Status::Ok);
    BitmapData data;
    // Not while the pixels are locked or drawn into: they may still change.
    ASSERT_EQ(b->LockBits(nullptr, ImageLockModeRead, PixelFormat32bppPARGB, &data), Status::Ok);
    EXPECT_EQ(ShareBitmapPixels(*b), nullptr);
    const uint32_t stored = static_cast<const uint32_t*>(data.Scan0)[3 + 1];
    b->UnlockBits(&data);
    {
        std::unique_ptr<Graphics> g(Graphics::FromImage(b.get()));
        ASSERT_TRUE(g);
        EXPECT_EQ(ShareBitmapPixels(*b), nullptr);
    }
    cairo_surface_t* shared = ShareBitmapPixels(*b);
    ASSERT_NE(shared, nullptr);
    b.reset();
    // The premultiplied words, at the bitmap's size, after the bitmap is gone.
    ASSERT_EQ(cairo_image_surface_get_format(shared), CAIRO_FORMAT_ARGB32);
    ASSERT_EQ(cairo_image_surface_get_width(shared), 3);
    ASSERT_EQ(cairo_image_surface_get_height(shared), 2);
    const unsigned char* rows = cairo_image_surface_get_data(shared);
    uint32_t word = 0;
    std::memcpy(&word, rows + cairo_image_surface_get_stride(shared) + 4, 4);
    EXPECT_EQ(word, stored);
    cairo_surface_destroy(shared);
}

TEST(Bitmap, SizesOutsideTheLimitsAreRefused)
{
    Status s;
    EXPECT_FALSE(Bitmap::Create(0, 10, &s));
    EXPECT_EQ(s, Status::InvalidArgument);
    EXPECT_FALSE(Bitmap::Create(40000, 10, &s));
    EXPECT_FALSE(Bitmap::Create(30000, 30000, &s)); // over the pixel budget
    std::unique_ptr<Bitmap> ok(Bitmap::Create(1, 1, &s));
    EXPECT_EQ(s, Status::Ok);
}

TEST(ImageFiles, OnlyRegularFilesAreRead)
{
    Status s;
    EXPECT_FALSE(Image::FromFile("/tmp", &s));
    EXPECT_EQ(s, Status::AccessDenied);
    EXPECT_FALSE(Image::FromFile("/dev/zero", &s));
    EXPECT_EQ(s, Status::AccessDenied);
    char fifo[] = "/tmp/qel-fifo-XXXXXX";
    ASSERT_NE(mkdtemp(fifo), nullptr);
    const std::string path = std::string(fifo) + "/pipe";
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    EXPECT_FALSE(Image::FromFile(path.c_str(), &s)); // must not hang waiting for a writer
    EXPECT_EQ(s, Status::AccessDenied);
    unlink(path.c_str());
    rmdir(fifo);
    EXPECT_FALSE(Image::FromFile("/nonexistent/picture.png", &s));
    EXPECT_EQ(s, Status::FileNotFound);
}

namespace {
// Releases cairo's and the font system's caches after the last test, so the
// leak checker sees only what the code under test left behind.
class LayerEnvironment : public ::testing::Environment
{
public:
    void TearDown() override { ReleaseCaches(); }
};
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new LayerEnvironment);
} // namespace

namespace {

// The colour of a pixel of the opaque test pictures: gradients with grain
// in blue, so that they do not compress to nothing.
ARGB opaqueColour(int x, int y, int w, int h)
{
    return 0xFF000000u | ARGB(x * 255 / w) << 16 | ARGB(y * 255 / h) << 8 |
           ((uint32_t(x * 7919 + y * 104729) * 2654435761u) >> 26);
}

// A w x h opaque picture: a PNG file of RGB pixels without alpha, made here,
// or a file of one of our encoders.
std::vector<BYTE> opaqueFile(const char16_t* mime, int w, int h)
{
    if (std::u16string(mime) == u"image/png") {
        std::vector<BYTE> raw;
        for (int y = 0; y < h; ++y) {
            raw.push_back(0); // no filter
            for (int x = 0; x < w; ++x) {
                const ARGB c = opaqueColour(x, y, w, h);
                raw.insert(raw.end(), {BYTE(c >> 16), BYTE(c >> 8), BYTE(c)});
            }
        }
        uLongf packedSize = compressBound(uLong(raw.size()));
        std::vector<BYTE> packed(packedSize);
        EXPECT_EQ(compress(packed.data(), &packedSize, raw.data(), uLong(raw.size())), Z_OK);
        packed.resize(packedSize);
        std::vector<BYTE> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        auto chunk = [&png](const char* type, const std::vector<BYTE>& data) {
            const uint32_t n = uint32_t(data.size());
            png.insert(png.end(), {BYTE(n >> 24), BYTE(n >> 16), BYTE(n >> 8), BYTE(n)});
            std::vector<BYTE> body(type, type + 4);
            body.insert(body.end(), data.begin(), data.end());
            png.insert(png.end(), body.begin(), body.end());
            const uLong crc = crc32(0, body.data(), uInt(body.size()));
            png.insert(png.end(), {BYTE(crc >> 24), BYTE(crc >> 16), BYTE(crc >> 8), BYTE(crc)});
        };
        chunk("IHDR", {BYTE(w >> 24), BYTE(w >> 16), BYTE(w >> 8), BYTE(w), BYTE(h >> 24), BYTE(h >> 16),
                       BYTE(h >> 8), BYTE(h), 8, 2, 0, 0, 0});
        chunk("IDAT", packed);
        chunk("IEND", {});
        return png;
    }
    Bitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.SetPixel(x, y, opaqueColour(x, y, w, h));
    std::vector<BYTE> bytes;
    EncoderParameters best;
    best.Quality = 95;
    const CLSID id = encoder(mime);
    EXPECT_EQ(b.Save(bytes, &id, &best), Status::Ok);
    return bytes;
}

} // namespace

TEST(ImageCodecs, OpaquePicturesDrawAndWriteAsPicturesWithAlpha)
{
    // Opaque pictures decode without alpha; drawn, read and written they
    // behave as the same pixels held with alpha.
    for (const char16_t* mime : {u"image/jpeg", u"image/png"}) {
        SCOPED_TRACE(std::string(mime, mime + std::char_traits<char16_t>::length(mime)));
        auto picture = decode(opaqueFile(mime, 24, 16));
        ASSERT_TRUE(picture);
        // The same pixels held with alpha, as a BMP file keeps them.
        std::vector<BYTE> copyBytes;
        const CLSID bmpId = encoder(u"image/bmp");
        ASSERT_EQ(picture->Save(copyBytes, &bmpId), Status::Ok);
        auto copy = decode(copyBytes);
        ASSERT_TRUE(copy);
        for (int y = 0; y < 16; y += 5)
            for (int x = 0; x < 24; x += 5)
                ASSERT_EQ(pixel(*picture, x, y) >> 24, 0xFFu) << x << "," << y;

        // Drawn stretched and half transparent over a background.
        GdiplusTest::Canvas a(40, 30, 0xFF204080), b(40, 30, 0xFF204080);
        ImageAttributes half;
        ColorMatrix m{};
        for (int i = 0; i < 5; ++i)
            m.m[i][i] = 1;
        m.m[3][3] = 0.5f;
        half.SetColorMatrix(&m);
        ASSERT_EQ(a.g->DrawImage(picture.get(), Rect{3, 2, 31, 23}, 0, 0, 24, 16, Unit::Pixel, &half),
                  Status::Ok);
        ASSERT_EQ(b.g->DrawImage(copy.get(), Rect{3, 2, 31, 23}, 0, 0, 24, 16, Unit::Pixel, &half),
                  Status::Ok);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                ASSERT_EQ(a.at(x, y), b.at(x, y)) << x << "," << y;

        // Writing a half-transparent pixel, through every road, keeps it.
        auto& bitmap = static_cast<Bitmap&>(*picture);
        ASSERT_EQ(bitmap.SetPixel(1, 1, 0x80FF0000), Status::Ok);
        EXPECT_LE(GdiplusTest::ChannelDiff(pixel(bitmap, 1, 1), 0x80FF0000), 1);
        EXPECT_EQ(pixel(bitmap, 2, 1) >> 24, 0xFFu);
        auto again = decode(opaqueFile(mime, 24, 16));
        {
            std::unique_ptr<Graphics> g(Graphics::FromImage(again.get()));
            ASSERT_TRUE(g);
            g->Clear(0x00000000);
        }
        EXPECT_EQ(pixel(*again, 5, 5), 0u);
        auto locked = decode(opaqueFile(mime, 24, 16));
        BitmapData data;
        const Rect one{4, 4, 1, 1};
        ASSERT_EQ(
            static_cast<Bitmap&>(*locked).LockBits(&one, ImageLockModeWrite, PixelFormat32bppARGB, &data),
            Status::Ok);
        *static_cast<uint32_t*>(data.Scan0) = 0x40FFFFFF;
        ASSERT_EQ(static_cast<Bitmap&>(*locked).UnlockBits(&data), Status::Ok);
        EXPECT_EQ(pixel(*locked, 4, 4) >> 24, 0x40u);
    }
}

TEST(ImageCodecs, OpaquePicturesCutShortKeepTheMissingRowsTransparent)
{
    // A PNG file cut short: the rows read are opaque, the others stay
    // transparent (an opaque picture's frame gets its alpha back).
    std::vector<BYTE> bytes = opaqueFile(u"image/png", 400, 300);
    ASSERT_GT(bytes.size(), 16384u);
    bytes.resize(bytes.size() / 2);
    Status s;
    auto picture = decode(bytes, &s);
    ASSERT_EQ(s, Status::Ok);
    ASSERT_TRUE(picture);
    EXPECT_EQ(pixel(*picture, 10, 0) >> 24, 0xFFu);
    EXPECT_EQ(pixel(*picture, 10, 299), 0u);
    // Drawn over white, the missing rows show the white.
    GdiplusTest::Canvas canvas(400, 300, 0xFFFFFFFF);
    ASSERT_EQ(canvas.g->DrawImage(picture.get(), Rect{0, 0, 400, 300}), Status::Ok);
    EXPECT_EQ(canvas.at(10, 299), 0xFFFFFFFFu);
    EXPECT_NE(canvas.at(10, 0), 0xFFFFFFFFu);
}

// ---- JPEG pixels decoded when first needed ----

namespace {

// A 40x30 colour gradient as a JPEG written by libjpeg: baseline, or
// progressive (several scans).
std::vector<BYTE> gradientJpeg(bool progressive)
{
    const int w = 40, h = 30;
    jpeg_compress_struct c{};
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* buffer = nullptr;
    unsigned long length = 0;
    jpeg_mem_dest(&c, &buffer, &length);
    c.image_width = w;
    c.image_height = h;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 90, TRUE);
    if (progressive) jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    std::vector<BYTE> row(size_t(w) * 3);
    while (c.next_scanline < c.image_height) {
        for (int x = 0; x < w; ++x) {
            row[size_t(x) * 3] = BYTE(x * 6);
            row[size_t(x) * 3 + 1] = BYTE(c.next_scanline * 8);
            row[size_t(x) * 3 + 2] = BYTE(255 - x * 3);
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::vector<BYTE> out(buffer, buffer + length);
    std::free(buffer);
    return out;
}

// The pixels libjpeg decodes from the file, as opaque ARGB.
std::vector<ARGB> libjpegPixels(const std::vector<BYTE>& bytes)
{
    jpeg_decompress_struct d{};
    jpeg_error_mgr err;
    d.err = jpeg_std_error(&err);
    err.output_message = [](j_common_ptr) {}; // a file cut short warns
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&d, TRUE);
    d.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&d);
    std::vector<ARGB> out(size_t(d.output_width) * d.output_height);
    while (d.output_scanline < d.output_height) {
        JSAMPROW r = reinterpret_cast<JSAMPROW>(out.data() + size_t(d.output_scanline) * d.output_width);
        jpeg_read_scanlines(&d, &r, 1);
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    for (ARGB& p : out)
        p |= 0xFF000000u;
    return out;
}

cairo_status_t appendTo(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<std::vector<BYTE>*>(closure)->insert(static_cast<std::vector<BYTE>*>(closure)->end(), data,
                                                     data + length);
    return CAIRO_STATUS_SUCCESS;
}

bool contains(const std::vector<BYTE>& haystack, const std::vector<BYTE>& needle)
{
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

// A 200 x 200 PDF page written into memory; Finish ends the page and
// checks that cairo wrote it without an error.
struct PdfPage
{
    std::vector<BYTE> bytes;
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(appendTo, &bytes, 200, 200);
    cairo_t* cr = cairo_create(surface);
    void Finish()
    {
        if (!cr) return;
        cairo_destroy(cr);
        cr = nullptr;
        cairo_surface_finish(surface);
        EXPECT_EQ(cairo_surface_status(surface), CAIRO_STATUS_SUCCESS);
    }
    ~PdfPage()
    {
        if (cr) cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
};

} // namespace

TEST(JpegPixelsOnDemand, PixelsAreThoseOfTheWholeFileWhenFirstNeeded)
{
    const std::vector<BYTE> baseline = gradientJpeg(false);
    // Cut inside the scan, after the tables: read whole when read (libjpeg
    // ends it as it ends any file cut short).
    ASSERT_GT(baseline.size(), 800u);
    std::vector<BYTE> truncated(baseline.begin(), baseline.end() - 100);
    struct Case
    {
        const char* name;
        std::vector<BYTE> bytes;
        bool waits; // decoded when first needed rather than when read
    };
    const Case cases[] = {{"baseline", baseline, true},
                          {"progressive", gradientJpeg(true), false},
                          {"cut short", truncated, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint64_t before = DecodedJpegPixelCount();
        auto image = decode(c.bytes);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->GetWidth(), 40u);
        EXPECT_EQ(image->GetHeight(), 30u);
        EXPECT_EQ(image->GetPixelFormat(), PixelFormat24bppRGB);
        EXPECT_EQ(DecodedJpegPixelCount(), before) << "nothing decoded after the read";
        pixel(*image, 0, 0);
        EXPECT_EQ(DecodedJpegPixelCount() - before, c.waits ? 40u * 30u : 0u);
        const std::vector<ARGB> want = libjpegPixels(c.bytes);
        std::unique_ptr<Image> copy(image->Clone());
        ASSERT_TRUE(copy);
        int wrong = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                wrong += pixel(*image, x, y) != want[size_t(y) * 40 + x];
                wrong += pixel(*copy, x, y) != want[size_t(y) * 40 + x];
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(DecodedJpegPixelCount() - before, c.waits ? 40u * 30u : 0u) << "decoded once";
    }
    // A picture drawn onto a bitmap is drawn from its pixels.
    auto image = decode(baseline);
    ASSERT_TRUE(image);
    Bitmap target(40, 30);
    {
        std::unique_ptr<Graphics> g(Graphics::FromImage(&target));
        ASSERT_EQ(g->DrawImage(image.get(), RectF{0, 0, 40, 30}), Status::Ok);
    }
    const std::vector<ARGB> want = libjpegPixels(baseline);
    EXPECT_EQ(pixel(target, 17, 11), want[11 * 40 + 17]);
}

TEST(JpegPixelsOnDemand, DamagedHeadersAreTurnedDownWhenRead)
{
    std::vector<BYTE> bytes = gradientJpeg(false);
    // The scan names a component the frame does not have.
    const std::vector<BYTE> sos{0xFF, 0xDA};
    auto at = std::search(bytes.begin(), bytes.end(), sos.begin(), sos.end());
    ASSERT_NE(at, bytes.end());
    at[5] = 0x7E; // the first component id of the scan
    Status s = Status::Ok;
    EXPECT_FALSE(decode(bytes, &s));
    EXPECT_NE(s, Status::Ok);
}

TEST(JpegPixelsOnDemand, APdfEmbedsTheFileWithoutDecodingIt)
{
    const std::vector<BYTE> bytes = gradientJpeg(false);
    auto image = decode(bytes);
    ASSERT_TRUE(image);
    const uint64_t before = DecodedJpegPixelCount();
    PdfPage page;
    {
        std::unique_ptr<Graphics> g(Graphics::FromCairo(page.cr));
        ASSERT_TRUE(g);
        EXPECT_EQ(g->DrawImage(image.get(), RectF{10, 10, 80, 60}), Status::Ok);
        EXPECT_EQ(g->DrawImage(image.get(), RectF{10, 100, 40, 30}), Status::Ok);
        // Edges between device pixels, and past the page's edge.
        EXPECT_EQ(g->DrawImage(image.get(), RectF{100.3f, 10.7f, 61.9f, 47.3f}), Status::Ok);
        EXPECT_EQ(g->DrawImage(image.get(), RectF{170.45f, 150.2f, 45.5f, 61.7f}), Status::Ok);
    }
    page.Finish();
    const std::vector<BYTE>& pdf = page.bytes;
    EXPECT_EQ(DecodedJpegPixelCount(), before);
    EXPECT_TRUE(contains(pdf, bytes)) << "the file is embedded as it is";
    EXPECT_LT(pdf.size(), bytes.size() + 4000) << "and only once, without pixels beside it";
    const std::string text(pdf.begin(), pdf.end());
    EXPECT_EQ(text.find("/Subtype /Image"), text.rfind("/Subtype /Image"))
        << "one image: no padded copy made from pixels the picture does not have yet";
    // The picture still draws its pixels after the PDF has gone.
    EXPECT_EQ(pixel(*image, 3, 4), libjpegPixels(bytes)[4 * 40 + 3]);
}

// An SVG picture whose colours its text cannot give (a picture inside it)
// drawn in grey on a PDF page: its pixels at the page's fallback resolution,
// in grey, one image however often it is drawn.
TEST(PicturesOnPdfPages, AnSvgDrawnInGreyThroughItsPixelsIsOneGreyImage)
{
    const std::string svg =
        "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'><image width='10' "
        "height='10' href='data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1Pe"
        "AAAADElEQVR4nGP4z8AAAAMBAQDJ/pLvAAAAAElFTkSuQmCC'/></svg>";
    const std::vector<BYTE> bytes(svg.begin(), svg.end());
    auto image = decode(bytes);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->SetPlayColourMap([](ARGB c) -> ARGB {
        const uint32_t y = (((c >> 16) & 0xFF) * 30 + ((c >> 8) & 0xFF) * 59 + (c & 0xFF) * 11 + 50) / 100;
        return (c & 0xFF000000u) | y << 16 | y << 8 | y;
    }),
              Status::Ok);
    PdfPage page;
    {
        std::unique_ptr<Graphics> g(Graphics::FromCairo(page.cr));
        ASSERT_TRUE(g);
        EXPECT_EQ(g->DrawImage(image.get(), RectF{10, 10, 72, 72}), Status::Ok);
        EXPECT_EQ(g->DrawImage(image.get(), RectF{10, 10, 72, 72}), Status::Ok);
    }
    page.Finish();
    const std::string text(page.bytes.begin(), page.bytes.end());
    const size_t first = text.find("/Subtype /Image");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(first, text.rfind("/Subtype /Image"));
    // An inch at the fallback resolution of 300 dots, in grey.
    EXPECT_NE(text.find("/Width 300", first), std::string::npos);
    EXPECT_NE(text.find("/DeviceGray", first), std::string::npos);
}

// A PDF writes the pictures of one name once. A picture read from a file is
// named by the file, and its recoloured copy by the picture and the colours'
// matrix, without reading their pixels; only a picture made in code is named
// by a digest of its pixels, once however often it is drawn.
TEST(PicturesOnPdfPages, APictureIsNamedByWhatItCameFrom)
{
    Bitmap drawn(30, 20);
    {
        std::unique_ptr<Graphics> g(Graphics::FromImage(&drawn));
        g->Clear(0xFF3080C0);
        SolidBrush brush(0xFFE02020);
        g->FillRectangle(&brush, RectF{0, 0, 15, 20});
    }
    CLSID png{};
    std::vector<BYTE> file;
    ASSERT_TRUE(FindEncoderByMimeType(u"image/png", &png));
    ASSERT_EQ(drawn.Save(file, &png), Status::Ok);
    ColorMatrix grey{};
    for (int c = 0; c < 3; ++c)
        grey.m[0][c] = grey.m[1][c] = grey.m[2][c] = 1.0f / 3;
    grey.m[3][3] = grey.m[4][4] = 1;
    ImageAttributes greyed;
    ASSERT_EQ(greyed.SetColorMatrix(&grey), Status::Ok);
    // "/Subtype /Image" once per image object of the PDF.
    auto images = [](const std::vector<BYTE>& pdf) {
        const std::string text(pdf.begin(), pdf.end());
        int n = 0;
        for (size_t at = text.find("/Subtype /Image"); at != std::string::npos;
             at = text.find("/Subtype /Image", at + 1))
            ++n;
        return n;
    };
    struct Case
    {
        const char* name;
        bool fromFile;
        bool recoloured;
        uint64_t digested; // pixels read to name it
    } cases[] = {{"read from a file", true, false, 0},
                 {"read from a file, recoloured", true, true, 0},
                 {"made in code", false, false, 30 * 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Image> read = c.fromFile ? decode(file) : nullptr;
        Image* image = c.fromFile ? read.get() : &drawn;
        ASSERT_TRUE(image);
        const uint64_t before = PixelsNamedByDigestCount();
        PdfPage pages;
        for (int page = 0; page < 3; ++page) {
            {
                std::unique_ptr<Graphics> g(Graphics::FromCairo(pages.cr));
                ASSERT_TRUE(g);
                EXPECT_EQ(g->DrawImage(image, RectF{10, 10, 60, 40}, RectF{0, 0, 30, 20}, Unit::Pixel,
                                       c.recoloured ? &greyed : nullptr),
                          Status::Ok);
            }
            cairo_show_page(pages.cr);
        }
        pages.Finish();
        EXPECT_EQ(images(pages.bytes), 1);
        EXPECT_EQ(PixelsNamedByDigestCount() - before, c.digested);
    }
}

TEST(JpegPixelsOnDemand, APdfPageThatMayBeDrawnAsPixelsGetsThem)
{
    // Drawings a PDF cannot express are drawn as pixels, with the pictures
    // under them: a picture drawn before or after such a drawing is decoded.
    // A recoloured picture is drawn from its pixels too.
    enum class Then
    {
        CopyTranslucent,
        ClearTranslucent,
        Recolour
    };
    for (const Then then : {Then::CopyTranslucent, Then::ClearTranslucent, Then::Recolour}) {
        SCOPED_TRACE(int(then));
        auto image = decode(gradientJpeg(false));
        ASSERT_TRUE(image);
        const uint64_t before = DecodedJpegPixelCount();
        PdfPage page;
        {
            std::unique_ptr<Graphics> g(Graphics::FromCairo(page.cr));
            ASSERT_TRUE(g);
            if (then == Then::Recolour) {
                ImageAttributes grey;
                ColorMatrix m{};
                for (int i = 0; i < 3; ++i)
                    for (int j = 0; j < 3; ++j)
                        m.m[i][j] = 1.0f / 3;
                m.m[3][3] = m.m[4][4] = 1;
                grey.SetColorMatrix(&m);
                EXPECT_EQ(g->DrawImage(image.get(), Rect{10, 10, 40, 30}, 0, 0, 40, 30, Unit::Pixel, &grey),
                          Status::Ok);
            } else {
                EXPECT_EQ(g->DrawImage(image.get(), RectF{10, 10, 80, 60}), Status::Ok);
                EXPECT_EQ(DecodedJpegPixelCount(), before);
                if (then == Then::CopyTranslucent) {
                    g->SetCompositingMode(CompositingMode::SourceCopy);
                    SolidBrush half(0x80FF0000);
                    EXPECT_EQ(g->FillRectangle(&half, RectF{20, 20, 30, 30}), Status::Ok);
                } else {
                    EXPECT_EQ(g->Clear(0x40FFFFFF), Status::Ok);
                }
            }
        }
        EXPECT_EQ(DecodedJpegPixelCount() - before, 40u * 30u);
        page.Finish();
    }
}
