// Private to the drawing layer: the device-context state machine that plays
// GDI drawing (the records of enhanced and Windows metafiles) onto a
// Graphics. Coordinates given to it are logical units of the metafile; the
// Graphics it draws with works in the metafile's device space.
#pragma once

#include "platform/gdiplus/brush.h"
#include "platform/gdiplus/metafile_play.h"
#include "platform/gdiplus/path.h"
#include "platform/gdiplus/pen.h"
#include "platform/gdiplus/text.h"

#include <functional>
#include <map>
#include <pixman.h>

namespace Qel::Gdiplus::Mf {

// GDI constants the records use.
enum : uint32_t
{
    kPsStyleMask = 0x0F,
    kPsSolid = 0,
    kPsDash = 1,
    kPsDot = 2,
    kPsDashDot = 3,
    kPsDashDotDot = 4,
    kPsNull = 5,
    kPsInsideFrame = 6,
    kPsUserStyle = 7,
    kPsAlternate = 8,
    kPsEndCapMask = 0x0F00,
    kPsEndCapSquare = 0x0100,
    kPsEndCapFlat = 0x0200,
    kPsJoinMask = 0xF000,
    kPsJoinBevel = 0x1000,
    kPsJoinMiter = 0x2000,
    kPsGeometric = 0x10000,
};

enum : uint32_t
{
    kBsSolid = 0,
    kBsNull = 1,
    kBsHatched = 2,
    kBsPattern = 3,
    kBsDibPattern = 5,
    kBsDibPatternPt = 6,
};

enum : int
{
    kRgnAnd = 1,
    kRgnOr = 2,
    kRgnXor = 3,
    kRgnDiff = 4,
    kRgnCopy = 5,
};

// Pens are never drawn wider than this many times the picture's frame.
constexpr double kMaxPenFrames = 4;
// A widened path holds at most this many points, and each point a widening
// makes is charged this many bytes of the drawing's budget (making an
// outline costs more than reading a record): an outline widened again and
// again would otherwise grow without bound.
constexpr size_t kMaxWidenedPoints = size_t(1) << 16;
constexpr size_t kWidenedPointCost = 16;

struct GdiPen
{
    uint32_t style = kPsSolid;
    double width = 0; // logical units; 0 (and 1 for simple pens): one device pixel
    COLORREF color = 0;
    std::vector<double> userDashes; // PS_USERSTYLE lengths
    bool extended = false;          // made by ExtCreatePen (dashes at any width)
};

struct GdiBrush
{
    uint32_t style = kBsSolid;
    COLORREF color = 0;
    uint32_t hatch = 0;
    std::shared_ptr<Image> pattern; // pattern brushes
    // Monochrome patterns draw 0 bits in the text colour and 1 bits in the
    // background colour of the moment: their bits are kept to be coloured.
    bool mono = false;
    std::vector<BYTE> monoInfo, monoBits;
};

struct GdiFont
{
    int32_t height = 0, width = 0, escapement = 0, orientation = 0, weight = 400;
    bool italic = false, underline = false, strikeout = false;
    std::u16string face;
};

struct GdiPalette
{
    std::vector<COLORREF> entries;
};

// A region of rectangles in logical units (Windows metafiles keep regions
// as objects).
struct GdiRegion
{
    std::vector<RectF> rects;
};

struct GdiObject
{
    enum Kind : int
    {
        None,
        Pen,
        Brush,
        Font,
        Palette,
        Region
    } kind = None;
    std::shared_ptr<const GdiPen> pen;
    std::shared_ptr<const GdiBrush> brush;
    std::shared_ptr<const GdiFont> font;
    std::shared_ptr<const GdiPalette> palette;
    std::shared_ptr<const GdiRegion> region;

    GdiObject() = default;
    explicit GdiObject(std::shared_ptr<const GdiPen> p) : kind(Pen), pen(std::move(p)) {}
    explicit GdiObject(std::shared_ptr<const GdiBrush> b) : kind(Brush), brush(std::move(b)) {}
    explicit GdiObject(std::shared_ptr<const GdiFont> f) : kind(Font), font(std::move(f)) {}
    explicit GdiObject(std::shared_ptr<const GdiPalette> p) : kind(Palette), palette(std::move(p)) {}
    explicit GdiObject(std::shared_ptr<const GdiRegion> r) : kind(Region), region(std::move(r)) {}
};

// A stock object (index 0x80000000 + its number); an unknown number gives none.
GdiObject StockObject(uint32_t index);

// The clip of a device context: a set of device pixels as GDI keeps it (a
// region of rectangles), further narrowed by paths that were selected as
// clip (kept as paths so they stay sharp when the picture is enlarged).
class GdiClip
{
public:
    explicit GdiClip(const RectF& limit = RectF{-1e6f, -1e6f, 2e6f, 2e6f});
    GdiClip(const GdiClip& other);
    GdiClip& operator=(const GdiClip& other);
    ~GdiClip();

