// Writes the seed corpora of the fuzz targets: small valid inputs of every
// kind each target reads. Run by scripts/fuzz-seeds.sh; the output is
// committed under fuzz/corpus/.
#include "../tests/platform/gdiplus/metafile_builder.h"
#include "tests/support/fixturedecks.h"

#include "app/window/viewerbars.h"
#include "app/window/viewerbuttons.h"
#include "app/window/viewermenus.h"
#include "foundation/stream/qelbufio.h"
#include "foundation/stream/qelbufstream.h"
#include "frame/bars/toolbar.h"
#include "frame/controls/commandinfo.h"
#include "frame/core/framebarsite.h"
#include "frame/manager/bars/barmanager.h"
#include "frame/menus/contextmenus.h"
#include "frame/menus/ctrlitemfactory.h"
#include "frame/panes/workspace/workspacetree.h"
#include "platform/gdiplus/internal.h"

#include <cairo.h>
#include <gif_lib.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>
#include <zip.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace Qel::Gdiplus;
using Bytes = std::vector<BYTE>;

namespace {

// Set once by main before the writers run; Put builds output paths below it, so a call made
// earlier would write relative to the current folder.
fs::path g_root;

// Writes one seed as corpus/TARGET/NAME under g_root, making missing folders and replacing a file
// of the same name. The length is passed explicitly, because seeds hold zero bytes that a C string
// would stop at.
void Put(const std::string& target, const std::string& name, const std::string& bytes)
{
    fs::path dir = g_root / "corpus" / target;
    fs::create_directories(dir);
    std::ofstream(dir / name, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// Overload for the encoders' byte vectors; it copies them into a string so that both kinds of seed
// take the same path to disk.
void Put(const std::string& target, const std::string& name, const Bytes& bytes)
{
    Put(target, name, std::string(bytes.begin(), bytes.end()));
}

// Stream buffer iterators take the bytes as they are, where formatted extraction would skip
// whitespace. A file that cannot be opened gives an empty string.
std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A zip of stored (uncompressed) entries, so that mutations reach the XML.
std::string StoredZip(const std::vector<OOXMLTest::Entry>& entries)
{
    // libzip writes to a file here, so the archive is built in a temporary folder and its bytes
    // are read back before dir goes out of scope.
    OOXMLTest::TempDir dir;
    const std::string path = dir.File("seed.zip");
    int error = 0;
    zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!za) return {};
    for (const auto& e : entries) {
        // The last argument 0 leaves the buffer with the caller: libzip reads e.data only at
        // zip_close, so entries must stay unchanged until then.
        zip_source_t* src = zip_source_buffer(za, e.data.data(), e.data.size(), 0);
        // A source that could not be made becomes index -1, so the next test handles that failure
        // together with a refused entry. Entries keep the order of the vector.
        zip_int64_t index = src ? zip_file_add(za, e.name.c_str(), src, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0 || zip_set_file_compression(za, zip_uint64_t(index), ZIP_CM_STORE, 0) < 0) {
            // One failed entry abandons the whole archive without writing it, and the caller gets
            // an empty string instead of a partial package.
            zip_discard(za);
            return {};
        }
    }
    // The archive is written by zip_close, not by the calls above, so the file can be read only
    // after this succeeds.
    if (zip_close(za) != 0) return {};
    return ReadAll(path);
}

// A compound file with the named streams (an encrypted package's outer file).
std::string Compound(const std::vector<const char*>& streams)
{
    OOXMLTest::TempDir dir;
    const std::string path = dir.File("seed.cfb");
    gsf_init();
    GError* error = nullptr;
    GsfOutput* out = gsf_output_stdio_new(path.c_str(), &error);
    if (!out) return {};
    GsfOutfile* storage = gsf_outfile_msole_new(out);
    // The storage holds its own reference to the output, so the local one can be dropped here
    // while writing goes on.
    g_object_unref(out);
    for (const char* name : streams) {
        // FALSE asks for a stream; TRUE would make a folder inside the storage.
        GsfOutput* child = gsf_outfile_new_child(storage, name, FALSE);
        // Every stream gets the same eight bytes, with the count given because the literal
        // contains zeros. The seeds made here therefore differ in their stream names, not in
        // stream content.
        gsf_output_write(child, 8, reinterpret_cast<const guint8*>("\x04\x00\x04\x00\x40\x00\x00\x00"));
        gsf_output_close(child);
        g_object_unref(child);
    }
    // Children are closed before their storage. Closing the storage completes the compound file's
    // tables, so ReadAll has to come after it.
    gsf_output_close(GSF_OUTPUT(storage));
    g_object_unref(storage);
    return ReadAll(path);
}

void Packages()
{
    using OOXMLTest::Entry;
    // These entries serve three times: zipped as they are, copied and altered for the
    // compatibility seed, and split into single parts for xml_part.
    std::vector<Entry> minimal = OOXMLTest::MinimalPresentation(1, 1);
    Put("package", "minimal.pptx", StoredZip(minimal));
    // Markup compatibility at the top of a part and an extension kept as text.
    std::vector<Entry> compat = minimal;
    // Only the slide's bytes are swapped; the other entries stay as in the minimal package, so the
    // altered slide is still reached through the normal relationships.
    for (Entry& e : compat)
        if (e.name == "ppt/slides/slide1.xml")
            e.data =
                "<mc:AlternateContent xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/"
                "2006\" xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"><mc:Choice "
                "Requires=\"p\"><p:sld><p:cSld/><p:extLst><p:ext uri=\"x\"><q:a xmlns:q=\"urn:q\"/>"
                "</p:ext></p:extLst></p:sld></mc:Choice></mc:AlternateContent>";
    Put("package", "compat.pptx", StoredZip(compat));

    for (const Entry& e : minimal) {
        // The search matches anywhere in the name, so "_rels/.rels" and "x.xml.rels" pass as well
        // as plain XML parts; other entries are left out.
        if (e.name.find(".xml") == std::string::npos && e.name.find(".rels") == std::string::npos) continue;
        // Part names become flat file names, as a slash would name a folder:
        // "ppt/slides/slide1.xml" turns into "ppt_slides_slide1.xml", and "[Content_Types].xml"
        // into "_Content_Types_.xml".
        std::string name = e.name;
        for (char& c : name)
            if (c == '/' || c == '[' || c == ']') c = '_';
        Put("xml_part", name, e.data);
    }
    // Shared declarations for the hand-written roots. The text ends right after a quote, so what
    // is appended must start with a space or with ">".
    const char* ns = "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
                     "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\" "
                     "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"";
    // p14 is both ignorable and required by the Choice. A reader that knows it keeps p14:x and the
    // slow transition; one that does not drops p14:x and takes the Fallback with the fade.
    Put("xml_part", "alternate-content.xml",
        std::string("<p:sld ") + ns +
            " xmlns:p14=\"http://schemas.microsoft.com/office/powerpoint/2010/main\" mc:Ignorable=\"p14\">"
            "<p:cSld name=\"n\"><p:spTree/></p:cSld><p14:x/><mc:AlternateContent><mc:Choice Requires=\"p14\">"
            "<p:transition spd=\"slow\"/></mc:Choice><mc:Fallback><p:transition spd=\"fast\"><p:fade/>"
            "</p:transition></mc:Fallback></mc:AlternateContent></p:sld>");
    // Puts an unknown namespace in two places, inside an extension and directly under the slide,
    // with prefixed and plain attributes, text and a nested element to preserve.
    Put("xml_part", "extension.xml",
        std::string("<p:sld ") + ns +
            "><p:cSld/><p:extLst><p:ext uri=\"{1}\"><u:data xmlns:u=\"urn:u\" u:k=\"1\"><a:t>x</a:t></u:data>"
            "</p:ext></p:extLst><u:kept xmlns:u=\"urn:u\" v=\"2\">text<u:in/></u:kept></p:sld>");
    // Mixes the spellings a value may have: 50% beside 50000 (thousandths of a percent, so also
    // 50%), and lengths as 2.5cm, 72pt and plain EMU, where 914400 is one inch. The rotation
    // 5400000 is 90 degrees in 60000ths, and cy is negative.
    Put("xml_part", "values.xml",
        std::string("<a:theme ") + ns +
            " name=\"t\"><a:themeElements><a:clrScheme name=\"c\"><a:dk1><a:srgbClr val=\"FF0000\">"
            "<a:lumMod val=\"50%\"/><a:alpha "
            "val=\"50000\"/></a:srgbClr></a:dk1></a:clrScheme></a:themeElements>"
            "<a:objectDefaults><a:spDef><a:spPr><a:xfrm rot=\"5400000\" flipH=\"1\"><a:off x=\"2.5cm\" "
            "y=\"72pt\"/><a:ext cx=\"914400\" cy=\"-1\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst><a:gd "
            "name=\"adj\" fmla=\"val 50000\"/></a:avLst></a:prstGeom></a:spPr></a:spDef></a:objectDefaults>"
            "</a:theme>");
    // Time values appear as a number, as a percentage and as the word "indefinite", the last one
    // both as a duration and as a key time.
    Put("xml_part", "timing.xml",
        std::string("<p:sld ") + ns +
            "><p:timing><p:tnLst><p:par><p:cTn id=\"1\" dur=\"indefinite\" restart=\"never\" "
            "nodeType=\"tmRoot\">"
            "<p:stCondLst><p:cond delay=\"500\"/></p:stCondLst></p:cTn></p:par></p:tnLst></p:timing>"
            "<p:anim><p:tavLst><p:tav tm=\"50%\"/><p:tav tm=\"indefinite\"/></p:tavLst></p:anim></p:sld>");

    // The probe: the first byte chooses the extension (0 .pptx, 1 native, 2 .potx, 4 .thmx, 5 .odp).
    auto probe = [](const std::string& name, char ext, const std::string& file) {
        // The extension byte goes in front of the file's own bytes; std::string(1, ext) keeps it
        // even when it is zero.
        Put("docprobe", name, std::string(1, ext) + file);
    };
    // This seed and the next hold the same package bytes and differ only in the extension byte.
    probe("presentation", 0, StoredZip(minimal));
    probe("native", 1, StoredZip(minimal));
    // The mimetype entry comes first and StoredZip leaves it uncompressed, which is how
    // OpenDocument packages let their type be recognised from the leading bytes.
    std::vector<Entry> odp = {{"mimetype", "application/vnd.oasis.opendocument.presentation"},
                              {"content.xml", "<x/>"}};
    probe("odp", 5, StoredZip(odp));
    // Two compound files follow: one with the stream names of an encrypted package, one with the
    // main stream name of a binary presentation.
    probe("encrypted", 0, Compound({"EncryptionInfo", "EncryptedPackage"}));
    probe("other-compound", 2, Compound({"PowerPoint Document"}));
}

// Makes the small picture that the encoders share. The caller owns the surface and must destroy
// it.
cairo_surface_t* Card()
{
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 6, 5);
    auto* px = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s));
    // cairo gives the stride in bytes and may pad rows, so rows are addressed by stride in pixels
    // and not by the width of 6.
    const int stride = cairo_image_surface_get_stride(s) / 4;
    // ARGB32 is premultiplied, so no colour channel may exceed alpha: 0x80400000 is a
    // half-transparent red with 0x40 under alpha 0x80. The last entry is fully transparent.
    const uint32_t colours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0x80400000, 0};
    // The colours run in diagonal stripes. With six columns and six colours each row holds all of
    // them, and row 1 starts with green where row 0 starts with red.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            px[y * stride + x] = colours[(x + y) % 6];
    // cairo must be told that the pixels were written directly, or it may go on using what it had
    // cached for the surface.
    cairo_surface_mark_dirty(s);
    return s;
}

