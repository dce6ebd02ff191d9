// EMF+ records: serialised calls of the classic graphics interface, played
// straight onto the layer's Graphics (its brushes, pens, paths, pictures,
// fonts and string formats), with the object table the records fill.
#include "platform/gdiplus/imageattributes.h"
#include "platform/gdiplus/internal.h"
#include "platform/gdiplus/linecap.h"
#include "platform/gdiplus/metafile_gdi.h"

#include <map>

namespace Qel::Gdiplus::Mf {

namespace {

// Slots in the object table. Records name a slot with a byte of their flags or a full 32-bit
// value, so ids of 64 and above do occur in the data; defineObject ignores them and object()
// answers null for them.
constexpr int kObjects = 64;
// Nesting of combined regions that is followed. The tree comes from the file and is read and
// filled by recursion, so without a limit a deeply nested region could exhaust the stack.
constexpr int kMaxRegionDepth = 64;

// Record types acted on here. The header, end of file and GetDC are dealt with in Play; the others
// have a case in record, and a type without one falls to its default and is skipped.
enum : uint16_t
{
    kHeader = 0x4001,
    kEndOfFile = 0x4002,
    kGetDC = 0x4004,
    kObject = 0x4008,
    kClear = 0x4009,
    kFillRects = 0x400A,
    kDrawRects = 0x400B,
    kFillPolygon = 0x400C,
    kDrawLines = 0x400D,
    kFillEllipse = 0x400E,
    kDrawEllipse = 0x400F,
    kFillPie = 0x4010,
    kDrawPie = 0x4011,
    kDrawArc = 0x4012,
    kFillRegion = 0x4013,
    kFillPath = 0x4014,
    kDrawPath = 0x4015,
    kFillClosedCurve = 0x4016,
    kDrawClosedCurve = 0x4017,
    kDrawCurve = 0x4018,
    kDrawBeziers = 0x4019,
    kDrawImage = 0x401A,
    kDrawImagePoints = 0x401B,
    kDrawString = 0x401C,
    kSetAntiAliasMode = 0x401E,
    kSetTextRenderingHint = 0x401F,
    kSetInterpolationMode = 0x4021,
    kSetPixelOffsetMode = 0x4022,
    kSetCompositingMode = 0x4023,
    kSave = 0x4025,
    kRestore = 0x4026,
    kBeginContainer = 0x4027,
    kBeginContainerNoParams = 0x4028,
    kEndContainer = 0x4029,
    kSetWorldTransform = 0x402A,
    kResetWorldTransform = 0x402B,
    kMultiplyWorldTransform = 0x402C,
    kTranslateWorldTransform = 0x402D,
    kScaleWorldTransform = 0x402E,
    kRotateWorldTransform = 0x402F,
    kSetPageTransform = 0x4030,
    kResetClip = 0x4031,
    kSetClipRect = 0x4032,
    kSetClipPath = 0x4033,
    kSetClipRegion = 0x4034,
    kOffsetClip = 0x4035,
    kDrawDriverString = 0x4036,
};

// A region as the file gives it: a tree of rectangles and paths combined.
struct RegionNode
{
    uint32_t type = 0x10000002; // empty
    RectF rect;
    std::unique_ptr<GraphicsPath> path;
    // Set for the five combining types, and then both of them: readRegionNode refuses a node that
    // lacks either. The clip and fill code relies on this and follows them without checking.
    std::unique_ptr<RegionNode> left, right;
};

// Types 1 to 5 combine two child nodes; the types from 0x10000000 are leaves. Exclude means left
// without right, complement means right without left.
constexpr uint32_t kNodeAnd = 1, kNodeOr = 2, kNodeXor = 3, kNodeExclude = 4, kNodeComplement = 5,
                   kNodeRect = 0x10000000, kNodePath = 0x10000001, kNodeEmpty = 0x10000002,
                   kNodeInfinite = 0x10000003;

// One slot of the object table: a kind and the member that belongs to it, the others staying
// empty. The kind values are the numbers used in the file, because defineObject casts them
// straight from the record's flags.
struct Object
{
    enum Kind : int
    {
        None = 0,
        Brush = 1,
        Pen = 2,
        Path = 3,
        Region = 4,
        Picture = 5,
        Font = 6,
        Format = 7,
        Attributes = 8,
        Cap = 9
    } kind = None;
    // For a filled slot the pointer matching its kind is not null, since defineObject stores
    // nothing when reading fails. A picture is the exception: it may hold only its encoded file
    // until it is drawn.
    std::unique_ptr<Gdiplus::Brush> brush;
    std::unique_ptr<Gdiplus::Pen> pen;
    std::unique_ptr<GraphicsPath> path;
    std::unique_ptr<RegionNode> region;
    std::unique_ptr<Image> image;
    // A picture of a compressed file (PNG, JPEG): the file, decoded when it
    // is drawn at the size it is drawn at (image holds the last decoding).
    std::vector<BYTE> encoded;
    // What the file's own header says about the encoded picture. Its width and height are the
    // units of a draw record's source rectangle, and the basis for the decoding charge.
    PictureInfo encodedInfo;
    std::unique_ptr<Gdiplus::Font> font;
    std::unique_ptr<StringFormat> format;
    std::unique_ptr<ImageAttributes> attributes;
};

ARGB readArgb(Reader& r)
{
    return r.U32();
}

// The four values are read into locals first because declarators are evaluated in order, which the
// arguments of a function call are not. The same holds for the other readers here.
RectF readRectF(Reader& r)
{
    const float x = r.F32(), y = r.F32(), w = r.F32(), h = r.F32();
    return RectF{x, y, w, h};
}

// Takes 8 bytes when compressed (four signed 16-bit integers) and 16 otherwise (four floats).
// Callers divide the bytes left by these sizes before they allocate for a count.
RectF readRect(Reader& r, bool compressed)
{
    if (!compressed) return readRectF(r);
    const float x = r.I16(), y = r.I16(), w = r.I16(), h = r.I16();
    return RectF{x, y, w, h};
}

// Always consumes six floats, in the order the Matrix constructor takes them. The values are not
// checked here, so callers test IsFinite where a bad matrix matters.
Matrix readMatrix(Reader& r)
{
    const float m11 = r.F32(), m12 = r.F32(), m21 = r.F32(), m22 = r.F32(), dx = r.F32(), dy = r.F32();
    return Matrix(m11, m12, m21, m22, dx, dy);
}

// A coordinate of relative points: 7 bits in one byte, or 15 bits in two
// (high byte first).
int readRelative(Reader& r)
{
    // The top bit chooses the length. One byte holds -64 to 63: 0x7F gives 127 - 128 = -1. Two
    // bytes hold -16384 to 16383: 0xFF 0xFE gives 0x7FFE - 0x8000 = -2.
    const BYTE b0 = r.U8();
    if (!(b0 & 0x80)) return (b0 & 0x40) ? int(b0 & 0x7F) - 128 : int(b0 & 0x7F);
    const int v = ((b0 & 0x7F) << 8) | r.U8();
    return (v & 0x4000) ? v - 0x8000 : v;
}

// Points as the flags say: relative (0x0800), 16-bit (0x4000) or floats.
bool readPoints(Reader& r, uint32_t count, uint16_t flags, std::vector<PointF>& out)
{
    // Relative wins when both flags are set, as it is tested first here and in the loop.
    const bool relative = flags & 0x0800, small = flags & 0x4000;
    // The fewest bytes one point can take: two single-byte deltas, two 16-bit values or two
    // floats. With 16 bytes left, at most 8, 4 or 2 points are believed, so a false count is
    // refused before the vector is sized for it.
    const size_t least = relative ? 2 : small ? 4 : 8;
    if (count > r.Left() / least) return false;
    out.resize(count);
    // Kept across the loop because relative points are offsets from the point before, the first
    // from the origin. Deltas (5,5) and (3,-1) give the points (5,5) and (8,4). The other two
    // forms overwrite both values each time.
    double x = 0, y = 0;
    for (PointF& p : out) {
        if (relative) {
            x += readRelative(r);
            y += readRelative(r);
        } else if (small) {
            x = r.I16();
            y = r.I16();
        } else {
            x = r.F32();
            y = r.F32();
        }
        p = PointF{float(x), float(y)};
    }
    return r.Ok();
}

// Reads a path: the point count, flags, points, then one type byte for each point, plain or
// run-length coded. Null means unusable data, while a count of zero gives a valid empty path.
// Callers that know the byte length pass a sub-reader so a bad path cannot run into what follows
// it.
std::unique_ptr<GraphicsPath> readPath(Reader& r, FillMode fill = FillMode::Alternate)
{
    r.Skip(4); // version
    const uint32_t count = r.U32();
    const uint16_t flags = uint16_t(r.U32());
    std::vector<PointF> points;
    if (!r.Ok() || !readPoints(r, count, flags, points)) return nullptr;
    std::vector<BYTE> types;
    types.reserve(count);
    if (flags & 0x1000) {
        // Run-length point types: a type (bit 15 marks Béziers) repeated.
        while (types.size() < count && r.Left() >= 2) {
            // The low byte is the point type, bits 8 to 13 the run length. 0x8300 has bit 15 set
            // and a run of 3, so it adds three Bézier points.
            const uint16_t v = r.U16();
            BYTE t = BYTE(v & 0xFF);
            if (v & 0x8000) t = BYTE((t & ~PathPointTypePathTypeMask) | PathPointTypeBezier);
            // A run of zero counts as one, and the loop below stops at the point count, so a run
            // that is too long cannot make more types than points.
            const size_t run = std::max<size_t>(1, (v >> 8) & 0x3F);
            for (size_t k = 0; k < run && types.size() < count; ++k)
                types.push_back(t);
        }
    } else {
        const BYTE* t = r.Bytes(count);
        if (t) types.assign(t, t + count);
    }
    // Data that ended early leaves too few types. The constructor below reads count entries from
    // both arrays, so the lengths must agree.
    if (types.size() != count) return nullptr;
    if (count == 0) return std::make_unique<GraphicsPath>(fill);
    auto path = std::make_unique<GraphicsPath>(points.data(), types.data(), INT(count), fill);
    if (path->GetLastStatus() != Status::Ok) return nullptr;
    return path;
}

// Reads a node and, for a combining type, its left and then its right subtree, straight after it
// in the data. A failure anywhere below makes the whole tree null, so a returned tree has no
// missing child or path.
std::unique_ptr<RegionNode> readRegionNode(Reader& r, int depth)
{
    if (depth > kMaxRegionDepth) return nullptr;
    auto node = std::make_unique<RegionNode>();
    node->type = r.U32();
    if (!r.Ok()) return nullptr;
    switch (node->type) {
    case kNodeAnd:
    case kNodeOr:
    case kNodeXor:
    case kNodeExclude:
    case kNodeComplement:
        node->left = readRegionNode(r, depth + 1);
        // The right side is read only after a good left one; checking the right pointer alone
        // therefore covers both.
        node->right = node->left ? readRegionNode(r, depth + 1) : nullptr;
        if (!node->right) return nullptr;
        break;
    case kNodeRect:
        node->rect = readRectF(r);
        break;
    case kNodePath: {
        const uint32_t size = r.U32();
        // The path gets a reader confined to its stated size, and the outer reader moves on by
        // that size however much the path used. The next node is then found even if the path has
        // trailing bytes.
        Reader p = r.Sub(r.Pos(), size);
        r.Skip(size);
        node->path = p.Ok() ? readPath(p) : nullptr;
        if (!node->path) return nullptr;
        break;
    }
    case kNodeEmpty:
    case kNodeInfinite:
        break;
    default:
        return nullptr;
    }
    return r.Ok() ? std::move(node) : nullptr;
}

// Whether a region node is one area a path can hold: rectangles and paths,
// and unions of them.
bool pathable(const RegionNode& n)
{
    // One unsuitable node deep in a union makes the whole union unsuitable. An intersection, for
    // example, cannot be expressed by adding figures to a path.
    if (n.type == kNodeRect || n.type == kNodePath) return true;
    return n.type == kNodeOr && pathable(*n.left) && pathable(*n.right);
}

// Appends the figures of a pathable tree to the path. Other node types add nothing, so callers ask
// pathable first or they would silently lose parts. The path's fill mode decides how overlapping
// figures combine.
void addNodePath(const RegionNode& n, GraphicsPath& out)
{
    if (n.type == kNodeRect) {
        out.AddRectangle(n.rect);
    } else if (n.type == kNodePath) {
        out.AddPath(n.path.get(), false);
    } else if (n.type == kNodeOr) {
        addNodePath(*n.left, out);
        addNodePath(*n.right, out);
    }
}

// The pixels the pictures of one object table may hold decoded together:
// beyond them the decodings of the others go (they decode again when drawn).
constexpr uint64_t kMaxHeldPicturePixels = kMaxRecolourPixels;

// Charges the drawing for decoding a compressed picture: the pixels its file
// holds, whatever the size it is decoded at (decoding reads them all).
bool ChargeDecoding(const PictureInfo& info)
{
    // One unit per four pixels: a file of 4000 by 3000 costs 3,000,000. The product is made in 64
    // bits and held to 2^40 before it is narrowed to size_t.
    return CurrentBudget().Charge(
        size_t(std::min<uint64_t>(uint64_t(info.width) * info.height / 4, uint64_t(1) << 40)));
}

// A compressed picture decoded (charged first) within the bounds; null when
// it is not one the header reader knows, the budget is spent or it does not
// decode.
std::unique_ptr<Image> decodeCompressed(const BYTE* data, size_t size, const PictureInfo& info,
                                        const DecodeBounds& bounds)
{
    if (!ChargeDecoding(info)) return nullptr;
    return std::unique_ptr<Image>(Image::FromMemory(data, size, bounds));
}

// Reads a picture, either for an object slot or for a brush texture. With encoded and encodedInfo
// given, a compressed file with a readable header is stored there and the result is null, so null
// alone is not a failure: defineObject also looks at the stored bytes. Without them the picture is
// decoded at once.
std::unique_ptr<Image> readImage(Reader& r, std::vector<BYTE>* encoded = nullptr,
                                 PictureInfo* encodedInfo = nullptr, float* tileScale = nullptr)
{
    r.Skip(4); // version
    const uint32_t type = r.U32();
    if (!r.Ok()) return nullptr;
    if (type == 2) {
        // An embedded metafile (Windows, placeable, enhanced or EMF+).
        r.Skip(4);
        // The nested file is confined to its stated length.
        const uint32_t size = r.U32();
        const BYTE* d = r.Bytes(size);
        return d ? std::unique_ptr<Image>(Image::FromMemory(d, size)) : nullptr;
    }
    if (type != 1) return nullptr;
    const int32_t width = r.I32(), height = r.I32(), stride = r.I32();
    const uint32_t format = r.U32(), dataType = r.U32();
    if (!r.Ok()) return nullptr;
    if (dataType == 1) {
        // A compressed file: charged for the pixels it decodes to (not the
        // size the record claims), which its header tells.
        const size_t n = r.Left();
        const BYTE* d = r.Bytes(n);
        PictureInfo info;
        if (!d || !n) return nullptr;
        if (!Image::ReadInfo(d, n, info)) {
            // A file the header reader does not know (GIF, TIFF, BMP):
            // decoded whole, and charged for what it decoded to.
            std::unique_ptr<Image> image(Image::FromMemory(d, n));
            if (image &&
                !CurrentBudget().Charge(size_t(uint64_t(image->GetWidth()) * image->GetHeight() / 4)))
                return nullptr;
            return image;
        }
        if (encoded && encodedInfo) {
            // A picture object: kept as its file, decoded when drawn.
            try {
                encoded->assign(d, d + n);
            } catch (const std::bad_alloc&) {
                return nullptr;
            }
            *encodedInfo = info;
            return nullptr;
        }
        // A texture: its tile decoded whole, within the bound of a raster a
        // drawing makes (a larger one shrunk, its tile scaled back up).
        DecodeBounds bounds;
        bounds.wholePixels = kMaxRecolourPixels;
        bounds.pixels = true;
        std::unique_ptr<Image> image = decodeCompressed(d, n, info, bounds);
        if (image && tileScale && image->GetWidth() > 0)
            *tileScale = float(double(info.width) / image->GetWidth());
        return image;
    }
    // Raw pixels from here on. The size is checked against the pixel limit and charged to the
    // budget before the pixel buffer is allocated.
    if (dataType != 0 || width <= 0 || height <= 0 || !PixelCountAllowed(uint32_t(width), uint32_t(height)))
        return nullptr;
    if (!CurrentBudget().Charge(size_t(width) * size_t(height) / 4)) return nullptr;
    std::vector<ARGB> palette;
    // This format bit marks palette pixels, whose colours come before the pixel data. The count is
    // limited to 256, all that the widest index handled below (8 bits) can address.
    if (format & 0x00010000) {
        r.Skip(4);
        const uint32_t n = r.U32();
        if (!r.Ok() || n > 256 || n > r.Left() / 4) return nullptr;
        for (uint32_t i = 0; i < n; ++i)
            palette.push_back(r.U32());
    }
    const uint32_t bpp = (format >> 8) & 0xFF;
    // Bits 8 to 15 of the format give the bits per pixel, and rows round up to whole bytes. Format
    // 0x00021808 gives 24, so 5 pixels need 15 bytes; 10 pixels at 1 bit need 2.
    const uint64_t rowBytes = (uint64_t(width) * bpp + 7) / 8;
    // Widened before abs, because the lowest 32-bit integer has no positive counterpart in 32
    // bits.
    const uint64_t absStride = uint64_t(std::abs(int64_t(stride)));
    // This check keeps the pixel loop inside the data: each row covers its pixels, and all rows
    // fit in what is left. The loop does no bounds checks on row itself.
    if (bpp == 0 || absStride < rowBytes || absStride * uint64_t(height) > r.Left()) return nullptr;
    const BYTE* px = r.Bytes(size_t(absStride * uint64_t(height)));
    if (!px) return nullptr;
    std::vector<uint32_t> out(size_t(width) * size_t(height));
    bool premultiplied = false;
    for (int32_t y = 0; y < height; ++y) {
        const BYTE* row = px + size_t(y) * size_t(absStride);
        uint32_t* dst = out.data() + size_t(y) * size_t(width);
        for (int32_t x = 0; x < width; ++x) {
            uint32_t v = 0;
            // An index beyond the palette becomes opaque black, so a short or absent palette does
            // not fail the picture.
            auto indexed = [&](uint32_t i) { return i < palette.size() ? palette[i] : 0xFF000000u; };
            switch (format) {
            case 0x00030101: // 1 bpp indexed
                // The leftmost pixel is the highest bit: pixel 10 is bit 5 of the second byte.
                v = indexed((row[x / 8] >> (7 - x % 8)) & 1);
                break;
            case 0x00030402: // 4 bpp indexed
                // Even pixels are the high half of a byte, odd ones the low half.
                v = indexed((row[x / 2] >> (x % 2 ? 0 : 4)) & 0xF);
                break;
            case 0x00030803: // 8 bpp indexed
                v = indexed(row[x]);
                break;
            case 0x00021005: { // 16 bpp RGB555
                const uint32_t p = row[2 * x] | (row[2 * x + 1] << 8);
                // Each 5-bit channel is stretched so that 31 becomes exactly 255; 16 becomes 131,
                // the division rounding down.
                v = 0xFF000000u | (((p >> 10) & 31) * 255 / 31) << 16 | (((p >> 5) & 31) * 255 / 31) << 8 |
                    (p & 31) * 255 / 31;
                break;
            }
            case 0x00021006: { // 16 bpp RGB565
                const uint32_t p = row[2 * x] | (row[2 * x + 1] << 8);
                v = 0xFF000000u | (((p >> 11) & 31) * 255 / 31) << 16 | (((p >> 5) & 63) * 255 / 63) << 8 |
                    (p & 31) * 255 / 31;
                break;
            }
            case 0x00021808: // 24 bpp RGB
                v = 0xFF000000u | uint32_t(row[3 * x + 2]) << 16 | uint32_t(row[3 * x + 1]) << 8 | row[3 * x];
                break;
            case 0x00022009: // 32 bpp RGB
            case 0x0026200A: // 32 bpp ARGB
            case 0x000E200B: // 32 bpp PARGB
                // The bytes are in the order blue, green, red, alpha, and are put together by
                // shifts so the result does not depend on the machine's byte order.
                v = uint32_t(row[4 * x]) | uint32_t(row[4 * x + 1]) << 8 | uint32_t(row[4 * x + 2]) << 16 |
                    uint32_t(row[4 * x + 3]) << 24;
                // The fourth byte carries no alpha in this format; left as it is, a zero there
                // would make the pixel transparent.
                if (format == 0x00022009) v |= 0xFF000000u;
                break;
            default:
                // An unknown format is noticed at the first pixel, and the whole picture is
                // refused.
                return nullptr;
            }
            dst[x] = v;
        }
    }
    // Premultiplied pixels are passed on unchanged and labelled as such; treating them as plain
    // ARGB would darken translucent parts.
    if (format == 0x000E200B) premultiplied = true;
    // Rows run down for a positive stride, up for a negative one.
    if (stride < 0)
        for (int32_t y = 0; y < height / 2; ++y)
            std::swap_ranges(out.begin() + ptrdiff_t(y) * width, out.begin() + ptrdiff_t(y + 1) * width,
                             out.begin() + ptrdiff_t(height - 1 - y) * width);
    auto b = std::make_unique<Bitmap>(width, height, width * 4,
                                      premultiplied ? PixelFormat32bppPARGB : PixelFormat32bppARGB,
                                      reinterpret_cast<const BYTE*>(out.data()));
    return b->GetLastStatus() == Status::Ok ? std::move(b) : nullptr;
}

// Blend factors as preset colours between two colours.
void factorsToColors(Reader& r, ARGB from, ARGB to, std::vector<ARGB>& colors, std::vector<float>& positions)
{
    // Each stop has a position and a factor, 8 bytes together, all positions coming before all
    // factors. A count that does not fit leaves both lists empty, and the brush then keeps its
    // plain two colours.
    const uint32_t n = r.U32();
    if (!r.Ok() || n > r.Left() / 8) return;
    positions.resize(n);
    std::vector<float> factors(n);
    for (float& p : positions)
        p = r.F32();
    for (float& f : factors)
        f = r.F32();
    colors.resize(n);
    for (uint32_t i = 0; i < n; ++i) {
        // Factor 0 is the first colour and 1 the second: from 0 to 200 with factor 0.25 gives 50.
        // The clamp keeps the mix within a byte, and a value that is not finite counts as 0.
        const float f = std::isfinite(factors[i]) ? std::clamp(factors[i], 0.0f, 1.0f) : 0;
        auto mix = [f](BYTE a, BYTE b) { return BYTE(std::lround(a + (b - a) * f)); };
        colors[i] = MakeARGB(mix(AlphaOf(from), AlphaOf(to)), mix(RedOf(from), RedOf(to)),
                             mix(GreenOf(from), GreenOf(to)), mix(BlueOf(from), BlueOf(to)));
    }
}

// Reads stops with explicit colours, all positions first and then all colours. The two lists end
// up equally long, which SetInterpolationColors needs as it is given a single count. A count that
// does not fit leaves both empty.
void readPresetColors(Reader& r, std::vector<ARGB>& colors, std::vector<float>& positions)
{
    const uint32_t n = r.U32();
    if (!r.Ok() || n > r.Left() / 8) return;
    positions.resize(n);
    colors.resize(n);
    for (float& p : positions)
        p = r.F32();
    for (ARGB& c : colors)
        c = r.U32();
}

// Reads a brush by type: solid, hatch, texture, path gradient or linear gradient. Optional parts
// follow one another without markers, each announced by a flag bit, so they have to be read in
// exactly this order even where a value goes unused. Used for object slots and for the brush at
// the end of a pen.
std::unique_ptr<Brush> readBrush(Reader& r)
{
    r.Skip(4); // version
    const uint32_t type = r.U32();
    if (!r.Ok()) return nullptr;
    switch (type) {
    case 0: {
        const ARGB c = readArgb(r);
        return r.Ok() ? std::make_unique<SolidBrush>(c) : nullptr;
    }
    case 1: {
        const uint32_t style = r.U32();
        const ARGB fore = readArgb(r), back = readArgb(r);
        if (!r.Ok()) return nullptr;
        // A hatch style outside 0 to 52 falls back to style 0 instead of failing the brush; wrap
        // modes below are treated the same way.
        return std::make_unique<HatchBrush>(HatchStyle(style <= 52 ? style : 0), fore, back);
    }
    case 2: {
        const uint32_t flags = r.U32();
        const int32_t wrap = r.I32();
        Matrix m;
        if (flags & 0x02) m = readMatrix(r);
        float tileScale = 1;
        std::unique_ptr<Image> image = r.Ok() ? readImage(r, nullptr, nullptr, &tileScale) : nullptr;
        if (!image) return nullptr;
        auto b = std::make_unique<TextureBrush>(image.get(), WrapMode(wrap >= 0 && wrap <= 4 ? wrap : 0));
        // Undoes the shrinking of a large tile. A tile 4000 wide decoded at 1000 gives a scale of
        // 4, so it still covers 4000 units. Prepended, it acts on the tile's own pixels before the
        // transform from the record.
        if (tileScale != 1) m.Scale(tileScale, tileScale, MatrixOrder::Prepend);
        if (m.IsFinite()) b->SetTransform(&m);
        return b;
    }
    case 3: {
        const uint32_t flags = r.U32();
        const int32_t wrap = r.I32();
        const ARGB center = readArgb(r);
        const float cx = r.F32(), cy = r.F32();
        const uint32_t surroundCount = r.U32();
        if (!r.Ok() || surroundCount > r.Left() / 4) return nullptr;
        std::vector<ARGB> surround(surroundCount);
        for (ARGB& c : surround)
            c = readArgb(r);
        std::unique_ptr<GraphicsPath> boundary;
        std::vector<PointF> points;
        // The boundary is either a path of a stated size or a bare list of float points. At least
        // two points are required in both cases.
        if (flags & 0x01) {
            const uint32_t size = r.U32();
            Reader p = r.Sub(r.Pos(), size);
            r.Skip(size);
            boundary = p.Ok() ? readPath(p) : nullptr;
            if (!boundary || boundary->GetPointCount() < 2) return nullptr;
        } else {
            const uint32_t n = r.U32();
            // The flags are passed as 0 because the points here are floats; the brush's own flag
            // bits mean other things than readPoints would take them for.
            if (!readPoints(r, n, 0, points) || n < 2) return nullptr;
        }
        Matrix m;
        if (flags & 0x02) m = readMatrix(r);
        std::vector<ARGB> presetColors;
        std::vector<float> presetPositions;
        // Preset colours take precedence over blend factors. Factors run from the edge to the
        // centre, so the first surrounding colour is the start of the mix and the centre colour
        // its end; with no surrounding colour white is used.
        if (flags & 0x04)
            readPresetColors(r, presetColors, presetPositions);
        else if (flags & 0x08)
            factorsToColors(r, surround.empty() ? 0xFFFFFFFF : surround[0], center, presetColors,
                            presetPositions);
        float fx = 0, fy = 0;
        if (flags & 0x40) {
            r.Skip(4);
            fx = r.F32();
            fy = r.F32();
        }
        // The matrix is about to be baked into the points, so one that is not finite spoils the
        // geometry and the brush is refused. Texture and linear brushes can simply go without
        // theirs.
        if (!r.Ok() || !m.IsFinite()) return nullptr;
        // The brush's transform is applied to its geometry.
        PointF c{cx, cy};
        m.TransformPoints(&c, 1);
        std::unique_ptr<PathGradientBrush> b;
        if (boundary) {
            boundary->Transform(&m);
            b = std::make_unique<PathGradientBrush>(boundary.get());
        } else {
            m.TransformPoints(points.data(), INT(points.size()));
            b = std::make_unique<PathGradientBrush>(points.data(), INT(points.size()),
                                                    WrapMode(wrap >= 0 && wrap <= 4 ? wrap : 4));
        }
        b->SetCenterColor(center);
        if (IsFinite(c)) b->SetCenterPoint(c);
        if (!surround.empty()) {
            std::vector<ARGB> colors = surround;
            // The last colour is repeated for the remaining points: 2 colours on 5 points become
            // c0, c1, c1, c1, c1. A single colour stays single, standing for the whole edge.
            if (colors.size() > 1 && colors.size() < size_t(b->GetPointCount()))
                colors.resize(size_t(b->GetPointCount()), colors.back());
            // No more colours are passed than the boundary has points, and at least one.
            INT n = INT(std::min<size_t>(colors.size(), size_t(std::max(b->GetPointCount(), 1))));
            b->SetSurroundColors(colors.data(), &n);
        }
        // A gradient needs a start and an end, so fewer than two stops are ignored.
        if (presetColors.size() >= 2)
            b->SetInterpolationColors(presetColors.data(), presetPositions.data(), INT(presetColors.size()));
        if (std::isfinite(fx) && std::isfinite(fy) && (fx != 0 || fy != 0)) b->SetFocusScales(fx, fy);
        return b;
    }
    case 4: {
        const uint32_t flags = r.U32();
        const int32_t wrap = r.I32();
        const RectF rect = readRectF(r);
        const ARGB start = readArgb(r), end = readArgb(r);
        r.Skip(8);
        Matrix m;
        if (flags & 0x02) m = readMatrix(r);
        std::vector<ARGB> presetColors;
        std::vector<float> presetPositions;
        if (flags & 0x04)
            readPresetColors(r, presetColors, presetPositions);
        else if (flags & 0x08)
            factorsToColors(r, start, end, presetColors, presetPositions);
        // The two end points differ only in X, so a rectangle without width would give a gradient
        // line of no length.
        if (!r.Ok() || !IsFinite(rect) || rect.Width == 0) return nullptr;
        // Across the rectangle from its left edge to its right; the transform turns it.
        auto b = std::make_unique<LinearGradientBrush>(PointF{rect.X, rect.Y},
                                                       PointF{rect.X + rect.Width, rect.Y}, start, end);
        b->SetWrapMode(WrapMode(wrap >= 0 && wrap <= 4 ? wrap : 0));
        if (presetColors.size() >= 2)
            b->SetInterpolationColors(presetColors.data(), presetPositions.data(), INT(presetColors.size()));
        if (m.IsFinite()) b->SetTransform(&m);
        return b;
    }
    default:
        return nullptr;
    }
}

// Reads a custom line cap. Type 1 is an arrow described by its measures; any other type is read as
// a cap drawn from a fill path, an outline path or both.
std::unique_ptr<CustomLineCap> readCap(Reader& r)
{
    r.Skip(4); // version
    const uint32_t type = r.U32();
    if (type == 1) {
        const float width = r.F32(), height = r.F32(), inset = r.F32();
        const uint32_t fill = r.U32();
        r.Skip(16);
        const float scale = r.F32();
        if (!r.Ok() || !std::isfinite(width) || !std::isfinite(height)) return nullptr;
        // The file gives width before height, while the constructor takes height first.
        auto cap = std::make_unique<AdjustableArrowCap>(height, width, fill != 0);
        if (std::isfinite(inset)) cap->SetMiddleInset(inset);
        if (std::isfinite(scale) && scale > 0) cap->SetWidthScale(scale);
        return cap;
    }
    const uint32_t flags = r.U32(), baseCap = r.U32();
    const float inset = r.F32();
    r.Skip(12);
    const float scale = r.F32();
    r.Skip(16);
    std::unique_ptr<GraphicsPath> fill, line;
    // The first pass reads the fill path and the second the outline, each present only if its flag
    // bit is set. Each is a size followed by the path, and the size moves the reader on even when
    // the path is bad.
    for (int k = 0; k < 2; ++k) {
        if (!(flags & (k == 0 ? 1 : 2))) continue;
        const uint32_t size = r.U32();
        Reader p = r.Sub(r.Pos(), size);
        r.Skip(size);
        (k == 0 ? fill : line) = p.Ok() ? readPath(p) : nullptr;
    }
    // A cap needs at least one usable shape; without any it is refused, and the pen goes on with
    // its simpler caps.
    if (!r.Ok() || (!fill && !line)) return nullptr;
    auto cap = std::make_unique<CustomLineCap>(fill.get(), line.get(), LineCap(baseCap <= 3 ? baseCap : 0),
                                               std::isfinite(inset) ? inset : 0);
    if (std::isfinite(scale) && scale > 0) cap->SetWidthScale(scale);
    return cap;
}

// The anchor caps as shapes in pen widths around the line's end.
std::unique_ptr<CustomLineCap> anchorCap(int32_t cap)
{
    GraphicsPath shape;
    // The values are those of the pen's start and end cap. Null for the others tells readPen that
    // the built-in cap is enough.
    switch (cap) {
    case 0x11: // square
        shape.AddRectangle(RectF{-1, -1, 2, 2});
        break;
    case 0x12: // round
        shape.AddEllipse(RectF{-1, -1, 2, 2});
        break;
    case 0x13: { // diamond
        const PointF d[4] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}};
        shape.AddPolygon(d, 4);
        break;
    }
    case 0x14: // arrow
        return std::make_unique<AdjustableArrowCap>(2.0f, 2.0f, true);
    default:
        return nullptr;
    }
    return std::make_unique<CustomLineCap>(&shape, nullptr, LineCap::Flat, 0.0f);
}