    void Reset();
    // Combines device rectangles in (kRgn* modes; copy with none resets).
    void CombineRects(const std::vector<RectF>& rects, int mode);
    // Combines a device-space path in.
    void CombinePath(const std::vector<PointF>& points, const std::vector<BYTE>& types, FillMode fill,
                     int mode);
    void Offset(double dx, double dy);
    // Sets the clip of g, whose world units must be device units.
    void Apply(Graphics& g) const;
    bool IsAll() const { return all_ && paths_.empty(); }

private:
    struct PathItem
    {
        std::vector<PointF> points;
        std::vector<BYTE> types;
        FillMode fill = FillMode::Alternate;
        bool exclude = false;
    };
    void regionOf(const std::vector<RectF>& rects, pixman_region32_t* out) const;
    void regionOf(const PathItem& path, pixman_region32_t* out) const;
    void materialise();

    RectF limit_;
    bool all_ = true;
    pixman_region32_t region_;
    std::vector<PathItem> paths_;
};

struct DcState
{
    int mapMode = 1;
    double winOrgX = 0, winOrgY = 0, winExtX = 1, winExtY = 1;
    double vpOrgX = 0, vpOrgY = 0, vpExtX = 1, vpExtY = 1;
    Affine world;
    std::shared_ptr<const GdiPen> pen;
    std::shared_ptr<const GdiBrush> brush;
    std::shared_ptr<const GdiFont> font;
    std::shared_ptr<const GdiPalette> palette;
    COLORREF textColor = 0, bkColor = 0xFFFFFF;
    int bkMode = 2; // OPAQUE
    int polyFillMode = 1;
    int rop2 = 13; // R2_COPYPEN
    int stretchMode = 1;
    int arcDirection = 1; // counter-clockwise
    uint32_t textAlign = 0;
    double miterLimit = 10;
    double curX = 0, curY = 0;
    double brushOrgX = 0, brushOrgY = 0;
    GdiClip clip;
};

// What a bitmap record asks: a picture (or none for pattern-only raster
// operations), its source rectangle in the picture's pixels (from the top),
// the destination in logical units (negative sides mirror), the raster
// operation and, for alpha blending, the constant alpha.
struct Blit
{
    std::unique_ptr<Image> image;
    double sx = 0, sy = 0, sw = 0, sh = 0;
    double dx = 0, dy = 0, dw = 0, dh = 0;
    uint32_t rop = 0x00CC0020;
    BYTE alpha = 255;
    bool transparentColor = false;
    COLORREF transparent = 0;
    // A picture still to decode (image null): decoded when drawn, at the
    // size drawn, the source rectangle then in the decoded pixels.
    DibFile file;
};

struct TriVertex
{
    double x = 0, y = 0;
    ARGB color = 0;
};

class GdiPlayer
{
public:
    // windows: the records are a Windows metafile, whose window maps onto
    // the frame whatever the mapping mode.
    GdiPlayer(Graphics& g, const MetafileInfo& info, bool windows);

    DcState& State() { return st_; }
    // A fresh device context (the object table stays).
    void ResetState();
    // The drawing state of the Graphics is no longer the player's (EMF+ used it).
    void Invalidate() { applied_ = Applied::None; }

    // Mapping.
    void SetMapMode(int mode);
    void SetWindowOrg(double x, double y);
    void SetWindowExt(double x, double y);
    void SetViewportOrg(double x, double y);
    void SetViewportExt(double x, double y);
    void OffsetWindowOrg(double x, double y);
    void OffsetViewportOrg(double x, double y);
    void ScaleWindowExt(double xNum, double xDen, double yNum, double yDen);
    void ScaleViewportExt(double xNum, double xDen, double yNum, double yDen);
    void SetWorldTransform(const Affine& m);
    // 1 identity, 2 left-multiply (before the current), 3 right-multiply, 4 set.
    void ModifyWorldTransform(const Affine& m, uint32_t mode);
    void SaveDC();
    void RestoreDC(int32_t which);

    // Objects. Enhanced metafiles name the slot; Windows metafiles take the
    // lowest free one. Indexes with the high bit set are stock objects.
    void SetObject(uint32_t index, GdiObject object);
    void AddObject(GdiObject object);
    void SelectObject(uint32_t index);
    void DeleteObject(uint32_t index);
    const GdiObject* Object(uint32_t index) const;
    void SetObjectCount(uint32_t count);
    COLORREF PaletteColor(COLORREF c) const;
    const std::vector<COLORREF>* Palette() const;