// Builds a looping GIF of three frames in memory, with giflib handing its output to a callback.
// The calls follow the order of blocks in the file, since giflib writes as it goes.
Bytes AnimatedGif()
{
    Bytes bytes;
    int err = 0;
    GifFileType* gif = EGifOpen(
        &bytes,
        [](GifFileType* g, const GifByteType* d, int n) {
            // UserData is the address of bytes passed to EGifOpen. The callback returns the full
            // count, because giflib treats a smaller number as a failed write.
            auto* v = static_cast<Bytes*>(g->UserData);
            v->insert(v->end(), d, d + n);
            return n;
        },
        &err);
    GifColorType colours[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {0, 0, 0}};
    ColorMapObject* map = GifMakeMapObject(4, colours);
    // Selects GIF89a, which extensions need. It has to come before the screen descriptor, as that
    // call writes the file's signature.
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, 3, 2, 2, 0, map);
    // The loop block's payload: the sub-block id 1, then a 16-bit repeat count of 0, which means
    // repeat forever.
    GifByteType loop[] = {1, 0, 0};
    EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE);
    EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0");
    EGifPutExtensionBlock(gif, 3, loop);
    EGifPutExtensionTrailer(gif);
    const int disposals[] = {DISPOSE_DO_NOT, DISPOSE_BACKGROUND, DISPOSE_PREVIOUS};
    for (int f = 0; f < 3; ++f) {
        GraphicsControlBlock gcb{};
        gcb.DisposalMode = disposals[f];
        // Delays are in hundredths of a second, so the frames last 100, 200 and 300 ms.
        gcb.DelayTime = 10 * (f + 1);
        // Only the last frame has a transparent colour, index 3. Its line is 2, 3, 3, so two of
        // its three pixels show what lies beneath.
        gcb.TransparentColor = f == 2 ? 3 : NO_TRANSPARENT_COLOR;
        GifByteType ext[4];
        EGifGCBToExtension(&gcb, ext);
        // A graphics control extension applies to the image that follows it, so it is written
        // before the frame's descriptor.
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext);
        GifPixelType line[3] = {GifPixelType(f), 3, GifPixelType((f + 1) % 4)};
        // Frame 1 covers only part of the 3 by 2 screen: two pixels at (1, 1), so its disposal to
        // background affects just that area. The others are three pixels at (0, 0). The null map
        // means the global colours are used.
        EGifPutImageDesc(gif, f == 1 ? 1 : 0, f == 1 ? 1 : 0, f == 1 ? 2 : 3, 1, false, nullptr);
        EGifPutLine(gif, line, f == 1 ? 2 : 3);
    }
    // Closing writes the trailer and frees gif, so bytes is complete only now. The screen
    // descriptor took a copy of map, which is why map is freed separately.
    EGifCloseFile(gif, &err);
    GifFreeMapObject(map);
    return bytes;
}