// Reads a pen: fixed fields, then the optional ones in the order of their flag bits, then its
// brush. The optional fields carry no labels, so skipping one without reading it would shift all
// that follow. A pen without a usable brush is refused, but odd caps, joins or dashes only fall
// back to defaults.
std::unique_ptr<Pen> readPen(Reader& r)
{
    r.Skip(8); // version, type
    const uint32_t flags = r.U32();
    r.Skip(4); // unit: widths are taken in world units
    const float width = r.F32();
    if (!r.Ok() || !std::isfinite(width)) return nullptr;
    int32_t startCap = 0, endCap = 0, dashCap = 0, style = 0, alignment = 0;
    uint32_t join = 0;
    float miter = 10, dashOffset = 0;
    std::vector<float> dashes, compound;
    std::unique_ptr<CustomLineCap> customStart, customEnd;
    // Read even though the result is dropped, since the fields after it start 24 bytes further on.
    if (flags & 0x0001) readMatrix(r); // the pen's own transform is not kept
    if (flags & 0x0002) startCap = r.I32();
    if (flags & 0x0004) endCap = r.I32();
    if (flags & 0x0008) join = r.U32();
    if (flags & 0x0010) miter = r.F32();
    if (flags & 0x0020) style = r.I32();
    if (flags & 0x0040) dashCap = r.I32();
    if (flags & 0x0080) dashOffset = r.F32();
    auto floats = [&r](std::vector<float>& out) {
        const uint32_t n = r.U32();
        if (!r.Ok() || n > r.Left() / 4 || n > 1024) {
            // Skips one byte more than there is, so the reader fails and the pen is refused below.
            // Carrying on after a bad count would read the floats as other fields.
            r.Skip(r.Left() + 1);
            return;
        }
        out.resize(n);
        for (float& v : out)
            v = r.F32();
    };
    if (flags & 0x0100) floats(dashes);
    if (flags & 0x0200) alignment = r.I32();
    if (flags & 0x0400) floats(compound);
    for (int k = 0; k < 2; ++k) {
        if (!(flags & (k == 0 ? 0x0800 : 0x1000))) continue;
        const uint32_t size = r.U32();
        Reader c = r.Sub(r.Pos(), size);
        r.Skip(size);
        if (c.Ok()) (k == 0 ? customStart : customEnd) = readCap(c);
    }
    // The brush is the last thing in the record, so every optional field must have been consumed
    // before it.
    std::unique_ptr<Brush> brush = r.Ok() ? readBrush(r) : nullptr;
    if (!brush) return nullptr;
    std::unique_ptr<Pen> pen;
    // A solid brush becomes a plain colour pen; the other kinds are handed to the pen as brushes.
    if (brush->GetType() == BrushType::SolidColor)
        pen = std::make_unique<Pen>(static_cast<SolidBrush&>(*brush).GetColor(), width);
    else
        pen = std::make_unique<Pen>(brush.get(), width);
    // Lets through the plain caps 0 to 3 and the anchors 0x10 to 0x14; anything else becomes a
    // flat cap.
    auto cap = [](int32_t c) { return LineCap((c >= 0 && c <= 3) || (c >= 0x10 && c <= 0x14) ? c : 0); };
    pen->SetLineCap(cap(startCap), cap(endCap), DashCap(dashCap == 2 || dashCap == 3 ? dashCap : 0));
    pen->SetLineJoin(LineJoin(join <= 3 ? join : 0));
    if (std::isfinite(miter) && miter >= 1) pen->SetMiterLimit(miter);
    // True for an empty list as well, which is why the test below also asks for dashes to be
    // present.
    const bool finiteDashes =
        std::all_of(dashes.begin(), dashes.end(), [](float v) { return std::isfinite(v) && v > 0; });
    // Style 5 stands for a pattern of its own. If that pattern is missing or has a length that is
    // zero, negative or not finite, neither branch applies and the pen stays solid.
    if (style == 5 && !dashes.empty() && finiteDashes)
        pen->SetDashPattern(dashes.data(), INT(dashes.size()));
    else if (style >= 1 && style <= 4)
        pen->SetDashStyle(DashStyle(style));
    if (std::isfinite(dashOffset)) pen->SetDashOffset(dashOffset);
    if (alignment == 1) pen->SetAlignment(PenAlignment::Inset);
    // Entries come in pairs, the start and end of each stripe across the width, so an odd last one
    // is cut off: 5 values pass as 4.
    if (compound.size() >= 2) pen->SetCompoundArray(compound.data(), INT(compound.size() & ~size_t(1)));
    // A cap shape from the record takes precedence; an anchor shape is made only where there is
    // none.
    if (!customStart) customStart = anchorCap(startCap);
    if (!customEnd) customEnd = anchorCap(endCap);
    if (customStart) pen->SetCustomStartCap(customStart.get());
    if (customEnd) pen->SetCustomEndCap(customEnd.get());
    return pen;
}

