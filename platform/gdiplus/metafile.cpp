// Metafile pictures: their headers, the handles they are held by, and the
// set-up of a drawing (frame to target rectangle, nesting and work bounds).
#include "platform/gdiplus/metafile.h"

#include "platform/gdiplus/internal.h"
#include "platform/gdiplus/metafile_play.h"

#include <algorithm>
#include <cairo.h>
#include <map>
#include <mutex>
#include <new>

namespace Qel::Gdiplus {

namespace {

// ---- handles ----

// The objects behind the handles, by handle value. Handle values count up
// and are never given twice, so a stale or foreign value is simply not found.
struct HandleEntry
{
    // Lookups compare the kind as well as the value, so a bitmap handle passed to a metafile
    // function counts as not found.
    enum Kind : int
    {
        Emf,
        Wmf,
        Bitmap
    } kind;
    std::shared_ptr<const std::vector<BYTE>> bytes; // metafiles; bitmaps: their rows
    // Set for bitmaps; metafile entries leave both at 0 because their size comes from their own
    // header.
    INT width = 0, height = 0;
};

// Guards both the table and the counter below. The functions that touch them take it for their
// whole body, so they must not call one another.
std::mutex g_handleLock;
uintptr_t g_nextHandle = 0x1000;
std::map<uintptr_t, std::unique_ptr<HandleEntry>>& handleTable()
{
    // Built on the first call, so code that runs during static initialisation elsewhere already
    // finds a working table.
    static std::map<uintptr_t, std::unique_ptr<HandleEntry>> table;
    return table;
}

template <class H>
H addHandle(std::unique_ptr<HandleEntry> entry)
{
    std::lock_guard<std::mutex> g(g_handleLock);
    // The counter moves before the insertion, so the first handle is 0x1010 and a failed insertion
    // merely uses up a value. Handles start well above 0, which leaves null free to mean failure.
    const uintptr_t key = g_nextHandle += 0x10;
    try {
        handleTable().emplace(key, std::move(entry));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return reinterpret_cast<H>(key);
}

std::shared_ptr<const std::vector<BYTE>> handleBytes(const void* handle, HandleEntry::Kind kind,
                                                     INT* width = nullptr, INT* height = nullptr)
{
    // The handle is used purely as a key and is not dereferenced, so a stale value does no harm.
    // The returned pointer shares ownership: the bytes stay valid after the lock is released and
    // even after another thread deletes the handle. Width and height are written only when the
    // entry is found.
    std::lock_guard<std::mutex> g(g_handleLock);
    auto it = handleTable().find(reinterpret_cast<uintptr_t>(handle));
    if (it == handleTable().end() || it->second->kind != kind) return nullptr;
    if (width) *width = it->second->width;
    if (height) *height = it->second->height;
    return it->second->bytes;
}

BOOL removeHandle(const void* handle, HandleEntry::Kind kind)
{
    std::lock_guard<std::mutex> g(g_handleLock);
    auto it = handleTable().find(reinterpret_cast<uintptr_t>(handle));
    if (it == handleTable().end() || it->second->kind != kind) return FALSE;
    // This drops the table's share of the bytes. Pictures made from the handle, and copies made by
    // CopyMetaFileW(), hold shares of their own and go on working.
    handleTable().erase(it);
    return TRUE;
}

std::shared_ptr<const std::vector<BYTE>> copyBytes(const BYTE* data, size_t size)
{
    try {
        return std::make_shared<const std::vector<BYTE>>(data, data + size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

UINT copyOut(const std::vector<BYTE>& bytes, UINT size, void* data)
{
    // Callers ask twice: first without a buffer to learn the size, then with one of at least that
    // size. A buffer that is too small gets 0 and stays untouched, so there is no partial copy.
    if (!data || size == 0) return UINT(bytes.size());
    if (size < bytes.size()) return 0;
    std::memcpy(data, bytes.data(), bytes.size());
    return UINT(bytes.size());
}

// ---- headers ----

uint32_t metafileRd32(const BYTE* p)
{
    // Assembles little-endian bytes one at a time, which works on any host byte order and at
    // unaligned addresses. The caller must have made sure that four bytes are there.
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

constexpr uint32_t kEmfSignature = 0x464D4520;   // " EMF"
constexpr uint32_t kEmfPlusComment = 0x2B464D45; // "EMF+"
constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;

bool parseEmf(const BYTE* data, size_t size, Mf::MetafileInfo& info)
{
    Mf::Reader r(data, size);
    if (r.U32() != 1) return false;
    const uint32_t headerSize = r.U32();
    // 88 bytes is the basic header read below. The size also locates the first record, so it has
    // to lie within the data and be a multiple of 4, as record sizes are.
    if (headerSize < 88 || headerSize > size || headerSize % 4) return false;
    const int32_t bl = r.I32(), bt = r.I32(), br = r.I32(), bb = r.I32();
    const int32_t fl = r.I32(), ft = r.I32(), fr = r.I32(), fb = r.I32();
    if (r.U32() != kEmfSignature) return false;
    r.Skip(4 + 4 + 4); // version, bytes, records
    info.handles = r.U16();
    r.Skip(2 + 4 + 4 + 4); // reserved, description, palette entries
    const int32_t devX = r.I32(), devY = r.I32(), mmX = r.I32(), mmY = r.I32();
    if (!r.Ok()) return false;
    // Pixels per millimetre of the reference device, or 96 per inch when the header gives no
    // usable size. A device of 1920 pixels over 508 mm has 3.78 per millimetre, and times 25.4
    // that is 96 dpi.
    double ppmX = devX > 0 && mmX > 0 ? double(devX) / mmX : 96 / 25.4;
    double ppmY = devY > 0 && mmY > 0 ? double(devY) / mmY : 96 / 25.4;
    info.dpiX = float(ppmX * 25.4);
    info.dpiY = float(ppmY * 25.4);
    if (headerSize >= 108) {
        // The extension's micrometres give the device's size more exactly.
        r.Seek(100);
        const int32_t umX = r.I32(), umY = r.I32();
        if (r.Ok() && umX > 0 && umY > 0 && devX > 0 && devY > 0) {
            ppmX = double(devX) * 1000 / umX;
            ppmY = double(devY) * 1000 / umY;
        }
    }
    info.pixelsPerMmX = ppmX;
    info.pixelsPerMmY = ppmY;
    // The frame (hundredths of a millimetre) in reference-device pixels; the
    // bounds (device pixels, inclusive) when the frame is empty, or when the
    // frame holds nothing of what the bounds say is drawn (writers that draw
    // at negative device coordinates, y upwards, may give the frame as if
    // the picture lay at positive ones: the frame would show none of it).
    const bool boundsValid = br >= bl && bb >= bt;
    // Tests whether frame and bounds overlap. The bounds are inclusive, so 1 is added to their far
    // edges. A frame from 0 to 40 pixels with bounds from -30 to -1 fails, because 0 is not below
    // -1 + 1, and the bounds are used instead.
    const auto holdsBounds = [&] {
        const double l = fl * ppmX / 100, t = ft * ppmY / 100, rt = fr * ppmX / 100, b = fb * ppmY / 100;
        return l < double(br) + 1 && double(bl) < rt && t < double(bb) + 1 && double(bt) < b;
    };
    if (fr > fl && fb > ft && (!boundsValid || holdsBounds())) {
        info.left = fl * ppmX / 100;
        info.top = ft * ppmY / 100;
        info.right = fr * ppmX / 100;
        info.bottom = fb * ppmY / 100;
    } else if (boundsValid) {
        info.left = bl;
        info.top = bt;
        info.right = double(br) + 1;
        info.bottom = double(bb) + 1;
    } else {
        // With neither frame nor bounds a unit square stands in, since PlayMetafile() refuses a
        // frame without positive width and height.
        info.left = info.top = 0;
        info.right = info.bottom = 1;
    }
    info.type = MetafileType::Emf;
    // An EMF+ header in the comment right after the header makes it an EMF+ file.
    const BYTE* c = r.At(headerSize, 16 + 28);
    // The 44 bytes are a comment record's 16 (type, size, data size, identifier) followed by a
    // 28-byte EMF+ header record. At offset 16 the low half holds the record type and the high
    // half its flags, whose lowest bit marks a file that also has plain EMF records for the same
    // picture.
    if (c && metafileRd32(c) == 70 && metafileRd32(c + 4) >= 16 + 28 &&
        metafileRd32(c + 12) == kEmfPlusComment && (metafileRd32(c + 16) & 0xFFFF) == 0x4001 &&
        metafileRd32(c + 20) >= 28) {
        const bool dual = (metafileRd32(c + 16) >> 16) & 1;
        info.type = dual ? MetafileType::EmfPlusDual : MetafileType::EmfPlusOnly;
        const uint32_t dx = metafileRd32(c + 36), dy = metafileRd32(c + 40);
        // A resolution outside this range is ignored and the values from the EMF header stay in
        // force.
        if (dx > 0 && dx <= 100000 && dy > 0 && dy <= 100000) {
            info.plusDpiX = float(dx);
            info.plusDpiY = float(dy);
            info.dpiX = float(dx);
            info.dpiY = float(dy);
            // The frame stays in reference-device pixels for playing; these factors convert only
            // the size that is reported. With a 96 dpi device and an EMF+ resolution of 192 the
            // factor is 2, so a frame 100 pixels wide is reported as 200.
            info.reportScaleX = dx / (ppmX * 25.4);
            info.reportScaleY = dy / (ppmY * 25.4);
        }
    }
    return true;
}

// The window a plain Windows metafile sets up before it draws, or else the
// extent of what it draws (the mapping modes with y upwards are turned over,
// as the player turns them).
void scanWmfFrame(const BYTE* data, size_t size, Mf::MetafileInfo& info)
{
    // Relies on info.firstRecord, and on the caller having filled in a default frame and
    // resolution, because only what the scan finds is overwritten.
    Mf::Reader r(data, size);
    r.Seek(info.firstRecord);
    bool haveOrg = false, haveExt = false, haveBounds = false;
    double orgX = 0, orgY = 0, extX = 0, extY = 0;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int mapMode = 0;
    // Widens the extent by one point. The y flip follows the mapping mode in force when the point
    // is drawn, so a later change of mode doesn't touch points already added.
    auto add = [&](double x, double y) {
        if (mapMode >= 2 && mapMode <= 6) y = -y;
        if (!haveBounds) {
            x0 = x1 = x;
            y0 = y1 = y;
            haveBounds = true;
        }
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
    };
    for (int records = 0; r.Left() >= 6 && records < 1000000; ++records) {
        const size_t at = r.Pos();
        const uint32_t words = r.U32();
        const uint16_t fn = r.U16();
        // Sizes count 16-bit words and include the 3 words just read, hence the + 3: a 5-word
        // record with 4 bytes left gives 4 / 2 + 3 = 5 and fits. A size below 3 could not even
        // cover its own header, and a size of 0 would keep the scan on the same record.
        if (fn == 0 || words < 3 || words > r.Left() / 2 + 3) break;
        // The parameters get a reader of their own, limited to this record, while r jumps to the
        // next one. A record with too few parameters therefore can't read into its neighbour or
        // upset the walk.
        Mf::Reader p = r.Sub(at + 6, size_t(words) * 2 - 6);
        r.Seek(at + size_t(words) * 2);
        switch (fn) {
        case 0x0103: // SETMAPMODE
            mapMode = p.I16();
            break;
        case 0x020B: // SETWINDOWORG
            // Once an extent has been set or something has been drawn, later window changes are
            // ignored, as they position parts of the picture and not the whole. Parameters are
            // stored last first, so y is read before x.
            if (!haveExt && !haveBounds) {
                orgY = p.I16();
                orgX = p.I16();
                haveOrg = true;
            }
            break;
        case 0x020C: // SETWINDOWEXT
            if (!haveExt && !haveBounds) {
                extY = p.I16();
                extX = p.I16();
                // An extent with a zero side doesn't count, and a later record may still supply
                // one.
                haveExt = extX != 0 && extY != 0;
            }
            break;
        case 0x0213: // LINETO
        case 0x0214: // MOVETO
        {
            // Initialisers in one declaration run from left to right, so y is read first, as
            // stored. Passing the two reads straight to add() would leave their order open.
            const double y = p.I16(), x = p.I16();
            if (p.Ok()) add(x, y);
            break;
        }
        case 0x041B: // RECTANGLE
        case 0x0418: // ELLIPSE
        case 0x0416: // (clip rectangles are not drawing)
            if (fn != 0x0416) {
                // Stored in reverse: bottom, right, top, left. The order of these declarators must
                // stay as it is.
                const double b = p.I16(), rt = p.I16(), t = p.I16(), l = p.I16();
                if (p.Ok()) {
                    add(l, t);
                    add(rt, b);
                }
            }
            break;
        case 0x0324: // POLYGON
        case 0x0325: // POLYLINE
        {
            // Unlike the records above, point arrays store x before y. A negative count skips the
            // loop, and a count larger than the record ends with its data.
            const int n = p.I16();
            for (int i = 0; i < n && p.Left() >= 4; ++i) {
                const double x = p.I16(), y = p.I16();
                add(x, y);
            }
            break;
        }
        case 0x0538: // POLYPOLYGON
        {
            // The point counts of all polygons come first, then their points in one run. The
            // extent doesn't depend on where one polygon ends, so a total is enough.
            const int polys = p.U16();
            long total = 0;
            for (int i = 0; i < polys && p.Left() >= 2; ++i)
                total += p.U16();
            for (long i = 0; i < total && p.Left() >= 4; ++i) {
                const double x = p.I16(), y = p.I16();
                add(x, y);
            }
            break;
        }
        default:
            break;
        }
    }
    // The declared window wins over the drawn extent, except in the fixed mapping modes, where
    // units have a set size and the window extent doesn't scale. Negative extents are put in
    // order: origin 100 with extent -300 gives -200 to 100. If neither source has an area, the
    // caller's default frame remains.
    if (haveExt && (mapMode < 2 || mapMode > 6)) {
        info.left = std::min(orgX, orgX + extX);
        info.right = std::max(orgX, orgX + extX);
        info.top = std::min(orgY, orgY + extY);
        info.bottom = std::max(orgY, orgY + extY);
        (void)haveOrg;
    } else if (haveBounds && x1 > x0 && y1 > y0) {
        info.left = x0;
        info.top = y0;
        info.right = x1;
        info.bottom = y1;
    }
    // Units of the fixed mapping modes have a size of their own.
    static const float kUnitsPerInch[7] = {0, 0, 254, 2540, 100, 1000, 1440};
    // The mode set last decides. Mode 2, for instance, has units of a tenth of a millimetre, thus
    // 254 to the inch, and mode 6 has 1440 twips.
    if (mapMode >= 2 && mapMode <= 6) info.dpiX = info.dpiY = kUnitsPerInch[mapMode];
}

// ---- Windows metafiles that carry an enhanced one ----

constexpr uint16_t kWmfEscape = 0x0626;
constexpr uint16_t kEscapeEnhancedMetafile = 0x000F;
constexpr uint32_t kWmfComment = 0x43464D57; // "WMFC"
// The bytes of an enhanced-metafile comment before its share of the
// enhanced metafile, and the largest share one comment carries.
constexpr size_t kEmfCommentHead = 34;
constexpr size_t kEmfCommentShare = 8192;

uint16_t metafileRd16(const BYTE* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}

// The enhanced metafile the comment records of a Windows metafile carry
// whole, when the metafile holds nothing but those comments; empty
// otherwise (records of its own draw as they are).
std::vector<BYTE> carriedEmf(const BYTE* data, size_t size, size_t firstRecord)
{
    // Collects the shares in file order. A foreign record, a malformed comment or a missing end
    // makes the result empty, so the caller plays the Windows records themselves and not half a
    // picture.
    std::vector<BYTE> emf;
    size_t at = firstRecord;
    uint32_t total = 0, count = 0;
    bool started = false, ended = false;
    while (at + 6 <= size) {
        const uint32_t words = metafileRd32(data + at);
        const uint16_t function = metafileRd16(data + at + 4);
        // After this test the whole record lies inside the data, which the unchecked reads below
        // depend on. A size under 3 words would not cover the record's own header.
        if (words < 3 || words > (size - at) / 2) return {};
        if (function == 0) {
            ended = true;
            break;
        }
        if (function != kWmfEscape || words * 2 < 10) return {};
        const BYTE* escape = data + at + 6;
        // An escape starts with its number and a byte count, two bytes each, and the comment
        // follows. The count must cover the 34-byte comment head and, with those 4 bytes, fit the
        // record's parameters.
        const size_t bytes = metafileRd16(escape + 2);
        if (metafileRd16(escape) != kEscapeEnhancedMetafile || bytes < kEmfCommentHead ||
            4 + bytes > size_t(words) * 2 - 6)
            return {};
        const BYTE* comment = escape + 4;
        if (metafileRd32(comment) != kWmfComment || metafileRd32(comment + 4) != 1) return {};
        // These offsets match the order in which windowsMetafileCarrying() writes the fields; a
        // change to one side needs the same change on the other.
        const uint32_t records = metafileRd32(comment + 18), share = metafileRd32(comment + 22);
        const uint32_t whole = metafileRd32(comment + 30);
        if (!started) {
            total = whole;
            count = records;
            started = true;
        }
        // The collected size never exceeds total, because each share is checked before it is
        // appended, so the subtraction can't wrap. The first comment fixes the total size and the
        // comment count, and later ones have to agree with it.
        if (whole != total || records != count || share > bytes - kEmfCommentHead ||
            share > total - emf.size())
            return {};
        emf.insert(emf.end(), comment + kEmfCommentHead, comment + kEmfCommentHead + share);
        at += size_t(words) * 2;
    }
    Mf::MetafileInfo inner;
    // The result must itself parse as an enhanced metafile. Besides refusing damaged data, this
    // ends the recursion in decodeShared() after one step, since Windows metafiles are the only
    // ones it unpacks.
    if (!ended || !started || emf.size() != total || !Mf::ParseMetafileInfo(emf.data(), emf.size(), inner) ||
        inner.type == MetafileType::Wmf || inner.type == MetafileType::WmfPlaceable)
        return {};
    return emf;
}

void metafilePut16(std::vector<BYTE>& out, uint16_t value)
{
    out.push_back(BYTE(value));
    out.push_back(BYTE(value >> 8));
}

void metafilePut32(std::vector<BYTE>& out, uint32_t value)
{
    metafilePut16(out, uint16_t(value));
    metafilePut16(out, uint16_t(value >> 16));
}

// A Windows metafile (in memory, no placeable header) of comment records
// carrying the enhanced metafile, in shares of at most 8192 bytes, with
// the check word of the whole: the complement of all its words exclusive-
// ored.
std::vector<BYTE> windowsMetafileCarrying(const std::vector<BYTE>& emf)
{
    uint16_t check = 0;
    for (size_t i = 0; i + 1 < emf.size(); i += 2)
        check ^= metafileRd16(emf.data() + i);
    // An odd last byte counts as a word whose high byte is 0.
    if (emf.size() % 2) check ^= emf.back();
    check = uint16_t(~check);
    // Rounds up: 20000 bytes make 3 shares of 8192, 8192 and 3616 bytes.
    const size_t shares = (emf.size() + kEmfCommentShare - 1) / kEmfCommentShare;
    std::vector<BYTE> out;
    // Room for the 18-byte header, 10 bytes of record and escape head plus a possible padding byte
    // for each share, and the 6-byte end record.
    out.reserve(18 + emf.size() + shares * (10 + kEmfCommentHead + 1) + 6);
    for (int i = 0; i < 9; ++i) // the header, filled in below
        metafilePut16(out, 0);
    // Starts at the size of the end record, which is written after the loop and is the smallest
    // there is.
    uint32_t largest = 3;
    for (size_t at = 0; at < emf.size(); at += kEmfCommentShare) {
        const size_t share = std::min(kEmfCommentShare, emf.size() - at);
        const size_t bytes = kEmfCommentHead + share;
        // Three words for size and function, two for the escape number and byte count, then the
        // data rounded up to whole words. A full share has 34 + 8192 = 8226 bytes and so 3 + 2 +
        // 4113 = 4118 words.
        const uint32_t words = uint32_t(3 + 2 + (bytes + 1) / 2);
        largest = std::max(largest, words);
        metafilePut32(out, words);
        metafilePut16(out, kWmfEscape);
        metafilePut16(out, kEscapeEnhancedMetafile);
        metafilePut16(out, uint16_t(bytes));
        metafilePut32(out, kWmfComment);
        metafilePut32(out, 1);       // an enhanced metafile
        metafilePut32(out, 0x10000); // its version
        metafilePut16(out, check);
        metafilePut32(out, 0); // flags
        metafilePut32(out, uint32_t(shares));
        metafilePut32(out, uint32_t(share));
        // The bytes still to come after this share: 11808, 3616 and 0 for a metafile of 20000
        // bytes.
        metafilePut32(out, uint32_t(emf.size() - at - share));
        metafilePut32(out, uint32_t(emf.size()));
        out.insert(out.end(), emf.begin() + ptrdiff_t(at), emf.begin() + ptrdiff_t(at + share));
        // Records consist of whole words, so an odd share is padded. The byte count written above
        // leaves the padding out.
        if (bytes % 2) out.push_back(0);
    }
    metafilePut32(out, 3); // the end
    metafilePut16(out, 0);
    // The header is patched last because the total size and the largest record are known only now.
    // Both are 32-bit word counts, written as a low and a high half.
    const auto set16 = [&](size_t at, uint16_t value) {
        out[at] = BYTE(value);
        out[at + 1] = BYTE(value >> 8);
    };
    set16(0, 1);      // in memory
    set16(2, 9);      // header words
    set16(4, 0x0300); // version
    set16(6, uint16_t(out.size() / 2));
    set16(8, uint16_t((out.size() / 2) >> 16));
    set16(10, 0); // objects
    set16(12, uint16_t(largest));
    set16(14, uint16_t(largest >> 16));
    return out;
}

bool parseWmf(const BYTE* data, size_t size, Mf::MetafileInfo& info)
{
    Mf::Reader r(data, size);
    size_t at = 0;
    // The placeable header takes 22 bytes in front of the ordinary one. Seeking to 6 passes the
    // key and a handle field and reaches the bounding box. The corners may come in either order
    // and are sorted, but a box without area or a zero unit count is refused, as neither can give
    // a size.
    if (size >= 22 && metafileRd32(data) == kPlaceableKey) {
        r.Seek(6);
        const int16_t l = r.I16(), t = r.I16(), rt = r.I16(), b = r.I16();
        const uint16_t inch = r.U16();
        if (!r.Ok() || inch == 0 || l == rt || t == b) return false;
        info.left = std::min(l, rt);
        info.right = std::max(l, rt);
        info.top = std::min(t, b);
        info.bottom = std::max(t, b);
        info.dpiX = info.dpiY = inch;
        info.placeable = true;
        at = 22;
    }
    r.Seek(at);
    const uint16_t type = r.U16(), headerWords = r.U16();
    r.Skip(2 + 4); // version, size
    info.handles = r.U16();
    // Type 1 is a metafile in memory and 2 one from disk. The header has to be exactly 9 words,
    // which is why the records start 18 bytes further on.
    if (!r.Ok() || (type != 1 && type != 2) || headerWords != 9) return false;
    info.firstRecord = at + 18;
    info.type = info.placeable ? MetafileType::WmfPlaceable : MetafileType::Wmf;
    // Nothing in a plain header tells the size, so a unit square at 96 dpi is set first and the
    // scan then replaces what it can. It has to run after firstRecord is known.
    if (!info.placeable) {
        info.dpiX = info.dpiY = 96;
        info.left = info.top = 0;
        info.right = info.bottom = 1;
        scanWmfFrame(data, size, info);
    }
    return true;
}

// ---- the picture ----

class MetafilePicture : public VectorPicture
{
public:
    MetafilePicture(std::shared_ptr<const std::vector<BYTE>> bytes, const Mf::MetafileInfo& info)
        : bytes_(std::move(bytes)), info_(info)
    {
        // The pixel size at the reported resolution; a frame beyond the
        // largest picture side keeps its proportions at a lower resolution.
        const double sx = info_.reportScaleX, sy = info_.reportScaleY;
        double w = (info_.right - info_.left) * sx, h = (info_.bottom - info_.top) * sy;
        x_ = info_.left * sx;
        y_ = info_.top * sy;
        // A frame with twice the allowed side gives 2: size, origin and resolution are all halved,
        // so the size in inches stays the same. The frame in info_ is left alone, as playing
        // scales it to whatever target is asked for.
        const double over = std::max(w, h) / kMaxImageSide;
        if (over > 1) {
            w /= over;
            h /= over;
            x_ /= over;
            y_ /= over;
            info_.dpiX = float(info_.dpiX / over);
            info_.dpiY = float(info_.dpiY / over);
        }
        // Rounds to whole pixels, with at least one, so that a thin picture doesn't vanish.
        width_ = std::max(1.0, std::round(w));
        height_ = std::max(1.0, std::round(h));
    }
    double Width() const override { return width_; }
    double Height() const override { return height_; }
    double X() const override { return x_; }
    double Y() const override { return y_; }
    bool Render(cairo_t* cr, double width, double height) const override
    {
        return Mf::PlayMetafile(cr, bytes_->data(), bytes_->size(), info_, width, height);
    }
    const Mf::MetafileInfo& Info() const { return info_; }
    const std::vector<BYTE>& Bytes() const { return *bytes_; }

private:
    // Shared with the handle table when the picture comes from a handle, so deleting that handle
    // leaves the picture intact.
    std::shared_ptr<const std::vector<BYTE>> bytes_;
    Mf::MetafileInfo info_;
    double width_ = 1, height_ = 1, x_ = 0, y_ = 0;
};

Status decodeShared(std::shared_ptr<const std::vector<BYTE>> bytes, DecodedPicture& out,
                    const WmfPlaceableFileHeader* placeable = nullptr)
{
    // Null stands for an unknown handle or a copy that ran out of memory; the two are not told
    // apart here.
    if (!bytes || bytes->empty()) return Status::InvalidArgument;
    Mf::MetafileInfo info;
    if (!Mf::ParseMetafileInfo(bytes->data(), bytes->size(), info)) return Status::UnknownImageFormat;
    // A Windows metafile that only carries an enhanced one draws as that.
    if (info.type == MetafileType::Wmf || info.type == MetafileType::WmfPlaceable) {
        std::vector<BYTE> carried = carriedEmf(bytes->data(), bytes->size(), info.firstRecord);
        if (!carried.empty()) {
            std::shared_ptr<const std::vector<BYTE>> emf = copyBytes(carried.data(), carried.size());
            if (!emf) return Status::OutOfMemory;
            // A placeable header given by the caller is not passed on, because the enhanced
            // metafile brings its own frame.
            return decodeShared(std::move(emf), out);
        }
    }
    // A header inside the data takes precedence over the one given beside it.
    if (placeable && !info.placeable) {
        // A header given beside the records frames them as a placeable file would.
        if (placeable->Inch <= 0 || placeable->Left == placeable->Right ||
            placeable->Top == placeable->Bottom)
            return Status::InvalidArgument;
        info.left = std::min(placeable->Left, placeable->Right);
        info.right = std::max(placeable->Left, placeable->Right);
        info.top = std::min(placeable->Top, placeable->Bottom);
        info.bottom = std::max(placeable->Top, placeable->Bottom);
        info.dpiX = info.dpiY = placeable->Inch;
        info.placeable = true;
        info.type = MetafileType::WmfPlaceable;
    }
    try {
        out.vector = std::make_shared<MetafilePicture>(std::move(bytes), info);
    } catch (const std::bad_alloc&) {
        return Status::OutOfMemory;
    }
    // The resolution is read back from the picture, whose constructor may have lowered it for an
    // oversized frame. The cast is sound because the object was created just above.
    const auto& pic = static_cast<const MetafilePicture&>(*out.vector);
    out.dpiX = pic.Info().dpiX;
    out.dpiY = pic.Info().dpiY;
    out.rawFormat = info.type == MetafileType::Wmf || info.type == MetafileType::WmfPlaceable
                        ? ImageFormatWMF
                        : ImageFormatEMF;
    out.pixelFormat = PixelFormat32bppRGB;
    return Status::Ok;
}

const MetafilePicture* pictureOf(const ImageData& d)
{
    // Gives null both when there is no vector picture, as after a failed load, and when it is of
    // another class.
    return dynamic_cast<const MetafilePicture*>(d.vector.get());
}

} // namespace

// ---- layer ----

namespace Mf {

bool ParseMetafileInfo(const BYTE* data, size_t size, MetafileInfo& info)
{
    // Starting from defaults keeps values of an earlier parse from surviving a failed or partial
    // one.
    info = MetafileInfo();
    if (!data || size < 18) return false;
    // Both formats can begin with the 16-bit value 1. A Windows metafile has its header size of 9
    // in the next word, so its first 32 bits don't equal 1, and the signature at offset 40 settles
    // the matter.
    if (size >= 88 && metafileRd32(data) == 1 && metafileRd32(data + 40) == kEmfSignature)
        return parseEmf(data, size, info);
    return parseWmf(data, size, info);
}

PlayBudget& CurrentBudget()
{
    // One budget for each thread, so metafiles nested in one another draw on the same allowance
    // while drawings on other threads don't affect it.
    thread_local PlayBudget budget;
    return budget;
}

bool PlayMetafile(_cairo* cr, const BYTE* data, size_t size, const MetafileInfo& info, double width,
                  double height)
{
    PlayBudget& budget = CurrentBudget();
    if (budget.depth >= kMaxNesting) return false;
    // Only the outermost metafile fills the budget, with the base plus four times its size; a file
    // of 1000 bytes adds 4000. Nested ones spend what is left, so nesting can't multiply the work.
    if (budget.depth == 0) budget.bytesLeft = kBaseBudget + 4 * int64_t(size);
    if (budget.bytesLeft <= 0) return false;
    const double fw = info.right - info.left, fh = info.bottom - info.top;
    // Written as negated comparisons so that NaN is refused too, since a NaN compares false with
    // everything.
    if (!(fw > 0) || !(fh > 0) || !(width > 0) || !(height > 0) || !std::isfinite(width / fw) ||
        !std::isfinite(height / fh))
        return false;
    struct Depth
    {
        // The destructor lowers the depth however the function is left, also by an exception. A
        // count left too high would keep the next outermost drawing on this thread from refilling
        // the budget.
        PlayBudget& b;
        explicit Depth(PlayBudget& budget) : b(budget) { ++b.depth; }
        ~Depth() { --b.depth; }
    } depth(budget);
    cairo_save(cr);
    // Cairo applies the transform added last to points first, so the frame's corner moves to the
    // origin and is then scaled. A frame from 100 to 300 drawn 400 wide has factor 2: 100 goes to
    // 0 and 300 to 400.
    cairo_scale(cr, width / fw, height / fh);
    cairo_translate(cr, -info.left, -info.top);
    const bool wmf = info.type == MetafileType::Wmf || info.type == MetafileType::WmfPlaceable;
    std::unique_ptr<Graphics> g(Graphics::FromCairo(cr, wmf ? 96 : info.plusDpiX, wmf ? 96 : info.plusDpiY));
    if (g) {
        g->SetPageUnit(Unit::Pixel);
        if (wmf)
            PlayWmfRecords(*g, data, size, info);
        else
            PlayEmfRecords(*g, data, size, info);
        // The Graphics is destroyed before the restore, so that whatever its destructor does to
        // the context still falls inside the saved state.
        g.reset();
    }
    cairo_restore(cr);
    return true;
}

std::unique_ptr<Image> DecodeDibFile(const DibFile& file, UINT width, UINT height, RectF& src)
{
    if (!file.data || file.width == 0 || file.height == 0) return nullptr;
    UINT w = UINT(std::min<uint64_t>(file.width, kMaxImageSide)),
         h = UINT(std::min<uint64_t>(file.height, kMaxImageSide));
    // Drawing a 100-pixel part of a 400-pixel file at 50 pixels needs the whole file at 50 * 400 /
    // 100 = 200 pixels. Magnitudes are used because a source rectangle may be mirrored. Without a
    // usable target or source the file's own size, limited to the largest side, is kept.
    if (width > 0 && height > 0 && src.Width != 0 && src.Height != 0 && std::isfinite(src.Width) &&
        std::isfinite(src.Height)) {
        // The whole picture at the scale its source rectangle is drawn (the
        // file itself decodes no larger than its own size).
        w = UINT(std::clamp(std::ceil(double(width) * file.width / std::fabs(src.Width)), 1.0,
                            double(kMaxImageSide)));
        h = UINT(std::clamp(std::ceil(double(height) * file.height / std::fabs(src.Height)), 1.0,
                            double(kMaxImageSide)));
    }
    if (uint64_t(w) * h > kMaxRecolourPixels) {
        // Both sides shrink by the square root of the excess, which keeps the proportions: four
        // times too many pixels halves each side.
        const double fit = std::sqrt(double(kMaxRecolourPixels) / (double(w) * h));
        w = std::max<UINT>(1, UINT(w * fit));
        h = std::max<UINT>(1, UINT(h * fit));
    }
    DecodeBounds bounds;
    bounds.width = w;
    bounds.height = h;
    bounds.wholePixels = kMaxRecolourPixels;
    bounds.pixels = true;
    std::unique_ptr<Image> image(Image::FromMemory(file.data, file.size, bounds));
    if (!image || image->GetWidth() == 0 || image->GetHeight() == 0) return nullptr;
    // The decoded pixels stand for the header's.
    const double kx = double(image->GetWidth()) / file.width, ky = double(image->GetHeight()) / file.height;
    // Callers must draw with the changed rectangle. If a file declared 400 wide was decoded at
    // 200, a source width of 100 becomes 50. The rectangle is left alone when decoding fails.
    src = RectF{float(src.X * kx), float(src.Y * ky), float(src.Width * kx), float(src.Height * ky)};
    return image;
}

std::unique_ptr<Image> DecodeDibParts(const BYTE* info, size_t infoSize, const BYTE* bits, size_t bitsSize,
                                      uint32_t usage, const std::vector<COLORREF>* palette, bool keepAlpha,
                                      DibFile* file)
{
    Reader r(info, infoSize);
    const uint32_t headerSize = r.U32();
    if (!r.Ok() || !bits) return nullptr;
    int64_t width, height;
    uint32_t bpp, compression = 0, used = 0;
    size_t entrySize = 4;
    // The 12-byte header has unsigned 16-bit sides, no compression field and colour entries of 3
    // bytes instead of 4. The longer headers begin with the same 40 bytes, so one branch reads
    // them all.
    if (headerSize == 12) {
        width = r.U16();
        height = r.U16();
        r.Skip(2);
        bpp = r.U16();
        entrySize = 3;
    } else if (headerSize >= 40 && headerSize <= infoSize) {
        width = r.I32();
        height = r.I32();
        r.Skip(2);
        bpp = r.U16();
        compression = r.U32();
        r.Skip(12);
        used = r.U32();
    } else {
        return nullptr;
    }
    if (!r.Ok() || width <= 0 || height == 0) return nullptr;
    // A negative height means that the rows run from top to bottom. The 64-bit type matters, as
    // the smallest 32-bit value has no positive counterpart there.
    const int64_t rows = height < 0 ? -height : height;
    if (compression == 4 || compression == 5) {
        // JPEG or PNG bits: charged for the pixels their file holds (the
        // header's size is only a claim), and placed by the records in the
        // header's pixels.
        PictureInfo held;
        if (!Image::ReadInfo(bits, bitsSize, held) ||
            !CurrentBudget().Charge(
                size_t(std::min<uint64_t>(uint64_t(held.width) * held.height / 4, uint64_t(1) << 40))))
            return nullptr;
        DibFile kept{bits, bitsSize, UINT(std::min<int64_t>(width, UINT32_MAX)),
                     UINT(std::min<int64_t>(rows, UINT32_MAX))};
        // Here null is not a failure: the caller finds the still-encoded file in *file and can
        // decode it later at the size it needs. The entry points into bits, which must outlive it.
        if (file) {
            *file = kept;
            return nullptr;
        }
        RectF whole{0, 0, float(kept.width), float(kept.height)};
        return DecodeDibFile(kept, 0, 0, whole);
    }
    // Decoding is work the drawing pays for like the bytes it plays.
    if (!CurrentBudget().Charge(size_t(std::min<int64_t>(width * rows, int64_t(1) << 40) / 4)))
        return nullptr;
    // Rows are padded to 4 bytes. Five pixels of 24 bits are 120 bits, which gives (120 + 31) / 32
    // = 4 units or 16 bytes.
    const uint64_t rowBytes = ((uint64_t(width) * bpp + 31) / 32) * 4;
    if (compression == 1 || compression == 2) {
        // Run-length bits: no picture beyond what the runs could fill.
        if (uint64_t(width) * uint64_t(rows) > std::max<uint64_t>(uint64_t(bitsSize) * 255, 1u << 22))
            return nullptr;
    } else if (bpp == 0 || rowBytes * uint64_t(rows) > bitsSize) {
        return nullptr;
    }
    if (keepAlpha && bpp == 32 && compression == 0) {
        // Premultiplied pixels with their alpha, as alpha blending takes them.
        std::vector<BYTE> top(size_t(width * rows * 4));
        for (int64_t y = 0; y < rows; ++y) {
            // The output runs from top to bottom, so bottom-up rows are fetched in reverse: of 3
            // rows, output row 0 comes from stored row 2.
            const BYTE* src = bits + size_t((height < 0 ? y : rows - 1 - y) * int64_t(rowBytes));
            BYTE* dst = top.data() + size_t(y * width * 4);
            for (int64_t x = 0; x < width; ++x) {
                // A premultiplied colour can't exceed its alpha, so larger values are cut down to
                // it.
                const BYTE a = src[x * 4 + 3];
                for (int k = 0; k < 3; ++k)
                    dst[x * 4 + k] = std::min(src[x * 4 + k], a);
                dst[x * 4 + 3] = a;
            }
        }
        if (!PixelCountAllowed(uint64_t(width), uint64_t(rows))) return nullptr;
        auto b = std::make_unique<Gdiplus::Bitmap>(INT(width), INT(rows), INT(width * 4),
                                                   PixelFormat32bppPARGB, top.data());
        return b->GetLastStatus() == Status::Ok ? std::move(b) : nullptr;
    }
    // The packed form: header, masks, colour table, bits.
    size_t masks = 0;
    // With the 40-byte header the colour masks follow separately, three or four of 4 bytes each.
    // Longer headers contain them already, so nothing is added there.
    if (headerSize == 40 && compression == 3) masks = 12;
    if (headerSize == 40 && compression == 6) masks = 16;
    size_t entries = 0;
    // A count of 0 stands for the full table, 16 entries at 4 bits, and larger counts are limited
    // to that. Deeper pixels need no table here.
    if (bpp <= 8) entries = used ? std::min<size_t>(used, size_t(1) << bpp) : (size_t(1) << bpp);
    const bool paletteIndexed = usage == 1 && bpp <= 8;
    const size_t tableBytes = entries * (paletteIndexed ? 2 : entrySize);
    // Checked before copying, because the inserts below read that many bytes from info.
    if (headerSize + masks + tableBytes > infoSize) return nullptr;
    std::vector<BYTE> packed;
    try {
        packed.reserve(headerSize + masks + entries * entrySize + bitsSize);
        packed.insert(packed.end(), info, info + headerSize + masks);
        if (headerSize >= 40) {
            // Only the entries the table holds; true-colour bits follow at once.
            const uint32_t n = uint32_t(entries);
            // Offset 32 holds the number of colours used. It must agree with the table written
            // next, or the decoder would look for the pixels in the wrong place.
            std::memcpy(packed.data() + 32, &n, 4);
        }
        if (paletteIndexed) {
            for (size_t i = 0; i < entries; ++i) {
                const uint16_t index =
                    uint16_t(info[headerSize + masks + i * 2] | (info[headerSize + masks + i * 2 + 1] << 8));
                // The table holds 16-bit indices into the palette in use; a missing palette or an
                // index past its end gives black. A COLORREF has red in its low byte while the
                // table wants blue first, hence the reversed shifts.
                const COLORREF c = palette && index < palette->size() ? (*palette)[index] : 0;
                const BYTE e[4] = {BYTE(c >> 16), BYTE(c >> 8), BYTE(c), 0};
                packed.insert(packed.end(), e, e + entrySize);
            }
        } else {
            packed.insert(packed.end(), info + headerSize + masks, info + headerSize + masks + tableBytes);
        }
        packed.insert(packed.end(), bits, bits + bitsSize);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return std::unique_ptr<Image>(Image::FromDib(packed.data(), packed.size()));
}

Status DrawImageClamped(Graphics& g, const Image* image, RectF dest, RectF src,
                        const ImageAttributes* attributes)
{
    if (!image || !IsFinite(dest) || !IsFinite(src)) return Status::InvalidArgument;
    if (src.Width == 0 || src.Height == 0 || dest.Width == 0 || dest.Height == 0) return Status::Ok;
    // A negative source width is turned round together with the destination, which keeps the
    // mirroring. Source X 10, width -10 and destination X 0, width 50 become source 0 to 10 and
    // destination X 50, width -50.
    if (src.Width < 0) {
        src.X += src.Width;
        src.Width = -src.Width;
        dest.X += dest.Width;
        dest.Width = -dest.Width;
    }
    if (src.Height < 0) {
        src.Y += src.Height;
        src.Height = -src.Height;
        dest.Y += dest.Height;
        dest.Height = -dest.Height;
    }
    RectF bounds;
    Unit unit;
    if (image->GetBounds(&bounds, &unit) != Status::Ok) return Status::InvalidArgument;
    // Cuts the source rectangle to the image; a part entirely outside draws nothing and counts as
    // success.
    const double x0 = std::max<double>(src.X, bounds.X), y0 = std::max<double>(src.Y, bounds.Y);
    const double x1 = std::min<double>(double(src.X) + src.Width, double(bounds.X) + bounds.Width);
    const double y1 = std::min<double>(double(src.Y) + src.Height, double(bounds.Y) + bounds.Height);
    if (!(x1 > x0) || !(y1 > y0)) return Status::Ok;
    // The destination shrinks in proportion, so the visible part keeps its place and scale. Source
    // 0 to 200 of an image 100 wide, drawn 400 wide, has factor 2: the image fills 0 to 200 and
    // the rest stays empty.
    const double kx = dest.Width / double(src.Width), ky = dest.Height / double(src.Height);
    const RectF part{float(dest.X + (x0 - src.X) * kx), float(dest.Y + (y0 - src.Y) * ky),
                     float((x1 - x0) * kx), float((y1 - y0) * ky)};
    if (!IsFinite(part) || part.Width == 0 || part.Height == 0) return Status::Ok;
    return g.DrawImage(image, part, RectF{float(x0), float(y0), float(x1 - x0), float(y1 - y0)}, Unit::Pixel,
                       attributes);
}

std::u16string TextFromAnsi(const BYTE* text, size_t length)
{
    // Windows-1252 in 0x80..0x9F; the rest is Latin-1.
    static const char16_t k80[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                     0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    std::u16string out;
    out.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        const BYTE c = text[i];
        // Byte 0x80 becomes U+20AC, the euro sign, while 0x41 stays U+0041. The five bytes
        // Windows-1252 leaves undefined map to the control characters of the same value.
        out.push_back(c >= 0x80 && c < 0xA0 ? k80[c - 0x80] : char16_t(c));
    }
    return out;
}

} // namespace Mf

Status DecodeMetafile(const BYTE* data, size_t size, DecodedPicture& out)
{
    if (!data || size == 0) return Status::InvalidArgument;
    // Works on a copy, so the caller may release its data after the call.
    return decodeShared(copyBytes(data, size), out);
}

// ---- Metafile ----

Metafile::Metafile(std::unique_ptr<ImageData> data) : Image(std::move(data)) {}

Metafile::Metafile(HENHMETAFILE emf, BOOL deleteEmf) : Image(std::make_unique<ImageData>())
{
    // A handle given away is the picture's even when it holds no metafile.
    if (deleteEmf) ownedEmf_ = emf;
    // Shares the bytes instead of copying them. An unknown handle, or one of another kind, gives
    // null and ends as InvalidArgument below.
    std::shared_ptr<const std::vector<BYTE>> bytes = handleBytes(emf, HandleEntry::Emf);
    DecodedPicture pic;
    const Status s = bytes ? decodeShared(bytes, pic) : Status::InvalidArgument;
    if (s != Status::Ok) {
        setStatus(s);
        return;
    }
    AdoptVectorPicture(DataOf(*this), pic);
}

Metafile::Metafile(HMETAFILE wmf, const WmfPlaceableFileHeader* header, BOOL deleteWmf)
    : Image(std::make_unique<ImageData>())
{
    // Taken over before decoding, so the destructor deletes the handle even if the metafile turns
    // out to be unusable.
    if (deleteWmf) ownedWmf_ = wmf;
    std::shared_ptr<const std::vector<BYTE>> bytes = handleBytes(wmf, HandleEntry::Wmf);
    DecodedPicture pic;
    const Status s = bytes ? decodeShared(bytes, pic, header) : Status::InvalidArgument;
    if (s != Status::Ok) {
        setStatus(s);
        return;
    }
    AdoptVectorPicture(DataOf(*this), pic);
}

Metafile::~Metafile()
{
    if (ownedEmf_) DeleteEnhMetaFile(ownedEmf_);
    if (ownedWmf_) DeleteMetaFile(ownedWmf_);
}

Status Metafile::GetMetafileHeader(MetafileHeader* header) const
{
    if (!header) return setStatus(Status::InvalidArgument);
    const ImageData& d = DataOf(*this);
    const MetafilePicture* pic = pictureOf(d);
    // A metafile whose construction failed has no picture and reports WrongState here.
    if (!pic) return setStatus(Status::WrongState);
    *header = MetafileHeader();
    header->Type = pic->Info().type;
    // For a Windows metafile that only carried an enhanced one, size and type are those of the
    // enhanced metafile inside, as decodeShared() keeps just that one. GetBytes() follows the same
    // rule.
    header->Size = UINT(pic->Bytes().size());
    header->DpiX = d.dpiX;
    header->DpiY = d.dpiY;
    header->X = d.originX;
    header->Y = d.originY;
    header->Width = INT(d.width);
    header->Height = INT(d.height);
    if (header->IsEmfPlus()) {
        header->LogicalDpiX = INT(pic->Info().plusDpiX);
        header->LogicalDpiY = INT(pic->Info().plusDpiY);
    }
    return Status::Ok;
}

Status Metafile::GetBytes(std::vector<BYTE>& out) const
{
    const MetafilePicture* pic = pictureOf(DataOf(*this));
    if (!pic) return setStatus(Status::WrongState);
    try {
        out = pic->Bytes();
    } catch (const std::bad_alloc&) {
        return setStatus(Status::OutOfMemory);
    }
    return Status::Ok;
}

Bitmap* Bitmap::FromHBITMAP(HBITMAP handle, Status* status)
{
    INT w = 0, h = 0;
    std::shared_ptr<const std::vector<BYTE>> rows = handleBytes(handle, HandleEntry::Bitmap, &w, &h);
    if (!rows) {
        if (status) *status = Status::InvalidArgument;
        return nullptr;
    }
    std::unique_ptr<Bitmap> b(new (std::nothrow) Bitmap(w, h, w * 4, PixelFormat32bppRGB, rows->data()));
    // An allocation failure and a refused bitmap end in the same way: null is returned, the reason
    // goes to status if the caller asked for it, and the unique_ptr frees the object.
    const Status s = b ? b->GetLastStatus() : Status::OutOfMemory;
    if (status) *status = s;
    if (s != Status::Ok) return nullptr;
    return b.release();
}

} // namespace Qel::Gdiplus

using namespace Qel::Gdiplus;

namespace {
// A handle to a copy of metafile bytes of the kind (an enhanced metafile,
// or the records of a Windows metafile without placeable header).
template <class H>
H metafileHandle(UINT size, const BYTE* data, HandleEntry::Kind kind)
{
    Mf::MetafileInfo info;
    if (!data || !Mf::ParseMetafileInfo(data, size, info)) return nullptr;
    const bool windows = info.type == MetafileType::Wmf || info.type == MetafileType::WmfPlaceable;
    // An Emf handle takes just enhanced metafiles. A Wmf handle takes just plain records, so data
    // with a placeable header is refused along with enhanced metafiles.
    if (kind == HandleEntry::Emf ? windows : info.type != MetafileType::Wmf) return nullptr;
    auto entry = std::make_unique<HandleEntry>(HandleEntry{kind, copyBytes(data, size)});
    if (!entry->bytes) return nullptr;
    return addHandle<H>(std::move(entry));
}
} // namespace

HENHMETAFILE SetEnhMetaFileBits(UINT size, const BYTE* data)
{
    return metafileHandle<HENHMETAFILE>(size, data, HandleEntry::Emf);
}

UINT GetEnhMetaFileBits(HENHMETAFILE handle, UINT size, BYTE* data)
{
    auto bytes = handleBytes(handle, HandleEntry::Emf);
    return bytes ? copyOut(*bytes, size, data) : 0;
}

BOOL DeleteEnhMetaFile(HENHMETAFILE handle)
{
    return removeHandle(handle, HandleEntry::Emf);
}

HMETAFILE SetMetaFileBitsEx(UINT size, const BYTE* data)
{
    return metafileHandle<HMETAFILE>(size, data, HandleEntry::Wmf);
}

UINT GetMetaFileBitsEx(HMETAFILE handle, UINT size, void* data)
{
    auto bytes = handleBytes(handle, HandleEntry::Wmf);
    return bytes ? copyOut(*bytes, size, data) : 0;
}

BOOL DeleteMetaFile(HMETAFILE handle)
{
    return removeHandle(handle, HandleEntry::Wmf);
}

HMETAFILE CopyMetaFileW(HMETAFILE handle, const WCHAR* file)
{
    auto bytes = handleBytes(handle, HandleEntry::Wmf);
    if (!bytes || file) return nullptr;
    // Both handles share the same constant bytes, yet each has its own entry and must be deleted
    // separately. Writing to a file is not supported, so a file name gives null.
    return addHandle<HMETAFILE>(std::make_unique<HandleEntry>(HandleEntry{HandleEntry::Wmf, bytes}));
}

UINT GetWinMetaFileBits(HENHMETAFILE handle, UINT size, BYTE* data, INT, HDC)
{
    auto bytes = handleBytes(handle, HandleEntry::Emf);
    // A share count beyond what the header's size field holds is refused.
    if (!bytes || bytes->size() > (size_t(1) << 30)) return 0;
    try {
        // The conversion runs in full even when only the size is asked for, so the usual pair of
        // calls does the work twice.
        return copyOut(windowsMetafileCarrying(*bytes), size, data);
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

HBITMAP CreateBitmap(INT width, INT height, UINT planes, UINT bitsPerPixel, const void* bits)
{
    if (width <= 0 || height <= 0 || planes != 1 || bitsPerPixel != 32 ||
        !PixelCountAllowed(UINT(width), UINT(height)))
        return nullptr;
    // Rows are 4 bytes a pixel without padding. GetObjectW() and Bitmap::FromHBITMAP() rely on
    // this when they give width * 4 as the row length. Without initial bits the pixels are zero.
    const size_t n = size_t(width) * size_t(height) * 4;
    std::shared_ptr<const std::vector<BYTE>> rows;
    try {
        rows = bits ? copyBytes(static_cast<const BYTE*>(bits), n)
                    : std::make_shared<const std::vector<BYTE>>(n, 0);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    if (!rows) return nullptr;
    auto entry = std::make_unique<HandleEntry>(HandleEntry{HandleEntry::Bitmap, rows, width, height});
    return addHandle<HBITMAP>(std::move(entry));
}

LONG GetBitmapBits(HBITMAP handle, LONG size, void* bits)
{
    auto rows = handleBytes(handle, HandleEntry::Bitmap);
    if (!rows || size <= 0 || !bits) return 0;
    // Unlike the metafile getters, a smaller buffer receives as much as fits, and the result tells
    // how many bytes that was.
    const size_t n = std::min(rows->size(), size_t(size));
    std::memcpy(bits, rows->data(), n);
    return LONG(n);
}

int GetObjectW(HBITMAP handle, int size, void* out)
{
    INT width = 0, height = 0;
    // The handle is checked before the size query, so an unknown handle yields 0 even without a
    // buffer.
    if (!handleBytes(handle, HandleEntry::Bitmap, &width, &height)) return 0;
    if (!out) return int(sizeof(BITMAP));
    if (size < int(sizeof(BITMAP))) return 0;
    // Zeroing the record leaves its bits pointer null, so pixels have to be fetched through
    // GetBitmapBits().
    BITMAP record{};
    record.bmWidth = width;
    record.bmHeight = height;
    record.bmWidthBytes = width * 4;
    record.bmPlanes = 1;
    record.bmBitsPixel = 32;
    std::memcpy(out, &record, sizeof record);
    return int(sizeof(BITMAP));
}

BOOL DeleteObject(HBITMAP handle)
{
    return removeHandle(handle, HandleEntry::Bitmap);
}