void Pictures()
{
    cairo_surface_t* card = Card();
    Bytes bmp, png, jpeg, gif, tiff;
    EncodeBmp(card, 96, 96, bmp);
    EncodePng(card, 96, 96, png);
    EncodeJpeg(card, 96, 96, 75, jpeg);
    EncodeGif(card, gif);
    EncodeTiff(card, 72, 72, tiff);
    cairo_surface_destroy(card);
    Put("image_bmp", "card.bmp", bmp);
    // A BMP file header is 14 bytes; dropping it leaves the info header and pixels, the form in
    // which a DIB is held in memory.
    Put("image_dib", "card.dib", Bytes(bmp.begin() + 14, bmp.end())); // without the file header
    Put("image_png", "card.png", png);
    Put("image_jpeg", "card.jpg", jpeg);
    Put("image_gif", "card.gif", gif);
    Put("image_gif", "animated.gif", AnimatedGif());
    Put("image_tiff", "card.tif", tiff);
    // An 8-bit BMP with a colour table and run-length compression.
    const std::string rle8 =
        std::string("BM") + std::string("\x48\0\0\0\0\0\0\0\x3E\0\0\0", 12) +
        std::string("\x28\0\0\0\x04\0\0\0\x02\0\0\0\x01\0\x08\0\x01\0\0\0\x0A\0\0\0", 24) +
        std::string("\0\0\0\0\0\0\0\0\x02\0\0\0\0\0\0\0", 16) + std::string("\0\0\xFF\0\xFF\0\0\0", 8) +
        std::string("\x04\x01\0\0\x02\0\x02\x01\0\x01", 10);
    // The sizes agree: 14 + 40 + 8 + 10 is 72 (0x48), and the pixels start at 62 (0x3E). The runs
    // give four pixels of index 1, an end of line, two of index 0 and two of index 1, then the end
    // of the bitmap. Rows are stored bottom up, so the first is the lower one.
    Put("image_bmp", "rle8.bmp", rle8);
    // The circle uses gradient g before the defs that declare it, so a reader has to resolve the
    // reference afterwards.
    Put("image_svg", "shapes.svg",
        std::string(
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"10\" viewBox=\"0 0 20 10\">"
            "<rect x=\"1\" y=\"1\" width=\"8\" height=\"8\" fill=\"red\"/><circle cx=\"15\" cy=\"5\" "
            "r=\"4\" fill=\"url(#g)\"/><defs><linearGradient id=\"g\"><stop offset=\"0\" "
            "stop-color=\"blue\"/><stop offset=\"1\" stop-color=\"#0f0\"/></linearGradient></defs>"
            "<path d=\"M1 9 L19 9 A2 2 0 0 1 15 1 z\" stroke=\"black\"/></svg>"));
}