// Turns the file's unit numbers into units. Numbers not listed, and 1 and 2, count as pixels, so
// an unknown unit still draws at a defined scale.
Unit unitOf(uint32_t u)
{
    switch (u) {
    case 3:
        return Unit::Point;
    case 4:
        return Unit::Inch;
    case 5:
        return Unit::Document;
    case 6:
        return Unit::Millimeter;
    case 0:
        return Unit::World;
    default:
        return Unit::Pixel;
    }
}

} // namespace

// What lasts from one record to the next, and across calls of Play. Object records fill the table
// through defineObject; drawing records then look up brushes, pens, paths and the rest by slot and
// draw on g at once. Transform and clip are not mirrored here: they live in g, and saves only maps
// the file's numbers to g's saved states.
struct EmfPlusPlayer::State
{
    Graphics& g;
    const MetafileInfo& info;
    // Set by a header record with at least 16 bytes of data and not cleared again. Until then Play
    // passes over every other record.
    bool active = false;
    // True only while GetDC is the latest record after the header; whatever record follows
    // switches it off again.
    bool gdiEnabled = false;
    Object objects[kObjects];
    // An object given in several records.
    std::vector<BYTE> pending;
    uint16_t pendingFlags = 0;
    // Keyed by the number the file gives a save or container. Both kinds share the map, so a
    // number used again replaces the earlier entry.
    std::map<uint32_t, GraphicsState> saves;
    // Families already looked up, under the name asked for. They are held by pointer, so a
    // reference from family() stays good when the map grows.
    std::map<std::u16string, std::unique_ptr<FontFamily>> families;