    // Drawing, in logical units.
    void MoveTo(double x, double y);
    void LineTo(double x, double y);
    void Polyline(const std::vector<PointF>& points, bool fromCurrent);
    void PolyBezier(const std::vector<PointF>& points, bool fromCurrent);
    void PolyPolygon(const std::vector<PointF>& points, const std::vector<uint32_t>& counts);
    void PolyPolyline(const std::vector<PointF>& points, const std::vector<uint32_t>& counts);
    void PolyDraw(const std::vector<PointF>& points, const std::vector<BYTE>& types);
    void Rectangle(double l, double t, double r, double b);
    void RoundRect(double l, double t, double r, double b, double w, double h);
    void Ellipse(double l, double t, double r, double b);
    enum class ArcKind
    {
        Arc,
        ArcTo,
        Chord,
        Pie
    };
    void Arc(ArcKind kind, double l, double t, double r, double b, double xs, double ys, double xe,
             double ye);
    void AngleArc(double cx, double cy, double radius, double start, double sweep);
    void SetPixel(double x, double y, COLORREF color);

    // Paths.
    void BeginPath();
    void EndPath();
    void CloseFigure();
    void AbortPath();
    void FillPath();
    void StrokePath();
    void StrokeAndFillPath();
    void FlattenPath();
    void WidenPath();
    void SelectClipPath(int mode);

    // Clip: rectangles in logical units, regions in device units.
    void IntersectClipRect(double l, double t, double r, double b);
    void ExcludeClipRect(double l, double t, double r, double b);
    void OffsetClip(double dx, double dy);
    void SelectClipRegion(const std::vector<RectF>& deviceRects, int mode);
    // Logical rectangles made into the clip (Windows metafile regions).
    void SelectClipLogical(const std::vector<RectF>& rects);

    // Regions painted: rectangles in logical units.
    void FillRects(const std::vector<RectF>& rects, const GdiBrush* brush);
    void FrameRects(const std::vector<RectF>& rects, const GdiBrush* brush, double w, double h);
    void InvertRects(const std::vector<RectF>& rects);

    // Text at a reference point; dx holds the advances (pairs of x and y
    // advances when pairs is set); rect (left, top, right, bottom) is the
    // opaque or clipping rectangle of the options.
    void TextOut(double x, double y, const std::u16string& text, uint32_t options, const double* rect,
                 const std::vector<double>& dx, bool pairs, bool advanced);

    void DrawBlit(Blit& blit);
    void GradientFill(const std::vector<TriVertex>& vertices, const std::vector<uint32_t>& indexes,
                      uint32_t mode);

private:
    enum class Applied
    {
        None,
        Logical,
        Device
    };
    Affine mapping() const;
    const Affine& logicalToDevice();
    bool useLogical();
    void useDevice();
    void applyClip();
    std::unique_ptr<Gdiplus::Pen> makePen(bool* skip);
    double penWidthWithinFrame(double width);
    std::unique_ptr<Gdiplus::Brush> makeBrush(const GdiBrush* brush, bool* skip);
    ARGB ropColor(COLORREF c, bool* skip) const;
    void withRop(const std::function<void()>& draw);
    void drawFigures(GraphicsPath& logical, bool fill, bool stroke);
    void appendToPath(const GraphicsPath& logical, bool connect);
    void strokeOrFillBracket(bool fill, bool stroke);
    bool bracketLogical(GraphicsPath& out);
    void ensureFigure();
    void addArc(GraphicsPath& path, double l, double t, double r, double b, double xs, double ys, double xe,
                double ye);
    FontFamily& family(const std::u16string& face);

    Graphics& g_;
    const MetafileInfo& info_;
    bool windows_;
    DcState st_;
    std::vector<DcState> saved_;
    size_t savesIgnored_ = 0;
    std::vector<GdiObject> objects_;
    Applied applied_ = Applied::None;
    bool clipDirty_ = true;
    bool mDirty_ = true;
    Affine m_;
    // The path bracket, in device units.
    bool pathOpen_ = false;
    bool widenStopped_ = false; // the path's outline grew past kMaxWidenedPoints
    bool figureOpen_ = false;
    std::vector<PointF> pathPoints_;
    std::vector<BYTE> pathTypes_;
    std::map<std::u16string, std::unique_ptr<FontFamily>> families_;
};

} // namespace Qel::Gdiplus::Mf