// Metafiles: GDI records of every common kind, EMF+ records with their
// objects, a dual file with a GDI section, placeable and plain WMF.
void Metafiles()
{
    namespace T = Qel::Gdiplus::Test;
    auto put = [](const char* name, const std::vector<uint8_t>& b) {
        Put("image_metafile", name, Bytes(b.begin(), b.end()));
    };
    T::Bytes font;
    // The fields of a LOGFONTW: height -12, weight 700 and the face name in its 32 units.
    font.i32(-12).i32(0).i32(0).i32(0).i32(700).u32(0).u32(0).utf16(u"Arial", 32);
    T::Bytes text;
    // Offsets count from the start of the record, including its 8-byte header. The fixed fields
    // end at 76, where "Hi" starts; its two UTF-16 units take 4 bytes, so the advances 6 and 6
    // start at 80.
    text.words({0, 0, -1, -1}).u32(1).f32(0).f32(0).words({2, 2}).u32(2).u32(76).u32(0).words({0, 0, -1, -1});
    text.u32(80).utf16(u"Hi").words({6, 6});
    T::Bytes dib = T::Dib32(2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF});
    T::Bytes blit;
    // A stretch of a 2 by 2 picture to 8 by 8 at (10, 10). The fixed fields end at 80, the 40-byte
    // bitmap header follows, and the 16 bytes of pixels start at 120. Changing the picture's size
    // means changing these numbers too.
    blit.words({0, 0, 0, 0})
        .words({10, 10, 0, 0, 2, 2})
        .u32(80)
        .u32(40)
        .u32(120)
        .u32(16)
        .u32(0)
        .u32(0xCC0020);
    blit.words({8, 8}).append(dib);
    T::Emf gdi(24, 24);
    // EMF records name their handle: brush 1 and pen 2 are created, then selected by that number.
    // Colours have red in the low byte, so 0x0000FF is red and 0xFF0000 blue.
    gdi.rec(39, {1, 2, 0x0000FF, 5}).rec(37, {1}).rec(38, {2, 1, 1, 0, 0xFF0000}).rec(37, {2});
    // The state is saved after the brush, pen and font are selected and before the clip and the
    // shear are set, so the later restore undoes just those two.
    gdi.rec(82, T::Bytes().u32(3).append(font)).rec(37, {3}).rec(33).rec(30, {1, 1, 20, 20});
    gdi.rec(43, {0, 0, 12, 12}).rec(42, {12, 0, 24, 12}).rec(35, T::Bytes().floats({1, 0.2f, 0, 1, 0, 0}));
    gdi.rec(86, T::Bytes().words({0, 0, 0, 0}).u32(3).i16(0).i16(23).i16(12).i16(12).i16(23).i16(23));
    // Opens a path that the move and the curve are recorded into; nothing is drawn until it is
    // closed, ended and painted below.
    gdi.rec(59)
        .rec(27, {2, 20})
        .rec(88, T::Bytes().words({0, 0, 0, 0}).u32(3).i16(8).i16(14).i16(14).i16(22).i16(20).i16(16));
    // The path must be ended before record 63 can fill and stroke it. The restore to the latest
    // saved state then leaves the text and the picture unclipped and unsheared.
    gdi.rec(61).rec(60).rec(63, {0, 0, 0, 0}).rec(34, {-1}).rec(84, text).rec(81, blit);
    put("shapes.emf", gdi.bytes());
    T::EmfPlus plus;
    plus.header(false).rec(0x401E, 9);
    // An object record's flags hold the type in the high byte and the slot in the low one: 0x0100
    // is a brush in slot 0. Drawing records later refer to the slot, so the object must come
    // first.
    plus.rec(0x4008, 0x0100, T::Bytes().u32(0xDBC01002).u32(1).u32(3).u32(0xFF00FF00).u32(0xFFFFFFFF));
    plus.rec(0x400E, 0, T::Bytes().u32(0).floats({0, 0, 12, 12}));
    plus.rec(0x4008, 0x0101,
             T::Bytes()
                 .u32(0xDBC01002)
                 .u32(4)
                 .u32(0)
                 .i32(0)
                 .floats({0, 0, 24, 4})
                 .u32(0xFFFF0000)
                 .u32(0xFF0000FF)
                 .u32(0)
                 .u32(0));
    // The flags lack bit 15, so the first value is a brush slot, here the gradient in slot 1, and
    // not a colour.
    plus.rec(0x400A, 0, T::Bytes().u32(1).u32(1).floats({0, 12, 24, 4}));
    // A pen in slot 2. The flags 0x06 announce two optional fields, the start cap and the end cap,
    // which follow the width in that order; a complete brush object of its own ends the record.
    plus.rec(0x4008, 0x0202,
             T::Bytes()
                 .u32(0xDBC01002)
                 .u32(0)
                 .u32(0x06)
                 .u32(0)
                 .f32(2)
                 .i32(2)
                 .i32(0x14)
                 .u32(0xDBC01002)
                 .u32(0)
                 .u32(0xFF000000));
    plus.rec(0x400D, 2, T::Bytes().u32(3).floats({2, 22, 12, 16, 22, 22}));
    // A path in slot 3 with float points. One type byte per point follows the coordinates; 0x81
    // marks a line that also closes the figure. Four of them keep the record a multiple of four
    // bytes.
    plus.rec(0x4008, 0x0303,
             T::Bytes()
                 .u32(0xDBC01002)
                 .u32(4)
                 .u32(0)
                 .floats({14, 2, 22, 2, 22, 10, 14, 10})
                 .u8(0)
                 .u8(1)
                 .u8(3)
                 .u8(0x81));
    // 0x8003 is path 3 with bit 15 set, so the data is the colour itself, a half-transparent blue.
    // 0x0103 then intersects the clip with the same path, and the last record resets it.
    plus.rec(0x4014, 0x8003, T::Bytes().u32(0x800000FF)).rec(0x4033, 0x0103).rec(0x4031, 0);
    plus.endOfFile();
    put("plus.emf", T::Emf(24, 24).plus(plus).bytes());
    T::EmfPlus dual;
    // Record 0x4004 hands over to GDI: ordinary records after it belong to the picture even for a
    // reader that plays the EMF+ part.
    dual.header(true)
        .rec(0x400A, 0x8000, T::Bytes().u32(0xFF00FF00).u32(1).floats({0, 0, 12, 12}))
        .rec(0x4004, 0);
    // The GDI rectangle fills the lower right quarter while the EMF+ one fills the upper left, so
    // it shows which of the sections were played.
    put("dual.emf", T::Emf(24, 24).plus(dual).rec(43, {12, 12, 24, 24}).bytes());
    // Bounds of 240 units at 1440 to the inch make a picture a sixth of an inch wide and high.
    T::Wmf placeable(0, 0, 240, 240, 1440);
    // WMF objects have no handle in their record; they take the first free slot, so the brush is
    // selected as 0, unlike the numbered EMF handles above.
    placeable.rec(0x020B, {0, 0})
        .rec(0x020C, {24, 24})
        .rec(0x02FC, T::Bytes().u16(2).u32(0xFF).u16(4))
        .rec(0x012D, {0});
    // WMF stores a rectangle's parameters in reverse, as bottom, right, top, left, but a polygon's
    // points as a count followed by x, y pairs.
    placeable.rec(0x041B, {12, 12, 0, 0}).rec(0x0324, {3, 12, 23, 18, 12, 23, 23});
    placeable.rec(0x0521, T::Bytes().i16(2).u8('H').u8('i').i16(14).i16(2));
    put("placeable.wmf", placeable.bytes());
    // Without the placeable header the file states no physical size, leaving only the window
    // extent of 24 by 24.
    T::Wmf plain;
    plain.rec(0x020C, {24, 24}).rec(0x0418, {20, 20, 4, 4}).rec(0x0817, {0, 12, 12, 24, 24, 24, 0, 0});
    put("plain.wmf", plain.bytes());
}