    State(Graphics& graphics, const MetafileInfo& i) : g(graphics), info(i) {}

    // Answers null for a slot out of range, an empty slot or one holding another kind. The drawing
    // cases treat null as a reason to draw nothing, so a wrong reference in the file costs one
    // record and not the whole picture.
    const Object* object(uint32_t id, Object::Kind kind) const
    {
        return id < kObjects && objects[id].kind == kind ? &objects[id] : nullptr;
    }

    // The picture of object id for a drawing of its source rectangle `src`
    // (pixels of the file) over dest (world units): a compressed file is
    // decoded no larger than that drawing needs on the target (again when a
    // later drawing needs more), src then given in the decoded pixels. The
    // decoded pictures of the table keep within kMaxHeldPicturePixels.
    const Image* pictureAt(uint32_t id, const RectF& dest, RectF& src)
    {
        // Only a non-empty slot of the right kind gets further. The src argument is changed in
        // place for encoded pictures, so callers hand in a copy.
        if (id >= kObjects || objects[id].kind != Object::Picture) return nullptr;
        Object& o = objects[id];
        // Raw bitmaps and embedded metafiles were made when the object was defined. They are used
        // as they are and src stays untouched.
        if (o.encoded.empty()) return o.image.get();
        const PictureInfo& info = o.encodedInfo;
        UINT w = info.width, h = info.height;
        if (g.GetRasterSize(dest, w, h) && src.Width != 0 && src.Height != 0) {
            // The whole picture at the scale its source rectangle is drawn.
            w = UINT(std::min<double>(info.width, std::ceil(double(w) * info.width / std::fabs(src.Width))));
            h = UINT(
                std::min<double>(info.height, std::ceil(double(h) * info.height / std::fabs(src.Height))));
        }
        w = std::max<UINT>(w, 1);
        h = std::max<UINT>(h, 1);
        if (uint64_t(w) * h > kMaxHeldPicturePixels) {
            // Both sides shrink by the same factor, the square root because it applies twice: at
            // four times the limit each side is halved, which keeps the proportions.
            const double fit = std::sqrt(double(kMaxHeldPicturePixels) / (double(w) * h));
            w = std::max<UINT>(1, UINT(w * fit));
            h = std::max<UINT>(1, UINT(h * fit));
        }
        // A decoding that is large enough both ways is used again at no charge. Otherwise the old
        // one is released first, so that the two are not held at the same time.
        if (!o.image || o.image->GetWidth() < w || o.image->GetHeight() < h) {
            o.image.reset();
            // Room among the table's decoded pictures.
            uint64_t held = uint64_t(w) * h;
            for (Object& other : objects)
                if (&other != &o && other.image && !other.encoded.empty()) {
                    const uint64_t pixels = uint64_t(other.image->GetWidth()) * other.image->GetHeight();
                    if (held + pixels > kMaxHeldPicturePixels)
                        other.image.reset();
                    else
                        held += pixels;
                }
            DecodeBounds bounds;
            bounds.width = w;
            bounds.height = h;
            bounds.wholePixels = kMaxRecolourPixels;
            bounds.pixels = true;
            // Each new decoding is charged again, so a drawing that keeps asking for larger
            // versions uses up its budget.
            o.image = decodeCompressed(o.encoded.data(), o.encoded.size(), info, bounds);
            if (!o.image) return nullptr;
        }
        // Based on the size actually obtained, which need not be the one asked for. In the example
        // above 800 / 4000 gives 0.2, and the source width of 1000 becomes 200.
        const double kx = double(o.image->GetWidth()) / info.width,
                     ky = double(o.image->GetHeight()) / info.height;
        src = RectF{float(src.X * kx), float(src.Y * ky), float(src.Width * kx), float(src.Height * ky)};
        return o.image.get();
    }

