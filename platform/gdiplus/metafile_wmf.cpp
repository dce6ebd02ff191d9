// Windows metafile records: 16-bit parameters, mostly in reverse order,
// each record checked against its own size and handed to the GDI player.
// Objects take the lowest free slot of the table, so every record that
// makes one adds one, even when it cannot be used.
#include "platform/gdiplus/metafile_gdi.h"

namespace Qel::Gdiplus::Mf {

namespace {

// A brush with the null style that only occupies a slot. Later records name objects by slot
// number, so if a creation record added nothing, each object after it would land one slot too low.
GdiObject placeholderBrush()
{
    auto b = std::make_shared<GdiBrush>();
    b->style = kBsNull;
    return GdiObject(b);
}

// Points are stored as x then y, unlike the reversed parameters of other records. A point takes 4
// bytes, so the count is checked against the bytes left before out is resized, and a false count
// cannot cause a large allocation. A count of 0 succeeds with an empty list unless the reader had
// already failed.
bool wmfReadPoints(Reader& r, int count, std::vector<PointF>& out)
{
    if (count < 0 || size_t(count) > r.Left() / 4) return false;
    out.resize(size_t(count));
    for (PointF& p : out) {
        const double x = r.I16(), y = r.I16();
        p = PointF{float(x), float(y)};
    }
    return r.Ok();
}

// A region object: scans of rectangles between a top and a bottom.
std::shared_ptr<GdiRegion> wmfReadRegion(Reader& r)
{
    auto region = std::make_shared<GdiRegion>();
    // Only the scan count is taken from the region's header. A negative count leaves the loop
    // below unentered and gives an empty region.
    r.Skip(2 + 2 + 4 + 2);
    const int scans = r.I16();
    r.Skip(2 + 8);
    for (int i = 0; i < scans && r.Ok(); ++i) {
        // The count is of x coordinates, not of spans: 4 means two left/right pairs in 8 bytes. An
        // odd count, or one larger than the record, ends the reading but keeps the rectangles
        // found so far.
        const int count = r.U16();
        const double top = r.I16(), bottom = r.I16();
        if (count % 2 || size_t(count) * 2 > r.Left()) break;
        for (int k = 0; k < count / 2; ++k) {
            const double left = r.I16(), right = r.I16();
            if (right > left && bottom > top)
                region->rects.push_back(
                    RectF{float(left), float(top), float(right - left), float(bottom - top)});
        }
        // One more word follows the spans of each scan; without this skip the next scan would take
        // it for its own count. If it is missing the reader fails, which ends the loop but keeps
        // the region.
        r.Skip(2);
    }
    return region;
}

// Text is padded to an even length, so 5 characters take 6 bytes. If the characters or the padding
// byte are missing the reader is left failed, which the callers test before they draw.
std::u16string readAnsi(Reader& r, size_t length)
{
    const BYTE* s = r.Bytes(length);
    if (!s) return std::u16string();
    if (length % 2) r.Skip(1);
    return TextFromAnsi(s, length);
}

// The DIB that ends a record: its info block and bits as one packed block
// (with file given, a JPEG or PNG file is kept there to decode when drawn).
std::unique_ptr<Image> packedDib(Reader& r, uint32_t usage, const GdiPlayer& gdi, int64_t* height = nullptr,
                                 DibFile* file = nullptr)
{
    // The header is read through a second reader over the same bytes, so r stays at the start of
    // the DIB and r.Left() below still counts the whole block.
    const size_t at = r.Pos();
    const BYTE* d = r.At(at, r.Left());
    if (!d || r.Left() < 16) return nullptr;
    Reader h(d, r.Left());
    const uint32_t headerSize = h.U32();
    uint32_t bpp, compression = 0, used = 0;
    int64_t rows;
    // The 12-byte header has 16-bit sizes and no compression or colour count. Its height is read
    // unsigned, so rows is never negative here.
    if (headerSize == 12) {
        h.Skip(2);
        rows = h.U16();
        h.Skip(2);
        bpp = h.U16();
    } else {
        if (headerSize < 40) return nullptr;
        h.Skip(4);
        rows = h.I32();
        h.Skip(2);
        bpp = h.U16();
        compression = h.U32();
        h.Skip(12);
        used = h.U32();
    }
    if (!h.Ok()) return nullptr;
    // Reported with its sign, where negative means rows stored from the top. It is set before the
    // checks below, so a caller may get a height even when no picture comes back.
    if (height) *height = rows;
    // Colour table entries are 3 bytes after the short header, 2 bytes when they are palette
    // indexes (usage 1) and 4 bytes otherwise.
    const size_t entrySize = headerSize == 12 ? 3 : (usage == 1 ? 2 : 4);
    // Up to 8 bits per pixel, a colour count of 0 means a full table and a larger one is cut to
    // it: at 8 bits both 0 and 1000 give 256. Above 8 bits the stated count is taken, then limited
    // below to what the record could hold.
    size_t entries = bpp <= 8 ? (used ? std::min<size_t>(used, size_t(1) << bpp) : size_t(1) << bpp) : used;
    // Colour masks follow the header only when it is the 40-byte one; longer headers carry them
    // inside and so count them in headerSize.
    size_t masks = headerSize == 40 && compression == 3 ? 12 : headerSize == 40 && compression == 6 ? 16 : 0;
    if (bpp > 8) entries = std::min<size_t>(entries, (r.Left() - std::min<size_t>(r.Left(), headerSize)) / 4);
    // The bits start right after the header, masks and colour table. For 8 bits per pixel, a
    // 40-byte header, a colour count of 0 and usage 0, that is 40 + 0 + 256 * 4 = 1064 bytes in.
    const size_t infoSize = headerSize + masks + entries * entrySize;
    if (infoSize > r.Left()) return nullptr;
    return DecodeDibParts(d, infoSize, d + infoSize, r.Left() - infoSize, usage, gdi.Palette(), false, file);
}

// r covers the parameters alone, while words is the size of the whole record including its 3-word
// head. Most cases read all their parameters first and act only if r.Ok() still holds, so a short
// record changes nothing; the cases that create objects add one regardless.
void playRecord(GdiPlayer& gdi, uint16_t fn, Reader r, size_t words)
{
    DcState& s = gdi.State();
    std::vector<PointF> pts;
    switch (fn) {
    case 0x0102: // SETBKMODE
    {
        const int v = r.U16();
        // A value outside the known modes is ignored and the previous mode stays in force.
        if (r.Ok() && (v == 1 || v == 2)) s.bkMode = v;
        return;
    }
    case 0x0103: // SETMAPMODE
    {
        const int v = r.U16();
        if (r.Ok()) gdi.SetMapMode(v);
        return;
    }
    case 0x0104: // SETROP2
    {
        const int v = r.U16();
        if (r.Ok() && v >= 1 && v <= 16) s.rop2 = v;
        return;
    }
    case 0x0106: // SETPOLYFILLMODE
    {
        const int v = r.U16();
        if (r.Ok() && (v == 1 || v == 2)) s.polyFillMode = v;
        return;
    }
    case 0x0107: // SETSTRETCHBLTMODE
    {
        const int v = r.U16();
        if (r.Ok() && v >= 1 && v <= 4) s.stretchMode = v;
        return;
    }
    case 0x012E: // SETTEXTALIGN
    {
        const uint32_t v = r.U16();
        if (r.Ok()) s.textAlign = v;
        return;
    }
    case 0x0201: // SETBKCOLOR
    case 0x0209: // SETTEXTCOLOR
    {
        const COLORREF c = r.U32();
        if (r.Ok()) (fn == 0x0201 ? s.bkColor : s.textColor) = c;
        return;
    }
    case 0x001E:
        gdi.SaveDC();
        return;
    case 0x0127: {
        // Read as signed because a negative number counts back from the latest save: -1 must not
        // become 65535.
        const int v = r.I16();
        if (r.Ok()) gdi.RestoreDC(v);
        return;
    }
    case 0x020B: // SETWINDOWORG
    case 0x020C: // SETWINDOWEXT
    case 0x020D: // SETVIEWPORTORG
    case 0x020E: // SETVIEWPORTEXT
    case 0x020F: // OFFSETWINDOWORG
    case 0x0211: // OFFSETVIEWPORTORG
    case 0x0213: // LINETO
    case 0x0214: // MOVETO
    case 0x0220: // OFFSETCLIPRGN
    {
        // Declarators in one declaration are evaluated from left to right, so the order of the
        // names is the order of the words in the record. Passing the reads directly as call
        // arguments would leave their order unspecified.
        const double y = r.I16(), x = r.I16();
        if (!r.Ok()) return;
        if (fn == 0x020B) gdi.SetWindowOrg(x, y);
        if (fn == 0x020C) gdi.SetWindowExt(x, y);
        if (fn == 0x020D) gdi.SetViewportOrg(x, y);
        if (fn == 0x020E) gdi.SetViewportExt(x, y);
        if (fn == 0x020F) gdi.OffsetWindowOrg(x, y);
        if (fn == 0x0211) gdi.OffsetViewportOrg(x, y);
        if (fn == 0x0213) gdi.LineTo(x, y);
        if (fn == 0x0214) gdi.MoveTo(x, y);
        if (fn == 0x0220) gdi.OffsetClip(x, y);
        return;
    }
    case 0x0410: // SCALEWINDOWEXT
    case 0x0412: // SCALEVIEWPORTEXT
    {
        // Denominators come before numerators and y before x, while the player takes each
        // numerator first.
        const double yd = r.I16(), yn = r.I16(), xd = r.I16(), xn = r.I16();
        if (!r.Ok()) return;
        if (fn == 0x0410)
            gdi.ScaleWindowExt(xn, xd, yn, yd);
        else
            gdi.ScaleViewportExt(xn, xd, yn, yd);
        return;
    }
    case 0x0415: // EXCLUDECLIPRECT
    case 0x0416: // INTERSECTCLIPRECT
    case 0x0418: // ELLIPSE
    case 0x041B: // RECTANGLE
    {
        const double b = r.I16(), rt = r.I16(), t = r.I16(), l = r.I16();
        if (!r.Ok()) return;
        if (fn == 0x0415) gdi.ExcludeClipRect(l, t, rt, b);
        if (fn == 0x0416) gdi.IntersectClipRect(l, t, rt, b);
        if (fn == 0x0418) gdi.Ellipse(l, t, rt, b);
        if (fn == 0x041B) gdi.Rectangle(l, t, rt, b);
        return;
    }
    case 0x061C: // ROUNDRECT
    {
        const double h = r.I16(), w = r.I16(), b = r.I16(), rt = r.I16(), t = r.I16(), l = r.I16();
        if (r.Ok()) gdi.RoundRect(l, t, rt, b, w, h);
        return;
    }
    case 0x041F: // SETPIXEL
    {
        const COLORREF c = r.U32();
        const double y = r.I16(), x = r.I16();
        if (r.Ok()) gdi.SetPixel(x, y, c);
        return;
    }
    case 0x0324: // POLYGON
    case 0x0325: // POLYLINE
    {
        // The count is signed, and wmfReadPoints refuses a negative one. If the count itself is
        // missing it reads as 0, but the failed reader still makes the call return false.
        if (!wmfReadPoints(r, r.I16(), pts)) return;
        if (fn == 0x0324)
            gdi.PolyPolygon(pts, {uint32_t(pts.size())});
        else
            gdi.Polyline(pts, false);
        return;
    }
    case 0x0538: // POLYPOLYGON
    {
        const int polys = r.U16();
        // Each polygon has a 2-byte point count, so the number of polygons is checked against the
        // bytes left before the vector is sized. All the counts come first, then the points of all
        // polygons in one run.
        if (!r.Ok() || size_t(polys) * 2 > r.Left()) return;
        std::vector<uint32_t> counts(static_cast<size_t>(polys));
        long total = 0;
        for (uint32_t& c : counts) {
            c = r.U16();
            total += long(c);
        }
        if (!wmfReadPoints(r, int(std::min<long>(total, 1 << 30)), pts)) return;
        gdi.PolyPolygon(pts, counts);
        return;
    }
    case 0x0817: // ARC
    case 0x081A: // PIE
    case 0x0830: // CHORD
    {
        double v[8];
        for (double& x : v)
            x = r.I16();
        if (!r.Ok()) return;
        // yEnd, xEnd, yStart, xStart, bottom, right, top, left
        const auto kind = fn == 0x0817   ? GdiPlayer::ArcKind::Arc
                          : fn == 0x081A ? GdiPlayer::ArcKind::Pie
                                         : GdiPlayer::ArcKind::Chord;
        gdi.Arc(kind, v[7], v[6], v[5], v[4], v[3], v[2], v[1], v[0]);
        return;
    }
    case 0x0521: // TEXTOUT
    {
        const int length = r.I16();
        if (length <= 0) return;
        // The text comes before the position here, so y and x are found only after the padded
        // characters have been passed.
        const std::u16string text = readAnsi(r, size_t(length));
        const double y = r.I16(), x = r.I16();
        if (r.Ok()) gdi.TextOut(x, y, text, 0, nullptr, {}, false, false);
        return;
    }
    case 0x0A32: // EXTTEXTOUT
    {
        const double y = r.I16(), x = r.I16();
        const int length = r.I16();
        const uint32_t options = r.U16();
        double rect[4] = {};
        const bool hasRect = options & 0x6; // ETO_OPAQUE, ETO_CLIPPED
        // The rectangle is present only with these options; reading it regardless would swallow
        // the first 8 bytes of the text. It is stored left, top, right, bottom, the order TextOut
        // expects, so it is not reversed.
        if (hasRect)
            for (double& v : rect)
                v = r.I16();
        // A length of 0 is let through, unlike in TEXTOUT, so a record with just a rectangle still
        // reaches the player.
        if (!r.Ok() || length < 0) return;
        const std::u16string text = readAnsi(r, size_t(length));
        std::vector<double> dx;
        // The advances are optional: if fewer than one word per character remains, dx stays empty.
        // For 5 characters the text takes 6 bytes and the advances 10.
        if (r.Left() >= size_t(length) * 2) {
            dx.resize(size_t(length));
            for (double& v : dx)
                v = r.I16();
        }
        if (r.Ok()) gdi.TextOut(x, y, text, options, hasRect ? rect : nullptr, dx, false, false);
        return;
    }
    case 0x02FA: // CREATEPENINDIRECT
    {
        auto p = std::make_shared<GdiPen>();
        p->style = r.U16();
        p->width = std::abs(r.I16());
        // The width is stored as a point, and only its x is used.
        r.Skip(2);
        p->color = r.U32();
        // Added without asking r.Ok(): reads past the end give 0, and even a pen from a short
        // record has to take its slot.
        gdi.AddObject(GdiObject(p));
        return;
    }
    case 0x02FC: // CREATEBRUSHINDIRECT
    {
        auto b = std::make_shared<GdiBrush>();
        b->style = r.U16();
        b->color = r.U32();
        b->hatch = r.U16();
        // This record carries no bitmap, so a pattern style could not be honoured; whatever is
        // neither null nor hatched becomes solid.
        if (b->style != kBsNull && b->style != kBsHatched) b->style = kBsSolid;
        gdi.AddObject(GdiObject(b));
        return;
    }
    case 0x02FB: // CREATEFONTINDIRECT
    {
        auto f = std::make_shared<GdiFont>();
        f->height = r.I16();
        f->width = r.I16();
        f->escapement = r.I16();
        f->orientation = r.I16();
        f->weight = r.I16();
        f->italic = r.U8();
        f->underline = r.U8();
        f->strikeout = r.U8();
        // The character set is among these skipped bytes, so the face name is decoded as Western
        // text whatever it says.
        r.Skip(5);
        std::vector<BYTE> face;
        for (int k = 0; k < 32 && r.Left() > 0; ++k) {
            const BYTE c = r.U8();
            if (!c) break;
            face.push_back(c);
        }
        f->face = TextFromAnsi(face.data(), face.size());
        gdi.AddObject(GdiObject(f));
        return;
    }
    case 0x0142: // DIBCREATEPATTERNBRUSH
    {
        r.Skip(2);
        const uint32_t usage = r.U16();
        auto b = std::make_shared<GdiBrush>();
        b->style = kBsDibPatternPt;
        // If the picture cannot be decoded, pattern stays null and the brush is added all the same
        // to hold its slot. No DibFile is passed, so a JPEG or PNG pattern is decoded at once
        // instead of when drawn.
        if (r.Ok()) b->pattern = packedDib(r, usage, gdi);
        gdi.AddObject(GdiObject(b));
        return;
    }
    case 0x01F9: // CREATEPATTERNBRUSH (device bitmaps): a placeholder keeps the table in step
        gdi.AddObject(placeholderBrush());
        return;
    case 0x00F7: // CREATEPALETTE
    {
        r.Skip(2);
        const uint32_t count = r.U16();
        GdiPalette pal;
        // A count larger than the record keeps the entries that are there. Red goes in the low
        // byte: 255, 128, 0 becomes 0x0080FF.
        for (uint32_t k = 0; k < count && r.Left() >= 4; ++k) {
            const BYTE red = r.U8(), green = r.U8(), blue = r.U8();
            r.Skip(1);
            pal.entries.push_back(COLORREF(red | (green << 8) | (blue << 16)));
        }
        gdi.AddObject(GdiObject(std::make_shared<GdiPalette>(std::move(pal))));
        return;
    }
    case 0x06FF: // CREATEREGION
    {
        // wmfReadRegion returns a region, perhaps an empty one, even for broken data, so the slot
        // is filled.
        gdi.AddObject(GdiObject(wmfReadRegion(r)));
        return;
    }
    case 0x012D: // SELECTOBJECT
    case 0x0234: // SELECTPALETTE
    case 0x01F0: // DELETEOBJECT
    {
        const uint32_t i = r.U16();
        if (!r.Ok()) return;
        if (fn == 0x01F0)
            gdi.DeleteObject(i);
        else
            gdi.SelectObject(i);
        return;
    }
    case 0x012C: // SELECTCLIPREGION
    {
        const uint32_t i = r.U16();
        if (!r.Ok()) return;
        const GdiObject* o = gdi.Object(i);
        // An index that does not hold a region removes the clip, since a copy with no rectangles
        // resets it.
        if (o && o->kind == GdiObject::Region)
            gdi.SelectClipLogical(o->region->rects);
        else
            gdi.SelectClipRegion({}, kRgnCopy);
        return;
    }
    case 0x0228: // FILLREGION
    case 0x0429: // FRAMEREGION
    {
        const uint32_t ri = r.U16(), bi = r.U16();
        double h = 1, w = 1;
        if (fn == 0x0429) {
            h = r.I16();
            w = r.I16();
        }
        if (!r.Ok()) return;
        const GdiObject* region = gdi.Object(ri);
        const GdiObject* brush = gdi.Object(bi);
        // The kinds are checked because an object has only the pointer of its own kind set; the
        // others are null.
        if (!region || region->kind != GdiObject::Region || !brush || brush->kind != GdiObject::Brush) return;
        if (fn == 0x0228)
            gdi.FillRects(region->region->rects, brush->brush.get());
        else
            gdi.FrameRects(region->region->rects, brush->brush.get(), w, h);
        return;
    }
    case 0x012A: // INVERTREGION
    case 0x012B: // PAINTREGION
    {
        const uint32_t ri = r.U16();
        const GdiObject* region = r.Ok() ? gdi.Object(ri) : nullptr;
        if (!region || region->kind != GdiObject::Region) return;
        if (fn == 0x012A)
            gdi.InvertRects(region->region->rects);
        else
            gdi.FillRects(region->region->rects, s.brush.get());
        return;
    }
    case 0x061D: // PATBLT
    {
        // The image stays null: the raster operation and the destination are all this record
        // gives.
        Blit b;
        b.rop = r.U32();
        b.dh = r.I16();
        b.dw = r.I16();
        b.dy = r.I16();
        b.dx = r.I16();
        if (r.Ok()) gdi.DrawBlit(b);
        return;
    }
    case 0x0940: // DIBBITBLT
    case 0x0B41: // DIBSTRETCHBLT
    case 0x0922: // BITBLT
    case 0x0B23: // STRETCHBLT
    {
        // Without a bitmap the record holds one more (reserved) word.
        const bool stretch = fn == 0x0B41 || fn == 0x0B23;
        // The high byte of the function number is the count of parameter words without a bitmap,
        // and the head adds 3. DIBBITBLT (0x0940) gives 9 + 3 = 12 words: 3 of head, 2 of raster
        // operation, 2 of source position, 1 reserved and 4 of destination.
        const bool noBitmap = words == size_t((fn >> 8) + 3);
        Blit b;
        b.rop = r.U32();
        double sh = 0, sw = 0;
        if (stretch) {
            sh = r.I16();
            sw = r.I16();
        }
        const double sy = r.I16(), sx = r.I16();
        if (noBitmap) r.Skip(2);
        b.dh = r.I16();
        b.dw = r.I16();
        b.dy = r.I16();
        b.dx = r.I16();
        if (!r.Ok()) return;
        // These records copy without scaling and give one size, which serves for both source and
        // destination.
        if (!stretch) {
            sw = b.dw;
            sh = b.dh;
        }
        if (!noBitmap && (fn == 0x0940 || fn == 0x0B41)) b.image = packedDib(r, 0, gdi, nullptr, &b.file);
        // A null image alone is not a failure, as packedDib may have kept a JPEG or PNG file in
        // b.file instead.
        if (!noBitmap && !b.image && !b.file.data) return; // device bitmaps are not drawn
        b.sx = sx;
        b.sy = sy;
        // The source size loses its sign while dw and dh keep theirs, so mirroring is decided by
        // the destination alone.
        b.sw = std::fabs(sw);
        b.sh = std::fabs(sh);
        gdi.DrawBlit(b);
        return;
    }
    case 0x0F43: // STRETCHDIB
    case 0x0D33: // SETDIBTODEV
    {
        Blit b;
        double sx, sy, sw, sh;
        uint32_t usage;
        if (fn == 0x0F43) {
            b.rop = r.U32();
            usage = r.U16();
            sh = r.I16();
            sw = r.I16();
            sy = r.I16();
            sx = r.I16();
            b.dh = r.I16();
            b.dw = r.I16();
        } else {
            // This record has no raster operation, so Blit's default stays, and its single size is
            // used for source and destination.
            usage = r.U16();
            r.Skip(4); // scans: the whole picture is given
            sy = r.I16();
            sx = r.I16();
            sh = r.I16();
            sw = r.I16();
            b.dh = sh;
            b.dw = sw;
        }
        b.dy = r.I16();
        b.dx = r.I16();
        if (!r.Ok()) return;
        int64_t height = 0;
        b.image = packedDib(r, usage, gdi, &height, &b.file);
        if (!b.image && !b.file.data) return;
        // The height is held in 64 bits, so negating even the lowest 32-bit value does not
        // overflow.
        const double rows = double(height < 0 ? -height : height);
        b.sx = sx;
        // When rows are stored from the bottom, sy counts from the bottom too, but Blit wants it
        // from the top. With 100 rows, sy 10 and sh 30, the source starts at 100 - 10 - 30 = 60.
        b.sy = height > 0 ? rows - sy - sh : sy;
        b.sw = sw;
        b.sh = sh;
        gdi.DrawBlit(b);
        return;
    }
    default:
        return; // not drawn: skipped
    }
}

} // namespace

// Walks the records from info.firstRecord and plays them on a single GdiPlayer, so the drawing
// state and object table carry over from one record to the next. Playback ends at the end record,
// at a size that does not fit, or when the budget is spent; what was drawn until then stays.
void PlayWmfRecords(Graphics& g, const BYTE* data, size_t size, const MetafileInfo& info)
{
    Reader file(data, size);
    PlayBudget& budget = CurrentBudget();
    GdiPlayer gdi(g, info, true);
    size_t pos = info.firstRecord;
    // pos is compared first because size - pos is unsigned and would wrap; 6 bytes are the
    // smallest record, a 32-bit size in words and a 16-bit function number.
    while (pos <= size && size - pos >= 6) {
        Reader head = file.Sub(pos, 6);
        const uint32_t words = head.U32();
        const uint16_t fn = head.U16();
        // Function 0 ends the file. Fewer than 3 words would make bytes - 6 wrap below, and a size
        // of 0 would never advance. The product is taken in 64 bits so that a huge word count
        // cannot overflow and pass the test.
        if (fn == 0 || words < 3 || uint64_t(words) * 2 > size - pos) break;
        const size_t bytes = size_t(words) * 2;
        const Reader params = file.Sub(pos + 6, bytes - 6);
        // The step uses the record's stated size, not what playRecord consumes, so a record that
        // is skipped or half read does not shift the ones after it.
        pos += bytes;
        if (!budget.Charge(bytes)) break;
        playRecord(gdi, fn, params, words);
    }
}

} // namespace Qel::Gdiplus::Mf