void ShapeText()
{
    // Byte 0 even: the usual frame; the text follows.
    auto put = [](const char* target, const char* name, const std::string& text) {
        // std::string(1, '\0') really adds a byte, whereas a "\0" literal would convert to an
        // empty string.
        Put(target, name, std::string(1, '\0') + text);
    };
    put("vml_path", "lines", "m0,0l21600,0,21600,21600,0,21600xe");
    // This path and the next vary the writing: spaces around numbers, relative commands, and in
    // the next one an omitted coordinate pair between commas.
    put("vml_path", "curves",
        "m 10800,0 c 16765,0 21600,4835 21600,10800 v 0,5965 -4835,10800 -10800,10800 x e");
    put("vml_path", "relative", "m0,0 r100,100 l 200 , 300 ,, nf ns e");
    put("motion_path", "line", "M 0 0 L 0.25 0.5 E");
    // Numbers with exponents in either case, and a second subpath after the close.
    put("motion_path", "curve", "m 0 0 c 0.1 0.1 0.2 -0.2 0.3 0.3 z M 1e-3 -4.5E-2 l 1 1 E");
    // Guides: byte 0 holds the number of adjust values in bits 1-3.
    Put("guide", "preset",
        std::string(1, char(1 << 1)) +
            "adj val 25000\na */ ss adj 100000\nx1 +- r 0 a\ny2 +/ t b 2\nang at2 w h\nc cos wd2 ang\n"
            "s sin hd2 ang\nq sqrt a\np pin 0 adj 50000\nm max x1 y2\nn min x1 y2\nd mod a c s\n"
            "t tan q cd4\ncat cat2 wd2 x1 ang\nsat sat2 hd2 y2 ang\ni ?: a x1 y2\nab abs c");
    // Legacy drawings: the text of the part.
    const std::string vml = "<xml xmlns:v=\"urn:schemas-microsoft-com:vml\" "
                            "xmlns:o=\"urn:schemas-microsoft-com:office:office\">";
    // The coordinate origin is not zero: the path starts at (100, 200), the top left of the box,
    // and ends at (300, 300), its bottom right. Lengths mix pt, in and mm, and the opacity 21845f
    // is in 65536ths, about a third.
    Put("vml_drawing", "ink.vml",
        vml + "<o:shapelayout v:ext=\"edit\"><o:idmap v:ext=\"edit\" data=\"1\"/></o:shapelayout>"
              "<v:shape style=\"position:absolute;left:72pt;top:36pt;width:1in;height:5mm\" "
              "coordorigin=\"100,200\" coordsize=\"200,100\" path=\"m100,200c150,200,200,250,300,300e\" "
              "strokecolor=\"#c0504d [3]\" strokeweight=\"3pt\"><v:stroke opacity=\"21845f\"/></v:shape>"
              "<v:polyline points=\"10pt,10pt 50pt,10pt 50pt,50pt 90pt,20pt\" strokecolor=\"red\"/></xml>");
    // Nested groups: the inner left of 1000 lies (1000 - 500) / 1000, or half, across the outer
    // inch. The inner coordinate width is 0, so scaling by it must be guarded.
    Put("vml_drawing", "groups.vml",
        vml + "<v:group style=\"position:absolute;left:1in;top:1in;width:1in;height:1in\" "
              "coordorigin=\"500,500\" coordsize=\"1000,1000\"><v:group style=\"left:1000;top:500;width:500;"
              "height:1000\" coordorigin=\"0,0\" coordsize=\"0,10\"><v:polyline points=\"0,0 10,10\"/>"
              "</v:group><v:shape style=\"left:500;top:1000;width:250;height:500\" coordorigin=\"0,0\" "
              "coordsize=\"10,10\" path=\"m0,0l10,10xe\"><v:stroke "
              "opacity=\"50%\"/></v:shape></v:group></xml>");
    // Byte 0 is 3: odd, so a frame size follows, and bits 1-3 give one adjust value. The eight
    // bytes after it are the little-endian floats 1.0 and 2.0, then the text begins.
    Put("guide", "sized", std::string("\x03\0\0\x80\x3F\0\0\0\x40", 9) + "adj1 val 1\ng */ adj1 w 7");
}