    // The brush a record names: a colour (flag 0x8000) or an object.
    const Brush* brush(uint16_t flags, uint32_t value, std::unique_ptr<Brush>& temp) const
    {
        // With the flag, value is the colour itself; otherwise it is a slot number. A colour brush
        // is owned by temp, so the returned pointer lasts only as long as the caller's temp does.
        if (flags & 0x8000) {
            temp = std::make_unique<SolidBrush>(value);
            return temp.get();
        }
        const Object* o = object(value, Object::Brush);
        return o ? o->brush.get() : nullptr;
    }

    const Pen* pen(uint32_t id) const
    {
        const Object* o = object(id, Object::Pen);
        return o ? o->pen.get() : nullptr;
    }

    FontFamily& family(const std::u16string& name)
    {
        auto it = families.find(name);
        if (it != families.end()) return *it->second;
        auto f = std::make_unique<FontFamily>(name.c_str());
        // An empty or unavailable name gets the generic sans serif family. It is stored under the
        // name asked for, so the failed lookup is not repeated for each font.
        if (name.empty() || !f->IsAvailable())
            f = std::make_unique<FontFamily>(FontFamily::GenericSansSerif());
        // Taken before the pointer moves into the map. The family itself stays where it is on the
        // heap, so the reference remains valid.
        FontFamily& ref = *f;
        families.emplace(name, std::move(f));
        return ref;
    }

    void defineObject(uint16_t flags, Reader r);
    void record(uint16_t type, uint16_t flags, Reader r);
    void clip(const RegionNode& node, CombineMode mode);
    void intersect(const RegionNode& node);
    void exclude(const RegionNode& node);
    // The depth argument starts at 0 and grows with each nested node.
    void fillRegion(const Brush* brush, const RegionNode& node, int depth);
};