void Foundation()
{
    // Script: byte order and buffer, then steps (0 int, 1 text, 2 chars, 3 skip, 4 read, 5 seek, 6 write).
    Put("stream", "texts",
        std::string("\x01\x00\x29\x12\x0B\x04\x25\x06\x31\x00\x01\x2A\x00\x00\x00\x00", 16) +
            std::string("\x07\0\0\0\x03\0A\0B\0C\0\x02\0x\0y\0", 18));
    // The data has the high byte first: 7 as 00 00 00 07, then the length 2 as 00 02 and the text
    // "hi" in big-endian units.
    Put("stream", "swapped",
        std::string("\x02\x00\x01\x29\x05\x0C\x02\x1C\x00\x00\x00\x00\x00\x00\x00\x00", 16) +
            std::string("\0\0\0\x07\0\x02\0h\0i", 10));
    // Items: an op byte (low 3 bits the kind, the rest the id), then its values.
    Put("parameter_set", "items",
        std::string("\x00\x05\0\0\0\x02", 6) + std::string("\x0A", 1) + "text" + std::string(1, '\0') +
            std::string("\x63\x01\x08\0\0\0\x04", 7) + std::string("\x6C\x01", 2) +
            std::string("\x0D\x03\x02", 3) + std::string("\x04\0\0\0\x02\x01", 6) +
            std::string("\x13\x01\0\0\x80\x3F", 6));
}