// Builds an object and puts it in its slot. Everything is read into a local first and each failure
// returns before the last line, so a bad record leaves the earlier object of that slot in place.
void EmfPlusPlayer::State::defineObject(uint16_t flags, Reader r)
{
    const uint32_t id = flags & 0xFF;
    // The flags hold the kind in bits 8 to 14 and the slot in the low byte: 0x0205 is a pen for
    // slot 5. Unknown kinds end up in the default case.
    const auto kind = Object::Kind((flags >> 8) & 0x7F);
    if (id >= kObjects) return;
    Object o;
    o.kind = kind;
    switch (kind) {
    case Object::Brush:
        o.brush = readBrush(r);
        if (!o.brush) return;
        break;
    case Object::Pen:
        o.pen = readPen(r);
        if (!o.pen) return;
        break;
    case Object::Path:
        o.path = readPath(r);
        if (!o.path) return;
        break;
    case Object::Region: {
        r.Skip(4);
        const uint32_t nodes = r.U32();
        // The node count serves only to refuse an empty region; the tree tells by its node types
        // where it ends.
        if (!r.Ok() || nodes == 0) return;
        o.region = readRegionNode(r, 0);
        if (!o.region) return;
        break;
    }
    case Object::Picture:
        o.image = readImage(r, &o.encoded, &o.encodedInfo);
        // Null with encoded bytes present is a compressed picture waiting to be drawn; null
        // without them is a failure.
        if (!o.image && o.encoded.empty()) return;
        break;
    case Object::Font: {
        r.Skip(4);
        const float em = r.F32();
        const uint32_t unit = r.U32();
        const int32_t style = r.I32();
        r.Skip(4);
        const uint32_t length = r.U32();
        // Written as !(em > 0) so that NaN is refused along with zero and negative sizes. The
        // length is compared with the bytes left, two per character, before the string is
        // allocated.
        if (!r.Ok() || length > r.Left() / 2 || !(em > 0) || !std::isfinite(em)) return;
        std::u16string name(length, u'\0');
        for (char16_t& c : name)
            c = char16_t(r.U16());
        o.font = std::make_unique<Font>(&family(name), em, style & 0x0F, unitOf(unit));
        if (!o.font->IsAvailable()) return;
        break;
    }
    case Object::Format: {
        r.Skip(4);
        const uint32_t formatFlags = r.U32();
        r.Skip(4);
        const uint32_t align = r.U32(), lineAlign = r.U32();
        if (!r.Ok()) return;
        o.format = std::make_unique<StringFormat>(INT(formatFlags));
        o.format->SetAlignment(StringAlignment(align <= 2 ? align : 0));
        o.format->SetLineAlignment(StringAlignment(lineAlign <= 2 ? lineAlign : 0));
        break;
    }
    case Object::Attributes: {
        r.Skip(8);
        const uint32_t wrap = r.U32();
        if (!r.Ok()) return;
        o.attributes = std::make_unique<ImageAttributes>();
        // A wrap mode out of range becomes 4, which is clamp.
        o.attributes->SetWrapMode(WrapMode(wrap <= 4 ? wrap : 4));
        break;
    }
    default:
        return; // custom line caps are read where pens carry them
    }
    // Replaces the slot as a whole, which frees what it held before, including the decoded picture
    // and its file.
    objects[id] = std::move(o);
}

// Narrows g's current clip to the node. Clip calls accumulate, so an intersection is just one side
// after the other, and a difference is one side kept and the other excluded. Where a combination
// cannot be expressed, the clip stays wider than the region.
void EmfPlusPlayer::State::intersect(const RegionNode& n)
{
    switch (n.type) {
    case kNodeRect:
        g.SetClip(n.rect, CombineMode::Intersect);
        return;
    case kNodePath:
        g.SetClip(n.path.get(), CombineMode::Intersect);
        return;
    case kNodeEmpty:
        // Intersecting with a rectangle of no area leaves nothing to draw on, which is what an
        // empty region means.
        g.SetClip(RectF{0, 0, 0, 0}, CombineMode::Intersect);
        return;
    case kNodeInfinite:
        return;
    case kNodeAnd:
        intersect(*n.left);
        intersect(*n.right);
        return;
    case kNodeExclude:
        intersect(*n.left);
        exclude(*n.right);
        return;
    case kNodeComplement:
        intersect(*n.right);
        exclude(*n.left);
        return;
    default: {
        // A union (and, more loosely, an exclusive or) as one path of its parts.
        if (n.type == kNodeXor && !(pathable(*n.left) && pathable(*n.right))) return;
        if (n.type == kNodeOr && !pathable(n)) return;
        // Winding fill keeps the overlap of the parts inside, provided they run the same way
        // round; alternate fill would punch it out as a hole.
        GraphicsPath p(FillMode::Winding);
        addNodePath(*n.left, p);
        addNodePath(*n.right, p);
        g.SetClip(&p, CombineMode::Intersect);
        return;
    }
    }
}

// Removes the node from g's current clip. Taking away a union is the same as taking away one part
// after the other, so that case recurses; an empty node falls to the default and removes nothing.
void EmfPlusPlayer::State::exclude(const RegionNode& n)
{
    switch (n.type) {
    case kNodeRect:
        g.SetClip(n.rect, CombineMode::Exclude);
        return;
    case kNodePath:
        g.SetClip(n.path.get(), CombineMode::Exclude);
        return;
    case kNodeInfinite:
        // Nothing remains once everything is taken away, so the clip becomes empty.
        g.SetClip(RectF{0, 0, 0, 0}, CombineMode::Intersect);
        return;
    case kNodeOr:
        exclude(*n.left);
        exclude(*n.right);
        return;
    default:
        return; // the complement of an intersection is not kept
    }
}

// Applies a region to the clip in the way the record asks. Replacing starts from an open clip and
// narrows it; intersecting and excluding work on the clip as it stands.
void EmfPlusPlayer::State::clip(const RegionNode& node, CombineMode mode)
{
    switch (mode) {
    case CombineMode::Replace:
        g.ResetClip();
        intersect(node);
        return;
    case CombineMode::Intersect:
        intersect(node);
        return;
    case CombineMode::Exclude:
        exclude(node);
        return;
    case CombineMode::Complement:
        g.ResetClip();
        intersect(node);
        return;
    default: {
        // Union and exclusive or widen the clip: to the bounds of both.
        if (node.type == kNodeInfinite) {
            g.ResetClip();
            return;
        }
        RectF current;
        // Only the bounding rectangle of the present clip is used here, so a clip of another shape
        // is first widened to its bounds.
        if (g.GetClipBounds(&current) != Status::Ok) return;
        GraphicsPath p(FillMode::Winding);
        p.AddRectangle(current);
        if (pathable(node)) addNodePath(node, p);
        g.SetClip(&p, CombineMode::Replace);
        return;
    }
    }
}

// Paints a region without building it as one shape: leaves are filled directly, and combinations
// are filled by one side while the clip is narrowed by the other. Each Save is paired with a
// Restore so the narrowing ends with its node.
void EmfPlusPlayer::State::fillRegion(const Brush* b, const RegionNode& n, int depth)
{
    if (depth > kMaxRegionDepth) return;
    switch (n.type) {
    case kNodeRect:
        g.FillRectangle(b, n.rect);
        return;
    case kNodePath:
        g.FillPath(b, n.path.get());
        return;
    case kNodeInfinite: {
        RectF r;
        // An unbounded area is painted as far as the clip reaches.
        if (g.GetClipBounds(&r) == Status::Ok) g.FillRectangle(b, r);
        return;
    }
    case kNodeOr:
        fillRegion(b, *n.left, depth + 1);
        fillRegion(b, *n.right, depth + 1);
        return;
    // Done in two passes: the left side with the right clipped away, then the reverse. The clip is
    // restored between them, since otherwise the second pass would still be missing the right side
    // it is meant to paint.
    case kNodeXor: {
        const GraphicsState s1 = g.Save();
        exclude(*n.right);
        fillRegion(b, *n.left, depth + 1);
        g.Restore(s1);
        const GraphicsState s2 = g.Save();
        exclude(*n.left);
        fillRegion(b, *n.right, depth + 1);
        g.Restore(s2);
        return;
    }
    case kNodeAnd:
    case kNodeExclude:
    case kNodeComplement: {
        const GraphicsState s = g.Save();
        // A complement is an exclusion with its sides swapped, so choosing the side to keep here
        // lets all three types share the code below.
        const RegionNode& keep = n.type == kNodeComplement ? *n.right : *n.left;
        const RegionNode& other = n.type == kNodeComplement ? *n.left : *n.right;
        if (n.type == kNodeAnd)
            intersect(other);
        else
            exclude(other);
        fillRegion(b, keep, depth + 1);
        g.Restore(s);
        return;
    }
    default:
        return;
    }
}

// Plays one record. Each case reads its fields in file order, also when the brush or pen turns out
// to be missing, and draws only if the objects exist and the reader is still good. A faulty record
// is dropped without affecting the next, as Play has already placed its reader there.
void EmfPlusPlayer::State::record(uint16_t type, uint16_t flags, Reader r)
{
    // Declared outside the switch so that a brush made from a plain colour outlives the draw call
    // that uses it.
    std::unique_ptr<Brush> temp;
    std::vector<PointF> pts;
    const bool compressed = flags & 0x4000;
    switch (type) {
    case kObject: {
        // Objects too big for one record come in parts, each but the last
        // flagged and led by the whole size.
        if (flags & 0x8000) {
            const uint32_t total = r.U32();
            if (!r.Ok() || total > kMaxEncodedBytes) {
                pending.clear();
                return;
            }
            // A different slot or kind, or nothing pending, starts a new object. At most 1 MB is
            // reserved up front, so a large claimed size alone costs no memory.
            if (pending.empty() || pendingFlags != (flags & 0x7FFF)) {
                pending.clear();
                pending.reserve(std::min<size_t>(total, 1 << 20));
            }
            pendingFlags = flags & 0x7FFF;
            // Parts that together exceed the stated size cannot belong to one object, so all are
            // thrown away.
            if (pending.size() + r.Left() > total) {
                pending.clear();
                return;
            }
            const size_t n = r.Left();
            const BYTE* d = r.Bytes(n);
            if (d) pending.insert(pending.end(), d, d + n);
            return;
        }
        // The last part has no continuation flag but names the same slot and kind. It has no
        // leading size either, so all its bytes are added.
        if (!pending.empty() && pendingFlags == flags) {
            const size_t n = r.Left();
            const BYTE* d = r.Bytes(n);
            if (d) pending.insert(pending.end(), d, d + n);
            // The bytes move to a local that lives until defineObject returns, while pending is
            // already empty for the next object.
            const std::vector<BYTE> whole = std::move(pending);
            pending.clear();
            defineObject(flags, Reader(whole.data(), whole.size()));
            return;
        }
        // A complete object in between means the unfinished one will not be continued.
        pending.clear();
        defineObject(flags, r);
        return;
    }
    case kClear: {
        const ARGB c = r.U32();
        if (r.Ok()) g.Clear(c);
        return;
    }
    case kFillRects: {
        const Brush* b = brush(flags, r.U32(), temp);
        const uint32_t n = r.U32();
        // The count must fit the data left before the vector is sized: with 100 bytes, at most 12
        // compressed rectangles of 8 bytes.
        if (!b || !r.Ok() || n > r.Left() / (compressed ? 8 : 16)) return;
        std::vector<RectF> rects(n);
        for (RectF& rc : rects)
            rc = readRect(r, compressed);
        if (r.Ok() && n) g.FillRectangles(b, rects.data(), INT(n));
        return;
    }
    case kDrawRects: {
        const Pen* p = pen(flags & 0xFF);
        const uint32_t n = r.U32();
        if (!p || !r.Ok() || n > r.Left() / (compressed ? 8 : 16)) return;
        // All rectangles go into one path and are stroked by a single call.
        GraphicsPath path;
        for (uint32_t i = 0; i < n; ++i)
            path.AddRectangle(readRect(r, compressed));
        if (r.Ok()) g.DrawPath(p, &path);
        return;
    }
    case kFillPolygon: {
        const Brush* b = brush(flags, r.U32(), temp);
        const uint32_t n = r.U32();
        if (b && readPoints(r, n, flags, pts) && n >= 3) g.FillPolygon(b, pts.data(), INT(n));
        return;
    }
    case kDrawLines: {
        const Pen* p = pen(flags & 0xFF);
        const uint32_t n = r.U32();
        if (!p || !readPoints(r, n, flags, pts) || n < 2) return;
        GraphicsPath path;
        path.AddLines(pts.data(), INT(n));
        // This flag joins the last point to the first, with a proper corner instead of two line
        // ends.
        if (flags & 0x2000) path.CloseFigure();
        g.DrawPath(p, &path);
        return;
    }
    case kFillEllipse: {
        const Brush* b = brush(flags, r.U32(), temp);
        const RectF rc = readRect(r, compressed);
        if (b && r.Ok()) g.FillEllipse(b, rc);
        return;
    }
    case kDrawEllipse: {
        const Pen* p = pen(flags & 0xFF);
        const RectF rc = readRect(r, compressed);
        if (p && r.Ok()) g.DrawEllipse(p, rc);
        return;
    }
    case kFillPie: {
        const Brush* b = brush(flags, r.U32(), temp);
        const float start = r.F32(), sweep = r.F32();
        const RectF rc = readRect(r, compressed);
        if (b && r.Ok()) g.FillPie(b, rc, start, sweep);
        return;
    }
    case kDrawPie:
    case kDrawArc: {
        const Pen* p = pen(flags & 0xFF);
        const float start = r.F32(), sweep = r.F32();
        const RectF rc = readRect(r, compressed);
        if (!p || !r.Ok()) return;
        GraphicsPath path;
        // A pie adds the two lines to the centre, an arc only the curve; the record layout is the
        // same.
        if (type == kDrawPie)
            path.AddPie(rc, start, sweep);
        else
            path.AddArc(rc, start, sweep);
        g.DrawPath(p, &path);
        return;
    }
    case kFillRegion: {
        const Brush* b = brush(flags, r.U32(), temp);
        // Here the slot in the flags is the region and the brush comes from the data. Filling a
        // path works the same way.
        const Object* o = object(flags & 0xFF, Object::Region);
        if (b && o && r.Ok()) fillRegion(b, *o->region, 0);
        return;
    }
    case kFillPath: {
        const Brush* b = brush(flags, r.U32(), temp);
        const Object* o = object(flags & 0xFF, Object::Path);
        if (b && o && r.Ok()) g.FillPath(b, o->path.get());
        return;
    }
    case kDrawPath: {
        const Object* o = object(flags & 0xFF, Object::Path);
        // The reverse of the other outlines: the flags name the path, and the pen's slot is in the
        // data.
        const Pen* p = pen(r.U32());
        if (p && o && r.Ok()) g.DrawPath(p, o->path.get());
        return;
    }
    case kFillClosedCurve: {
        const Brush* b = brush(flags, r.U32(), temp);
        const float tension = r.F32();
        const uint32_t n = r.U32();
        if (!b || !readPoints(r, n, flags, pts) || n < 3 || !std::isfinite(tension)) return;
        GraphicsPath path((flags & 0x2000) ? FillMode::Winding : FillMode::Alternate);
        path.AddClosedCurve(pts.data(), INT(n), tension);
        g.FillPath(b, &path);
        return;
    }
    case kDrawClosedCurve:
    case kDrawCurve: {
        const Pen* p = pen(flags & 0xFF);
        const float tension = r.F32();
        uint32_t offset = 0, segments = 0;
        if (type == kDrawCurve) {
            offset = r.U32();
            segments = r.U32();
        }
        const uint32_t n = r.U32();
        // For an open curve only the 16-bit flag is passed on, so its points are never read as
        // relative ones.
        if (!p || !readPoints(r, n, type == kDrawCurve ? flags & 0x4000 : flags, pts) ||
            !std::isfinite(tension))
            return;
        GraphicsPath path;
        if (type == kDrawClosedCurve) {
            if (n < 3) return;
            path.AddClosedCurve(pts.data(), INT(n), tension);
        } else {
            // The test for n < 2 comes first because n - 1 is unsigned and would wrap around for
            // zero.
            if (n < 2 || offset >= n - 1) return;
            // Segments are limited to those that exist after the offset, and points are one more:
            // 5 points, offset 1 and 10 segments give min(10, 3) + 1 = 4 points, from the second
            // to the last.
            const uint32_t count = std::min<uint32_t>(segments, n - 1 - offset) + 1;
            path.AddCurve(pts.data() + offset, INT(count), tension);
        }
        g.DrawPath(p, &path);
        return;
    }
    case kDrawBeziers: {
        const Pen* p = pen(flags & 0xFF);
        const uint32_t n = r.U32();
        if (!p || !readPoints(r, n, flags, pts) || n < 4) return;
        GraphicsPath path;
        // A chain of curves has one point and then three for each curve, so leftovers are cut: 9
        // points give 1 + 8 / 3 * 3 = 7.
        path.AddBeziers(pts.data(), INT(1 + (n - 1) / 3 * 3));
        g.DrawPath(p, &path);
        return;
    }
    case kDrawImage:
    case kDrawImagePoints: {
        const uint32_t id = flags & 0xFF;
        const Object* o = object(id, Object::Picture);
        const Object* a = object(r.U32(), Object::Attributes);
        r.Skip(4); // source unit: pixels
        const RectF src = readRectF(r);
        if (!o || !r.Ok() || !IsFinite(src)) return;
        const ImageAttributes* attrs = a ? a->attributes.get() : nullptr;
        if (type == kDrawImage) {
            const RectF dest = readRect(r, compressed);
            if (!r.Ok()) return;
            // A copy, because pictureAt rescales it to the pixels of the decoded picture.
            RectF from = src;
            if (const Image* image = pictureAt(id, dest, from)) DrawImageClamped(g, image, dest, from, attrs);
            return;
        }
        const uint32_t n = r.U32();
        if (!readPoints(r, n, flags, pts) || n != 3) return;
        // The picture onto the parallelogram of the three points.
        const Matrix m(RectF{0, 0, 1, 1}, pts.data());
        if (m.GetLastStatus() != Status::Ok || !m.IsFinite()) return;
        const GraphicsState s = g.Save();
        // The matrix takes the unit square to the parallelogram, so the picture is drawn into that
        // square. It has to be in place before pictureAt is called, which asks g how large the
        // square is on the target.
        g.MultiplyTransform(&m, MatrixOrder::Prepend);
        RectF from = src;
        if (const Image* image = pictureAt(id, RectF{0, 0, 1, 1}, from))
            DrawImageClamped(g, image, RectF{0, 0, 1, 1}, from, attrs);
        g.Restore(s);
        return;
    }
    case kDrawString: {
        const Brush* b = brush(flags, r.U32(), temp);
        const Object* f = object(flags & 0xFF, Object::Font);
        const Object* fmt = object(r.U32(), Object::Format);
        const uint32_t length = r.U32();
        const RectF layout = readRectF(r);
        if (!b || !f || !r.Ok() || length > r.Left() / 2) return;
        std::u16string text(length, u'\0');
        for (char16_t& c : text)
            c = char16_t(r.U16());
        g.DrawString(text.c_str(), INT(length), f->font.get(), layout, fmt ? fmt->format.get() : nullptr, b);
        return;
    }
    case kDrawDriverString: {
        const Brush* b = brush(flags, r.U32(), temp);
        const Object* f = object(flags & 0xFF, Object::Font);
        const uint32_t options = r.U32(), hasMatrix = r.U32(), n = r.U32();
        // Each glyph takes 10 bytes: a 16-bit index and a position of two floats. All indexes come
        // first, then all positions.
        if (!b || !f || !r.Ok() || n > r.Left() / 10) return;
        std::vector<WORD> glyphs(n);
        for (WORD& gl : glyphs)
            gl = r.U16();
        if (!readPoints(r, n, 0, pts)) return;
        Matrix m;
        if (hasMatrix) m = readMatrix(r);
        if (r.Ok())
            g.DrawDriverString(glyphs.data(), INT(n), f->font.get(), b, pts.data(), INT(options),
                               hasMatrix ? &m : nullptr);
        return;
    }
    case kSetAntiAliasMode: {
        // Bit 0 switches smoothing on and the bits above it hold the mode. Flags of 4 give mode 2,
        // high quality; bit 0 or a mode from 4 up gives antialiasing, the rest none.
        const int mode = (flags >> 1) & 0x7F;
        g.SetSmoothingMode((flags & 1) || mode >= 4 ? SmoothingMode::AntiAlias
                           : mode == 2              ? SmoothingMode::HighQuality
                                                    : SmoothingMode::None);
        return;
    }
    case kSetTextRenderingHint:
        // A value out of range is ignored and the present setting stays; the three settings below
        // do the same.
        if ((flags & 0xFF) <= 5) g.SetTextRenderingHint(TextRenderingHint(flags & 0xFF));
        return;
    case kSetInterpolationMode:
        if ((flags & 0xFF) <= 7) g.SetInterpolationMode(InterpolationMode(flags & 0xFF));
        return;
    case kSetPixelOffsetMode:
        if ((flags & 0xFF) <= 4) g.SetPixelOffsetMode(PixelOffsetMode(flags & 0xFF));
        return;
    case kSetCompositingMode:
        if ((flags & 0xFF) <= 1) g.SetCompositingMode(CompositingMode(flags & 0xFF));
        return;
    case kSave:
    case kBeginContainerNoParams: {
        const uint32_t index = r.U32();
        if (r.Ok()) saves[index] = g.Save();
        return;
    }
    case kBeginContainer: {
        const RectF dest = readRectF(r), src = readRectF(r);
        const uint32_t index = r.U32();
        if (!r.Ok()) return;
        // Saved before the rectangles are checked, so that the matching end of the container finds
        // its entry even when the rectangles are unusable.
        saves[index] = g.Save();
        if (!IsFinite(dest) || !IsFinite(src) || src.Width == 0 || src.Height == 0) return;
        // The source rectangle, in the container's unit, onto the destination.
        const Unit unit = unitOf((flags >> 8) & 0xFF);
        // Pixels per source unit. At 96 dpi a source 2 inches wide is 192 pixels; drawn onto 384
        // the scale is 2. The offsets need no k because it cancels out there.
        double k = 1;
        const double dpi = g.GetDpiX();
        if (unit == Unit::Point) k = dpi / 72;
        if (unit == Unit::Inch) k = dpi;
        if (unit == Unit::Document) k = dpi / 300;
        if (unit == Unit::Millimeter) k = dpi / 25.4;
        Matrix m(float(dest.Width / (src.Width * k)), 0, 0, float(dest.Height / (src.Height * k)),
                 float(dest.X - src.X * dest.Width / src.Width),
                 float(dest.Y - src.Y * dest.Height / src.Height));
        g.MultiplyTransform(&m, MatrixOrder::Prepend);
        return;
    }
    case kRestore:
    case kEndContainer: {
        const uint32_t index = r.U32();
        auto it = r.Ok() ? saves.find(index) : saves.end();
        if (it == saves.end()) return;
        const GraphicsState s = it->second;
        g.Restore(s);
        // Drops the restored state and those saved after it, which are no longer valid in g. This
        // relies on later saves having larger values: with 10, 11 and 12 held, restoring 11 leaves
        // only 10.
        for (auto k = saves.begin(); k != saves.end();)
            k = k->second >= s ? saves.erase(k) : std::next(k);
        return;
    }
    case kSetWorldTransform: {
        const Matrix m = readMatrix(r);
        if (r.Ok()) g.SetTransform(&m);
        return;
    }
    case kResetWorldTransform:
        g.ResetTransform();
        return;
    case kMultiplyWorldTransform: {
        const Matrix m = readMatrix(r);
        // The flag applies the new matrix after the present transform; without it the matrix acts
        // first, on the coordinates of the records that follow. The other transform records use
        // the same flag.
        if (r.Ok()) g.MultiplyTransform(&m, (flags & 0x2000) ? MatrixOrder::Append : MatrixOrder::Prepend);
        return;
    }
    case kTranslateWorldTransform:
    case kScaleWorldTransform: {
        const float x = r.F32(), y = r.F32();
        if (!r.Ok()) return;
        const MatrixOrder order = (flags & 0x2000) ? MatrixOrder::Append : MatrixOrder::Prepend;
        if (type == kTranslateWorldTransform)
            g.TranslateTransform(x, y, order);
        else
            g.ScaleTransform(x, y, order);
        return;
    }
    case kRotateWorldTransform: {
        const float a = r.F32();
        if (r.Ok()) g.RotateTransform(a, (flags & 0x2000) ? MatrixOrder::Append : MatrixOrder::Prepend);
        return;
    }
    case kSetPageTransform: {
        const float scale = r.F32();
        if (!r.Ok()) return;
        const Unit u = unitOf(flags & 0xFF);
        // World is not a valid page unit, so it is set as pixels. A scale that is zero, negative
        // or not finite leaves the present one.
        g.SetPageUnit(u == Unit::World ? Unit::Pixel : u);
        if (scale > 0 && std::isfinite(scale)) g.SetPageScale(scale);
        return;
    }
    case kResetClip:
        g.ResetClip();
        return;
    case kSetClipRect: {
        const RectF rc = readRectF(r);
        if (!r.Ok()) return;
        // The rectangle is wrapped as a region node so that it goes through the same combining
        // code as paths and regions. The mode is in bits 8 to 11 of the flags.
        RegionNode n;
        n.type = kNodeRect;
        n.rect = rc;
        clip(n, CombineMode((flags >> 8) & 0xF));
        return;
    }
    case kSetClipPath: {
        const Object* o = object(flags & 0xFF, Object::Path);
        if (!o) return;
        RegionNode n;
        n.type = kNodePath;
        // The node owns its path and deletes it at the end of this case, so it gets a clone and
        // the table keeps its own.
        n.path.reset(o->path->Clone());
        if (n.path) clip(n, CombineMode((flags >> 8) & 0xF));
        return;
    }
    case kSetClipRegion: {
        const Object* o = object(flags & 0xFF, Object::Region);
        if (o) clip(*o->region, CombineMode((flags >> 8) & 0xF));
        return;
    }
    case kOffsetClip: {
        const float dx = r.F32(), dy = r.F32();
        if (r.Ok()) g.TranslateClip(dx, dy);
        return;
    }
    default:
        return; // not drawn: skipped
    }
}