// The frame's stored records as the viewer writes them.
struct SeedSite : IQelFrameSite
{
    // Fixed answers without a window: the records are made from bar data alone, with nothing shown
    // on a screen.
    bool IsCustomizing() override { return false; }
    void RefreshCommandStates() override {}
    void ReturnFocusToView() override {}
    HWND GetWindow() override { return nullptr; }
};

struct SeedFrame : IQelBarManagerFrame
{
    // Held by value, so the pointer GetFrameSite gives out stays valid as long as the frame does.
    SeedSite site;
    HWND GetWindow() override { return nullptr; }
    IQelFrameSite* GetFrameSite() override { return &site; }
    int LayoutStatusBar(const RECT&) override { return 0; }
    std::u16string GetRegistryName() override { return u""; }
    void RequestFrameLayout() override {}
};

// Runs one storing callback on a fresh memory stream and returns the bytes. The callback gets the
// archive by reference, so it can add what its object needs before storing.
template <typename Serialize>
std::string StoredRecord(Serialize serialize)
{
    CQelMemoryIO io(std::malloc(1), 0);
    {
        // The inner block ends the stream's life before io is read, so that bytes still in its
        // buffer have reached io.
        CQelBufStream stream(&io, 4096);
        CQelBarArchive archive;
        archive.stream = &stream;
        // The serializers share one archive type for both directions; this flag makes them write.
        archive.storing = true;
        if (!serialize(archive)) std::fprintf(stderr, "a frame record could not be stored\n");
    }
    return std::string(reinterpret_cast<const char*>(io.GetData()), size_t(io.GetSize()));
}