EmfPlusPlayer::EmfPlusPlayer(Graphics& g, const MetafileInfo& info) : s_(std::make_unique<State>(g, info)) {}

EmfPlusPlayer::~EmfPlusPlayer() = default;

bool EmfPlusPlayer::Active() const
{
    return s_->active;
}

bool EmfPlusPlayer::GdiEnabled() const
{
    return s_->gdiEnabled;
}

// Walks the records, each with a 12-byte head of type, flags, whole size and data size, and hands
// each one's data to record. It stops at a head that does not add up or when the budget is spent.
// As the state belongs to the player, a later call carries on with the same objects and settings.
void EmfPlusPlayer::Play(Reader records)
{
    PlayBudget& budget = CurrentBudget();
    while (records.Left() >= 12) {
        const size_t at = records.Pos();
        const uint16_t type = records.U16(), flags = records.U16();
        const uint32_t size = records.U32(), dataSize = records.U32();
        // The head has been read, so its 12 bytes are added back to what is left. A size of at
        // least 12 also guarantees that the loop moves forward.
        if (size < 12 || size > records.Left() + 12 || dataSize > size - 12) return;
        Reader data = records.Sub(at + 12, dataSize);
        // Moves on by the whole size, which may include padding after the data, and does so before
        // playing, so the record's own reading cannot disturb the walk.
        records.Seek(at + size);
        if (!budget.Charge(size)) return;
        if (type == kHeader) {
            if (dataSize >= 16) s_->active = true;
            continue;
        }
        if (!s_->active) continue;
        // Set ahead of the end-of-file check, so that record also switches it off.
        s_->gdiEnabled = type == kGetDC;
        if (type == kEndOfFile) continue;
        s_->record(type, flags, data);
    }
}

} // namespace Qel::Gdiplus::Mf