void FrameRecords()
{
    // The registries are filled before the manager, items and menus are made, as those are looked
    // up by id or name.
    RegisterViewerButtons();
    GetCommandInfoRegistry()->LoadCtrlItemDescs();
    RegisterViewerMenus();
    // The manager keeps to this frame, so the frame is declared first and destroyed last.
    SeedFrame frame;
    CQelFrameBarManager manager(&frame);
    manager.RegisterToolbarSet(kViewerToolbarSetName, GetViewerBarTable(), nullptr, 0);
    manager.SelectToolbarSet(kViewerToolbarSetName);
    // Kept in a variable because the same bytes also end the toolbar_sets seed below.
    const std::string dock =
        StoredRecord([&manager](CQelBarArchive& a) { return manager.SerializeDockLayout(a); });
    Put("dock_layout", "viewer-default", dock);
    CQelToolBar* bar = manager.GetOrCreateBar(kViewerToolbarId);
    Put("toolbar_layout", "viewer-toolbar", StoredRecord([&manager, bar](CQelBarArchive& a) {
            a.context = &manager;
            return bar->Serialize(a);
        }));
    // An item of each kind the bars use: button, combo, popup, separator.
    for (const int type : {0, 1, 6, 10, 16}) {
        std::unique_ptr<CQelFrameCtrlItem> item = CreateFrameCtrlItemForCommand(0x7300, type);
        if (!item) continue;
        // The type byte comes before the record, telling a reader which kind of item to create
        // before it loads the rest.
        Put("item_layout", "type-" + std::to_string(type),
            std::string(1, char(type)) +
                StoredRecord([&item](CQelBarArchive& a) { return item->Serialize(a); }));
    }
    auto root = CreateWorkspaceNode(QEL_WSNODE_PLAIN);
    // Three different commands share one workspace and page caption, and the text has an
    // accelerator mark and an ellipsis.
    for (const int id : {0x7300, 0x7301, 0x7302}) {
        QelAddToWorkspaceRequest request;
        request.commandId = id;
        request.text = u"Command (&C)...";
        request.workspaceCaption = u"My workspace";
        request.pageCaption = u"Page";
        AddCommandToWorkspace(*root, request);
    }
    // This function takes the stream itself and a direction flag, so the lambda unpacks the
    // archive to fit StoredRecord.
    Put("workspace_tree", "three-commands",
        StoredRecord([&root](CQelBarArchive& a) { return SerializeWorkspaceNode(*root, *a.stream, true); }));
    CQelContextMenuSet menus(nullptr, u"");
    menus.AddMenu(kViewerSlideMenuId, u"Default");
    std::vector<BYTE> record;
    // The menu set fills a byte vector itself, without StoredRecord, and no seed is written when
    // it reports failure.
    if (menus.WriteRecord(record)) Put("context_menus", "viewer-slide-menu", record);
    // Toolbar sets: a count, then per set a name (length and units) and its
    // base set's choice, then the stored layout.
    Put("toolbar_sets", "two-sets-and-a-layout", std::string("\x02\x04Mine\x01\x03Set\x01", 12) + dock);
    // The first command line has two groups in braces and the second has one, so both a repeated
    // and a single binding are covered.
    Put("hotkey_list", "one-set",
        std::string(";Dru 8.0 Hotkey Configuration File\n[Mine]\n"
                    "34497={34497 112 0 0}{34497 262257 0 0}:Command 7\n501={501 65 0 0}:Open\n"));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FUZZ_DIR\n", argv[0]);
        return 2;
    }
    // Must precede the writers, which all go through Put. They do not depend on one another, so
    // their order is free.
    g_root = argv[1];
    Packages();
    Pictures();
    Metafiles();
    ShapeText();
    Foundation();
    FrameRecords();
    return 0;
}
