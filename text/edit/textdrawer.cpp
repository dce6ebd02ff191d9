/*
 * Draws a laid-out text through a painter. DrawTextObject fills the context kept in the drawer,
 * then a Pass walks bodies, paragraphs and lines and cuts a line into runs of one format, face and
 * link state. A run goes through DrawTextRun, and DrawCapitals where it has capitals, to
 * DrawGlyphRun, which paints shadow, fill and outline; character and number bullets end in the
 * same step. Positions come from the paragraph sites, so the layout has to be done first. Context,
 * face memo and bullet fonts outlive a pass, which is why the context is reset before a text is
 * drawn.
 */
#include "text/edit/textdrawer.h"

#include "platform/gdiplus/brush.h"
#include "platform/gdiplus/image.h"
#include "shape/core/colormap.h"
#include "shape/style/brush.h"
#include "shape/style/color.h"
#include "shape/style/pen.h"
#include "text/edit/outlineview.h"
#include "text/fonts/facechoice.h"
#include "text/fonts/fontmanager.h"
#include "text/fonts/oldhangul.h"
#include "text/fonts/textengine.h"
#include "text/layout/textformater.h"
#include "text/model/textbullets.h"
#include "text/model/texthyperlink.h"
#include "text/model/textimageholder.h"
#include "text/model/textobject.h"
#include "text/model/textrangedata.h"
#include "text/paint/textpainter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using Qel::Shape::Color;

namespace {

// Stands for "no line to continue" in the holder's underlineContinuation. It has to be a value
// that no real pixel position takes; zero or a small negative number would not do, since both are
// ordinary positions.
constexpr LONG kNoContinuation = -1000000;
// Opaque grey, 192 in each channel, for the bullet shown in an empty paragraph that holds the
// caret.
constexpr DWORD kPlaceholderGrey = 0xFFC0C0C0;

// Cuts toward zero, not down: 2.9 gives 2 and -0.5 gives 0. The value must fit a LONG, as the
// conversion is undefined beyond that.
LONG Trunc(float v)
{
    return LONG(v);
}

// Lightness on the text model's scale of 0 to 100 changed by delta, hue
// and saturation kept: white above 100, black below 0.
DWORD ChangeLightness(DWORD argb, int delta)
{
    HlsColor hls;
    ArgbToHls(argb, hls);
    // For example, lightness 90 raised by 15 gives 105 and so white, and 30 lowered by 40 gives
    // -10 and so black. Exactly 0 or 100 still goes through the conversion. The two early results
    // are opaque whatever alpha came in, while the last one keeps the alpha of argb.
    const int lightness = int(hls.lightness) + delta;
    if (lightness > 100) return 0xFFFFFFFF;
    if (lightness < 0) return 0xFF000000;
    const COLORREF rgb = HlsToColorRef(lightness, hls.saturation, hls.hue);
    // A COLORREF has red in its lowest byte and ARGB has it in the third, so the channels are put
    // back one by one; copying the value whole would swap red and blue.
    return (argb & 0xFF000000) | (DWORD(GetRValue(rgb)) << 16) | (DWORD(GetGValue(rgb)) << 8) |
           GetBValue(rgb);
}

// One pass over a text.
struct Pass
{
    // The arguments other than single are kept by reference or pointer, so they must outlive the
    // pass. Making a Pass also takes a new stamp from the holder, which puts the face memo entries
    // of earlier passes out of use.
    Pass(CZorTextDrawer& holder, TextDrawContext& ctx, IZorTextPainter& painter,
         const CZorTextSelection* selection, const TextSingleColour& single)
        : holder(holder), ctx(ctx), painter(painter), selection(selection), single(single)
    {}

    // Must stay declared ahead of bulletFonts, faceMemo and passStamp: members are initialised in
    // the order of declaration, and those three read the holder.
    CZorTextDrawer& holder;
    TextDrawContext& ctx;
    IZorTextPainter& painter;
    const CZorTextSelection* selection;
    // A copy, not a reference, because DrawBullet swaps it for the placeholder grey while it draws
    // one bullet and then puts it back.
    TextSingleColour single;
    // The colour map used when the caller gives none, made when first asked for.
    mutable std::optional<Qel::Shape::ColorMap> defaultMap;
    // Set while a character bullet or an automatic number is drawn: a
    // recording painter marks its letters as bullet text.
    bool bulletText = false;
    // The glyph positions of the run being drawn, kept for the next run.
    std::vector<TextPointF> runPositions;
    // The formats met in the pass, each with the first format of an equal
    // font: faces are looked up under that one, as the font alone decides
    // them.
    struct FaceFormat
    {
        CZorTextFormatRef format;
        // Index of the entry that stands for this font; an entry that stands for itself holds its
        // own index. Three formats whose fonts are F, G and F get 0, 1 and 0, so the first and
        // third share their face lookups.
        size_t sameFont;
    };
    std::vector<FaceFormat> faceFormats;
    // Overwritten by the next format that finds the table full, so it is good only until
    // FaceFormatOf is called again.
    CZorTextFormatRef unsharedFormat; // one beyond those kept
    // Bullet fonts made before, in this pass or earlier ones (see
    // TextDrawBulletFont).
    std::vector<TextDrawBulletFont>& bulletFonts = holder.bulletFonts;
    // The result refers into bulletFonts. The next call may erase or append an entry there, so use
    // the font before asking for another.
    const CZorTextFont& BulletFontOf(const CZorTextFont& runFont, int face, WORD percent, bool plain);
    // The format whose own font the painter holds, when it holds one.
    CZorTextFormatRef painterFormat;
    // Kept apart from painterFormat so that the default-made format, before a font has been set,
    // is not taken for one the painter holds.
    bool painterHoldsFormat = false;

    // Fonts have to be set through this method or SetFormatFont. A direct painter.SetFont would
    // leave painterFormat remembered, and the next run of that format would skip its own font and
    // be drawn in the wrong one.
    void SetFont(const CZorTextFont& font)
    {
        painterHoldsFormat = false;
        painter.SetFont(font);
    }
    // The font of the format, set only when the painter holds another.
    void SetFormatFont(const CZorTextFormatRef& format)
    {
        if (painterHoldsFormat && painterFormat == format) return;
        painter.SetFont(format.GetFont());
        painterFormat = format;
        painterHoldsFormat = true;
    }

    // The place in faceFormats of the format under which the faces of the
    // format's characters are looked up; -1 for unsharedFormat.
    int FaceFormatOf(const CZorTextFormatRef& format);
    // The faces found last, by face format and character: the holder's
    // entries stamped with this pass.
    std::array<TextDrawFaceMemo, 1024>& faceMemo = holder.faceMemo;
    // Entries of the memo count only when they carry this stamp, so a new pass starts with an
    // empty memo without clearing its 1024 entries. That matters because an entry's format number
    // is an index into this pass's faceFormats and means nothing in another.
    const uint64_t passStamp = ++holder.passes;

    const Qel::Shape::ColorMap* Map() const
    {
        // The caller's map wins. The default one is built once and kept in the pass, so the
        // returned pointer stays good until the pass ends.
        if (ctx.colours.map) return ctx.colours.map;
        if (!defaultMap) defaultMap.emplace();
        return &*defaultMap;
    }

    DWORD Argb(const Color& colour) const
    {
        return ColorToArgb(Map(), ctx.colours.theme, &colour, ctx.outputMode);
    }
    // The colour of a single solid brush, or none.
    bool SolidArgb(const CZorTextBrush& brush, DWORD& out) const
    {
        // On failure out is left as it was. DrawGlyphRun relies on this: it presets black, which
        // then stands for gradients, pictures and other fills that have no single colour.
        Color colour;
        if (!brush.GetSolidColor(colour)) return false;
        out = Argb(colour);
        return true;
    }
    DWORD Background() const
    {
        Qel::Shape::OptionalColor colour;
        if (ctx.text && ctx.text->GetContentsBackground(colour, ctx.colours.theme) && colour.set)
            return Argb(colour.color);
        // White stands in when the host gives no background; contrast colours and the relief of
        // embossed text are then worked out against white.
        return 0xFFFFFFFF;
    }
    // The second colour of a drawn shadow: the host's background, else the
    // draw attribute's shadow colour.
    DWORD ShadowGround() const
    {
        Qel::Shape::OptionalColor colour;
        if (ctx.text && ctx.text->GetContentsBackground(colour, ctx.colours.theme) && colour.set)
            return Argb(colour.color);
        return ctx.attribute ? ctx.attribute->shadowColour : 0xFFFFFFFF;
    }
    // The painter's brush of a run for the box it fills (solid, gradient or
    // picture; a pattern or an unset fill gives a transparent brush); null
    // without a theme or colour map.
    std::unique_ptr<Qel::Gdiplus::Brush> DeviceBrush(const CZorTextBrush& brush, const TextFillRect& box)
    {
        // The remembered colour holds for the whole pass because theme, colour map and output mode
        // do not change during it. A new brush object is made even on a hit, since callers such as
        // drawAt hand the brush over to the painter.
        if (solidKnown && brush == solidBrush) return std::make_unique<Qel::Gdiplus::SolidBrush>(solidArgb);
        CZorTextBrush own;
        ApplyDrawAttributeBrush(brush, ctx.target, own);
        std::unique_ptr<Qel::Gdiplus::Brush> made =
            MakeRunGdiplusBrush(own, ctx.target, Map(), ctx.colours.theme, ctx.outputMode, box);
        // A fill other than a gradient or a picture gives the same brush in
        // any box.
        const int type = own.IsSet() ? own.GetBrush()->GetType() : Qel::Shape::Brush::kSolid;
        // A null result casts to null, so a failed brush is returned but not remembered, and the
        // next run tries again.
        const auto* solid = dynamic_cast<const Qel::Gdiplus::SolidBrush*>(made.get());
        // The fill type is tested besides the cast: should a gradient or picture come back as a
        // solid brush for this box, its colour need not fit another box, so it is not kept.
        if (solid && type != Qel::Shape::Brush::kGradient && type != Qel::Shape::Brush::kImage) {
            // The key is the run's brush as passed in, not the changed copy, because the test at
            // the top compares before the draw attribute is applied.
            solidBrush = brush;
            solidArgb = solid->GetColor();
            solidKnown = true;
        }
        return made;
    }
    // The brush of the run whose device brush was made last, when that was
    // solid, and its colour: the runs of a text mostly share their brush.
    CZorTextBrush solidBrush;
    DWORD solidArgb = 0;
    bool solidKnown = false;

    // The body's characters reach ctx.working paragraph by paragraph, just
    // before they are drawn, while they are at hand.
    CZorTextString* workingString = nullptr;
    int workingFilled = 0; // the characters whose units ctx.working holds
    int formatsRead = 0;
    bool workingWhole = false; // ctx.working holds the whole text
    void StartWorking(CZorTextString& string);
    void FillWorking(int upto);
    void TakeWholeWorking();

    // The level's inherited style made, before paragraphs or characters of
    // the level are resolved (the layout resolved them mostly); the level
    // ensured last in the body, -1 for none.
    int ensuredLevel = -1;
    void EnsureLevelStyle(int level)
    {
        // Only the last level is remembered: paragraphs of levels 0, 1, 0 ask three times, a long
        // stretch of one level asks once. DrawTextBody resets the memory, since the style made
        // belongs to the body in ctx.target.index as well as to the level.
        if (level == ensuredLevel) return;
        EnsureTextLevelStyle(ctx.target, level, ctx.target.index);
        ensuredLevel = level;
    }

    // Outline text: drawn at the draw attribute's horizontal zoom; other
    // text at 100.
    int Zoom() const
    {
        return ctx.text && ctx.text->IsOutlineText() && ctx.attribute ? int(ctx.attribute->zoomX) : 100;
    }
    // Uses the horizontal zoom for both directions: 40 pixels at zoom 150 become 60. Ordinary text
    // passes through unchanged, as Zoom gives 100 for it.
    float Zoomed(float v) const { return v * float(Zoom()) / 100.0f; }
    // Where the line being drawn starts in the text's own pixels (before
    // zoom, without the text origin).
    float lineTextX = 0, lineTextY = 0;

    void DrawTextBodies();
    // Gives the painter the text's whole rectangle as its clip.
    void ClipToText();
    void DrawTextBody(int index);
    void DrawOutlineEntryHeader(int index, float offset);
    void DrawParagraphLines(int index, CZorTextParagraph& paragraph, CZorTextParagraphSite& site, int level,
                            WORD counter, float offset);
    void DrawTextLine(int lineIndex, CZorTextParagraph& paragraph, CZorTextParagraphSite& site, int level,
                      WORD counter, float originX, float originY, bool singleColour);
    void DrawTextRun(CZorTextParagraph& paragraph, const CZorTextParagraphSite& site,
                     const CZorTextParagraphLine& line, int first, int last, float originX, float originY,
                     const CZorTextFormatRef& format, bool hyperlink, bool visited, bool singleColour);
    void DrawGlyphRun(const CZorTextFont& runFont, const CZorTextBrush& brush, const CQelStringW& text,
                      int start, int count, const std::vector<TextPointF>& positions, const TextFillRect& box,
                      bool singleColour);
    // The characters [start, start + count) of a run with capitals, as the
    // layout measured them: capitals, small ones at their reduced size.
    void DrawCapitals(const CZorTextFont& font, const CZorTextBrush& brush, int start, int count,
                      const std::vector<TextPointF>& positions, const TextFillRect& box, bool singleColour);
    int DrawBullet(const CZorTextParagraph& paragraph, const CZorTextParagraphSite& site,
                   const CZorTextParagraphLine& line, WORD counter, float originX, float originY,
                   bool placeholder, const CZorTextFont& runFont, const CZorTextBrush& runBrush,
                   bool singleColour);
    void InvertSelection(const CZorTextParagraph& paragraph, const CZorTextParagraphSite& site,
                         const CZorTextParagraphLine& line);
    // The position across the line where the line's cell starts (horizontal:
    // its top) and its far edge.
    float LinePosition(const CZorTextParagraphLine& line, float originX, float originY) const
    {
        return (ctx.vertical ? originX : originY) + Zoomed(line.top);
    }
};

} // namespace

// The context and its process object

void TextDrawContext::Reset()
{
    // Clears what belongs to one text. The caret fields, the textOn and selectionOn switches, the
    // clip, the numbering and the face lookup are not touched here, so values set in them before
    // DrawTextObject is called survive the reset.
    view = nullptr;
    working = CQelStringW();
    text = nullptr;
    attribute = nullptr;
    originZoomX = originZoomY = originX = originY = 0;
    ranges = nullptr;
    outlineIndent = 0;
    title = 0;
    vertical = 0;
    stacked = false;
    colours = TextDrawColours();
    colourMode = 0;
    outputMode = Qel::Shape::kColorOutputAsIs;
    deviceOffset = nullptr;
}

void* CreateTextDrawer()
{
    // The creator function is passed to both Instance and ReleaseTextDrawer. The two have to name
    // the same one, so change them together.
    return QelNewProcessObject<CZorTextDrawer>();
}

CZorTextDrawer* CZorTextDrawer::Instance()
{
    return TextEngineInstance<CZorTextDrawer>(&CreateTextDrawer);
}

void ReleaseTextDrawer()
{
    ReleaseTextEngineObject<CZorTextDrawer>(&CreateTextDrawer);
}

float ShadowOffset(IZorTextPainter& painter, const CZorTextFont& font)
{
    // One twenty-fourth of the font's size in pixels. At 96 dpi an 18 point font is 96 * 18 / 72 =
    // 24 pixels, which gives an offset of 1. The zoom plays no part in it.
    return float(painter.GetDpi()) * font.GetSize() / 72.0f / 24.0f;
}

int TextLineThickness(float lineHeight, int zoom)
{
    // One pixel plus one for each full 40 pixels of zoomed line height: height 100 gives 1 + 2 = 3
    // at zoom 100 and 1 + 1 = 2 at zoom 50. A low line still gets 1, so its underline does not
    // vanish.
    return int(SHORT(1 + MulPercent(LONG(lineHeight), zoom) / 40));
}

bool IsAreaVisible(const RECT& rect, const CZorTextDrawer& holder, IZorTextPainter& painter)
{
    // The test compares upright rectangles, which says nothing about turned text, so with a
    // rotation everything counts as visible. In doubt the answer is true: a needless draw costs
    // time, a wrong skip loses text.
    if (painter.GetRotation() != 0) return true;
    RECT bounds{};
    painter.GetBounds(&bounds);
    // Empty bounds give nothing to compare with; treating them as a real area would hide the whole
    // text.
    if (bounds.right <= bounds.left || bounds.bottom <= bounds.top) return true;
    const TextDrawContext& ctx = holder.context;
    const LONG zx = ctx.attribute ? ctx.attribute->zoomX : 100,
               zy = ctx.attribute ? ctx.attribute->zoomY : 100;
    const LONG dx = ctx.deviceOffset ? ctx.deviceOffset->x : 0,
               dy = ctx.deviceOffset ? ctx.deviceOffset->y : 0;
    // The rectangle comes in the text's own pixels and is zoomed first and moved second. Left 200
    // at zoom 50 with a device offset of 10 becomes 110. Adding the offset before the zoom would
    // shrink it too.
    const RECT device{MulPercent(rect.left, zx) + dx, MulPercent(rect.top, zy) + dy,
                      MulPercent(rect.right, zx) + dx, MulPercent(rect.bottom, zy) + dy};
    // Strict comparisons: an area that merely touches the edge of the bounds, say right 100
    // against left 100, is not visible.
    return device.left < bounds.right && bounds.left < device.right && device.top < bounds.bottom &&
           bounds.top < device.bottom;
}

bool LineSelectionExtent(TextPosition lineStart, TextPosition lineEnd, const CZorTextSelection& selection,
                         bool emptyLine, const CZorTextParagraphSite& site, int paragraphStart, bool vertical,
                         float lineFrom, float lineTo, float& from, float& to)
{
    // The text selection is tried before the find match, and the first that covers part of the
    // line supplies the span. lineStart and lineEnd are both inclusive character positions.
    for (const int kind : {ZorSelectionKind::Text, ZorSelectionKind::FindMatch}) {
        TextRange range;
        if (!selection.Get(kind, range)) continue;
        const bool empty = range.start == range.end;
        // An empty range covers nothing unless it is trailing, when it takes in the character at
        // its position; vertical lines ignore empty ranges altogether.
        if (empty && (vertical || !range.trailing)) continue;
        TextPosition end = range.end;
        // Turns the end into an exclusive one: a trailing range includes the character at its end,
        // so the end moves one further.
        if (range.trailing) end.offset = WORD(end.offset + 1);
        // The range covers [start, end) of character positions.
        if (!(range.start < TextPosition(lineEnd.body, WORD(lineEnd.offset + 1))) || !(lineStart < end) ||
            (empty && !(range.start < TextPosition(lineEnd.body, WORD(lineEnd.offset + 1)))))
            continue;
        // An empty line has no characters whose boxes could be looked up, so the caller's span is
        // given back as it is.
        if (emptyLine) {
            from = lineFrom;
            to = lineTo;
            return true;
        }
        // Range and line are cut to their common part and made relative to the paragraph, as the
        // character boxes are indexed that way. With a paragraph start of 10, a line over 15 to 24
        // and a range [12, 20), first is 15 - 10 = 5 and last is 19 - 10 = 9.
        const int first = std::max<int>(range.start.offset, lineStart.offset) - paragraphStart;
        const int last = std::min<int>(end.offset - 1, lineEnd.offset) - paragraphStart;
        if (last < first) continue;
        const CZorTextCharBox& a = site.CharBoxAt(first);
        const CZorTextCharBox& b = site.CharBoxAt(last);
        from = a.left + a.alignmentOffset;
        to = b.right + b.alignmentOffset;
        // A span without width is reported as no selection, and the other kind is then not tried.
        return to > from;
    }
    return false;
}

void DrawTextObject(CZorTextObject& text, CZorTextDrawer& holder, IZorTextPainter& painter,
                    const CZorTextSelection* selection, const TextDrawColours& colours, int colourMode,
                    DWORD displayFlags, const POINT* deviceOffset, const TextSingleColour& single,
                    IZorOutlineEntryList* view)
{
    TextDrawContext& ctx = holder.context;
    // Has to come before the fields below are filled; whatever the last text left in them, such as
    // its origin and title flag, would otherwise carry over, as outline text does not set an
    // origin of its own.
    ctx.Reset();
    ctx.view = text.IsOutlineText() ? view : nullptr;
    ctx.deviceOffset = deviceOffset;
    ctx.text = &text;
    // Theme face references resolve through the text's master, as in layout.
    painter.SetFaceTableKey(text.GetFontReference());
    ctx.attribute = text.GetDrawAttribute();
    // Flag 0x40 gives 1 and 0x80 gives 2; when both are set 0x40 wins, as it is tested first.
    const int mode = text.GetBlackWhiteMode(displayFlags & 0x40 ? 1 : displayFlags & 0x80 ? 2 : 0);
    // Leaves before the clip is saved or the painter made vertical, so there is nothing to undo on
    // this path.
    if (mode == Qel::Shape::BlackWhiteHidden) return;
    ctx.outputMode = Qel::Shape::BlackWhiteModeToColorMode(mode);
    ctx.colours = colours;
    ctx.colourMode = colourMode;
    ctx.clip = WholeTextRect(text);
    // The same emptiness test as in ClipToText. They must agree: the pass sets a clip just when
    // one has been saved here, and the restore at the end depends on the same flag.
    const bool clipped = ctx.clip.right > ctx.clip.left && ctx.clip.bottom > ctx.clip.top;
    if (clipped) painter.SaveClip();

    ctx.target = TextStyleContext(&text);
    int vertical = 0;
    ApplyHostBodySettings(ctx.target, &painter, vertical);
    // The document's own direction is used only when the host settings have not made the text
    // vertical already.
    if (!vertical && text.GetDocument() && text.GetDocument()->IsVertical()) {
        vertical = 1;
        painter.SetVertical(text.GetDocument()->GetStackedLetters() != ZorStackedNone ? ZorPainterStacked
                                                                                      : ZorPainterVertical);
    }
    ctx.vertical = vertical;
    // Read back from the painter instead of the document, because either the host settings or the
    // branch above may have chosen the mode.
    ctx.stacked = vertical && painter.IsVertical() == ZorPainterStacked;

    Pass pass(holder, ctx, painter, selection, single);
    pass.DrawTextBodies();

    // From here on the state set up for this text is taken back, as the document, the painter and
    // the holder live on. The caret mark is cleared too, so it serves for one drawing and the
    // caller must set it anew for the next.
    if (text.GetDocument()) text.GetDocument()->SetUseOverride(false);
    ctx.caretParagraph = 0;
    painter.SetVertical(0);
    ctx.target.Clear();
    ctx.faces.EndPass();
    if (clipped) painter.RestoreClip();
}

RECT WholeTextRect(CZorTextObject& text)
{
    const CZorTextDrawAttribute* attribute = text.GetDrawAttribute();
    RECT whole = attribute ? attribute->layoutRect : RECT{};
    // Empty rectangles are ignored, and the first real one replaces an empty whole. Plain minimum
    // and maximum would drag the result to the point (0, 0) whenever there is no layout rectangle
    // to start from.
    auto unite = [&whole](const RECT& r) {
        if (r.right <= r.left || r.bottom <= r.top) return;
        if (whole.right <= whole.left || whole.bottom <= whole.top) {
            whole = r;
            return;
        }
        whole = {std::min(whole.left, r.left), std::min(whole.top, r.top), std::max(whole.right, r.right),
                 std::max(whole.bottom, r.bottom)};
    };
    // The bodies as they are drawn: text that runs past its frame is part
    // of the text. A line's glyphs reach past the box the layout gives it
    // (accents above its top, descenders below its bottom): across the
    // lines a body holds a quarter of its tallest line more on each side.
    const bool outline = text.IsOutlineText();
    CZorTextDocument* document = text.GetDocument();
    const bool vertical = document && document->IsVertical();
    const POINT origin = outline || !attribute ? POINT{0, 0} : TextOrigin(text);
    for (int i = 0; i < text.GetDocumentCount(); ++i) {
        const CZorTextDocumentSite* site = text.GetDocumentSite(i);
        if (!site) continue;
        RECT extent;
        site->GetExtentRect(extent);
        // The extent of an outline body is taken from the left edge on, whatever its indentation;
        // DrawTextBodies does the same before its visibility test.
        if (outline) extent.left = 0;
        float tallest = 0;
        for (int p = 0; p < site->ParagraphSiteCount(); ++p)
            if (const CZorTextParagraphSite* paragraph = site->ParagraphSiteAt(p))
                for (int l = 0; l < paragraph->LineCount(); ++l)
                    tallest = std::max(tallest, paragraph->LineAt(l)->height);
        // Rounded up so that the margin is not too small: a tallest line of 50 gives 12.5 and so
        // 13 pixels. It goes above and below horizontal text, left and right of vertical text.
        const LONG margin = LONG(std::ceil(tallest / 4.0f));
        const LONG across = vertical ? 0 : margin, along = vertical ? margin : 0;
        unite({extent.left + origin.x - along, extent.top + origin.y - across,
               extent.right + origin.x + along, extent.bottom + origin.y + across});
    }
    return whole;
}

void Pass::ClipToText()
{
    const RECT& whole = ctx.clip;
    if (whole.right <= whole.left || whole.bottom <= whole.top) return;
    if (!ctx.text->IsOutlineText() || !ctx.attribute) {
        // Ordinary text is drawn in its own pixels, which the painter's
        // transform takes to the device: so is its rectangle.
        painter.SetClipRect(&whole);
        return;
    }
    // Outline entries are drawn zoomed and placed on the device, right of
    // the view's indentation; the slide numbers stand left of it.
    RECT device = ZoomRect(whole, *ctx.attribute);
    const LONG dx = ctx.deviceOffset ? ctx.deviceOffset->x : 0,
               dy = ctx.deviceOffset ? ctx.deviceOffset->y : 0;
    // Only the right edge grows by the indentation. The left one stays, so the column of slide
    // numbers lies inside the clip: 0 to 400 with an indentation of 60 becomes 0 to 460.
    device = {device.left + dx, device.top + dy, device.right + dx + ctx.outlineIndent, device.bottom + dy};
    painter.SetClipRect(&device);
}

// The walk

void Pass::DrawTextBodies()
{
    CZorTextObject& text = *ctx.text;
    const bool outline = text.IsOutlineText();
    if (outline) {
        // The entries stand right of the view's column of slide numbers.
        ctx.outlineIndent = ctx.view ? int(ctx.view->MeasureEntryIndent(text, painter)) : 0;
    } else {
        const POINT origin = TextOrigin(text);
        ctx.originX = float(origin.x);
        ctx.originY = float(origin.y);
        // The zoomed origin is kept beside the unzoomed one because glyphs and selection need
        // different ones: lines are placed from originX and originY, InvertSelection works in
        // zoomed pixels.
        ScaledTextOrigin(text, true, ctx.originZoomX, ctx.originZoomY);
    }
    // Must follow the measuring of the entry indentation, which widens the clip for outline text.
    ClipToText();
    for (int i = 0; i < text.GetDocumentCount(); ++i) {
        CZorTextDocumentSite* site = text.GetDocumentSite(i);
        CZorTextDocument* document = text.GetDocument(i);
        CZorTextString* string = text.GetString(i);
        if (!site || !document || !string) continue;
        // Range data and character offsets count within one body, so the links looked up in
        // DrawTextLine and the units in ctx.working are changed together, body by body.
        ctx.ranges = &document->RangeDatas();
        RECT extent;
        site->GetExtentRect(extent);
        StartWorking(*string);
        if (outline) extent.left = 0;
        const RECT body = {extent.left + LONG(ctx.originX), extent.top + LONG(ctx.originY),
                           extent.right + LONG(ctx.originX), extent.bottom + LONG(ctx.originY)};
        if (IsAreaVisible(body, holder, painter)) DrawTextBody(i);
        // Done for skipped bodies as well: ctx.working then holds the body's real characters and
        // not the blanks it was started with.
        FillWorking(string->Length());
        // DrawOutlineEntryHeader sets this for a title; left set, it would make the runs of the
        // next body bold.
        ctx.title = 0;
    }
}

void Pass::StartWorking(CZorTextString& string)
{
    workingString = &string;
    workingFilled = 0;
    workingWhole = false;
    // A unit for every character but the body's last, tabs as spaces.
    const int count = string.Length();
    // The length is tested first, so At is not asked for index -1 in an empty string. A last
    // character without a code sends the whole text through TakeWholeWorking.
    if (count == 0 || !string.At(count - 1).HasCode()) {
        TakeWholeWorking();
        return;
    }
    // The buffer gets its full length at once, filled with spaces, so that FillWorking can write
    // units in place. A body of 12 characters gets 11 units, as the final mark has none.
    const std::u16string blank(size_t(count - 1), u' ');
    if (!ctx.working.AssignCopy(count - 1, blank.data())) TakeWholeWorking();
}

void Pass::FillWorking(int upto)
{
    if (workingWhole || !workingString) return;
    const int length = ctx.working.GetLength();
    // Callers count the paragraph mark in, so for the last paragraph they ask for one more than
    // there are units: 12 is cut to 11 in a body of 12 characters.
    upto = std::min(upto, length);
    // Filling only moves forward. A request for a part already filled costs nothing, which lets
    // DrawTextBodies ask for the full length after the paragraphs have asked for theirs.
    if (upto <= workingFilled) return;
    WCHAR* units = ctx.working.GetBuffer(length);
    if (!units) {
        TakeWholeWorking();
        return;
    }
    for (int i = workingFilled; i < upto; ++i) {
        const CZorTextChar& c = workingString->At(i);
        // Characters without codes have no unit: the units no longer stand
        // at the characters' places.
        if (!c.HasCode()) {
            TakeWholeWorking();
            return;
        }
        const WCHAR code = c.GetCode();
        units[i] = code == 9 ? u' ' : code;
        // The character's format is read here too: its lines read it next,
        // and characters read in order come quicker.
        formatsRead += c.GetEffectiveFormat().GetFormat() != nullptr;
    }
    workingFilled = upto;
}

void Pass::TakeWholeWorking()
{
    // Set first so that later FillWorking calls for this body return at once and do not write over
    // the text fetched here.
    workingWhole = true;
    workingString->GetText(0, ctx.working, 0, true);
    ReplaceAllChars(9, ctx.working, u' ');
}

void Pass::DrawTextBody(int index)
{
    CZorTextObject& text = *ctx.text;
    CZorTextDocument& document = *text.GetDocument(index);
    CZorTextDocumentSite& site = *text.GetDocumentSite(index);
    // Automatic numbers do not run on from one body into the next.
    ctx.numbering.Restart();
    ctx.target.index = index;
    RECT extent;
    site.GetExtentRect(extent);
    // Paragraph boxes count from the top of the body, so horizontal text adds it; vertical text
    // gets no such shift.
    const float offset = ctx.vertical ? 0.0f : float(extent.top);
    ensuredLevel = -1;
    const bool outline = text.IsOutlineText();
    if (outline) DrawOutlineEntryHeader(index, offset);
    for (int p = 0; p < document.ParagraphCount(); ++p) {
        CZorTextParagraph& paragraph = *document.ParagraphAt(p);
        CZorTextParagraphSite* paraSite = site.ParagraphSiteAt(p);
        // Fewer sites than paragraphs means the rest has not been laid out, and without a site
        // there are no positions to draw at.
        if (!paraSite) break;
        const int level = paragraph.GetLevel();
        painter.BeginParagraph(level, p, paragraph.GetLength() > 0 ? 1 : 0);
        if (!paragraph.IsResolved()) {
            // The level's style comes first, because resolving the paragraph builds on what the
            // level gives it.
            EnsureLevelStyle(level);
            ResolveParaData(ctx.target, paragraph);
        }
        const CZorTextParaData& data = paragraph.GetResolvedData();
        // Before and After run for each paragraph reached, also for those outside the visible area
        // or left out by the single colour. Moving either into the drawing condition would make
        // numbers change with the scroll position.
        const WORD counter = ctx.numbering.Before(data, level);
        // Has to happen before the lines are drawn, as DrawTextRun takes its characters from
        // ctx.working. The added 1 takes in the paragraph mark.
        FillWorking(int(paragraph.GetStart() + paragraph.GetLength()) + 1);
        RECT box;
        paraSite->GetBoxRect(box);
        box = {box.left + LONG(ctx.originX), box.top + LONG(ctx.originY + offset),
               box.right + LONG(ctx.originX), box.bottom + LONG(ctx.originY + offset)};
        // Paragraph -1 applies the single colour to every paragraph. With single.alone set, the
        // condition below leaves out paragraphs that are not in that colour; without it they are
        // drawn in their own colours.
        const bool singleHere = single.on && (single.paragraph == -1 || single.paragraph == p);
        if ((singleHere || !single.on || !single.alone) && IsAreaVisible(box, holder, painter)) {
            for (int l = 0; l < paraSite->LineCount(); ++l) {
                // Lines stand in the box after its space before (horizontal)
                // or after (vertical, stacked from the right).
                lineTextX = ctx.vertical ? paraSite->box.left + float(paraSite->spaceAfter) : 0.0f;
                lineTextY = ctx.vertical ? 0.0f : paraSite->box.top + float(paraSite->spaceBefore) + offset;
                float originX = ctx.outlineIndent + ctx.originX + lineTextX;
                float originY = ctx.originY + lineTextY;
                if (outline) {
                    // Outline entries are zoomed about the text's corner.
                    const LONG dx = ctx.deviceOffset ? ctx.deviceOffset->x : 0;
                    const LONG dy = ctx.deviceOffset ? ctx.deviceOffset->y : 0;
                    // Only the line's place within the text is zoomed. Indentation and device
                    // offset are device pixels already: indentation 60, offset 10 and a line at 40
                    // with zoom 150 give 60 + 10 + 60 = 130, when the origin is 0.
                    originX = float(ctx.outlineIndent) + ctx.originX + float(dx) +
                              lineTextX * float(ctx.attribute->zoomX) / 100.0f;
                    originY = ctx.originY + float(dy) + lineTextY * float(ctx.attribute->zoomY) / 100.0f;
                }
                DrawTextLine(l, paragraph, *paraSite, level, counter, originX, originY, singleHere);
            }
        }
        ctx.numbering.After(data, level, paragraph.GetLength() > 0);
        painter.EndParagraph(paragraph.GetLength() > 0 ? 1 : 0);
    }
}

void Pass::DrawOutlineEntryHeader(int index, float offset)
{
    IZorOutlineEntryList* view = ctx.view;
    if (!view || !ctx.attribute) return;
    const int kind = view->EntryKind(index);
    if (kind != 0 && kind != 2 && kind != -1) return;
    // A slide's title: its runs are bold, and its number and symbol stand
    // in the margin.
    ctx.title = 1;
    const WORD slide = view->EntrySlide(index);
    if (slide == 0xFFFF) return;
    bool selected = false;
    TextRange range;
    // Both ends count: a selection from body 2 to body 4 marks the symbols of titles in 2, 3 and
    // 4.
    if (selection && selection->Get(ZorSelectionKind::Text, range))
        selected = range.start.body <= index && index <= range.end.body;
    Qel::Gdiplus::Image* symbol = view->SlideSymbol(slide, selected);
    if (!symbol) return;
    const CZorTextDrawAttribute& attribute = *ctx.attribute;
    const int zoom = int(attribute.zoomX);
    const LONG dx = ctx.deviceOffset ? ctx.deviceOffset->x : 0;
    const LONG dy = ctx.deviceOffset ? ctx.deviceOffset->y : 0;
    painter.SetZoom(100);
    painter.SetOriginF(float(ctx.outlineIndent), 0);
    painter.SetZoom(zoom);
    SetFont(attribute.titleFont);
    DWORD numberArgb = 0xFF000000;
    if (const Color* colour = attribute.GetNumberColor()) numberArgb = Argb(*colour);
    // release hands the brush to the painter, so it must not be deleted or used here afterwards.
    // The number further down needs a brush of its own for that reason.
    painter.SetBrush(std::make_unique<Qel::Gdiplus::SolidBrush>(numberArgb).release());
    const LONG width = LONG(symbol->GetWidth()), height = LONG(symbol->GetHeight());
    const LONG top = LONG(offset) + 1;
    const RECT box{dx, top + dy, width + dx, top + height + dy};
    painter.DrawImage(&symbol, &box, ctx.outputMode != Qel::Shape::kColorOutputAsIs ? 1 : 0);
    // The slide's number at the left of the margin, centred on the symbol.
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", view->NumberingBase() + int(slide));
    std::u16string number;
    for (const char* c = digits; *c; ++c)
        number += char16_t(*c);
    const CQelStringW text(number.c_str(), int(number.size()));
    painter.SetZoom(100);
    painter.SetOriginF(0, 0);
    SetFont(attribute.numberFont);
    float size[2] = {0, 0};
    painter.MeasureString(text, size);
    // The middle of the symbol is zoomed here because the number itself is drawn at zoom 100.
    // Symbol height 32, top 21 and zoom 200 give (16 + 21) * 2 = 74; a number 20 high then starts
    // at 64.
    const float centre = float(height / 2 + top) * float(zoom) / 100.0f;
    painter.SetBrush(std::make_unique<Qel::Gdiplus::SolidBrush>(numberArgb).release());
    painter.DrawString(1 + dx, Trunc(centre - size[1] / 2.0f) + dy, text);
}

void Pass::DrawTextLine(int lineIndex, CZorTextParagraph& paragraph, CZorTextParagraphSite& site, int level,
                        WORD counter, float originX, float originY, bool singleColour)
{
    const CZorTextParagraphLine& line = *site.LineAt(lineIndex);
    CZorTextString& string = *ctx.text->GetString(ctx.target.index);
    const int start = int(paragraph.GetStart());
    const int length = int(paragraph.GetLength());
    const int first = int(line.firstChar);
    // Cut to the paragraph's length, which leaves the paragraph mark out of the runs even if the
    // line counts it.
    const int end = std::min(first + int(line.charCount), length);
    // Forgets the end of the previous line's underline; without this the first underlined run
    // would start where the line above stopped.
    holder.underlineContinuation = kNoContinuation;

    if (ctx.textOn && length > 0 && first < end) {
        // The line's area in the text's pixels, which the visibility test
        // zooms and places.
        const float textX = ctx.originX + lineTextX, textY = ctx.originY + lineTextY;
        const float position = (ctx.vertical ? textX : textY) + line.top;
        RECT area;
        // In vertical text line.top is the line's right edge and the line reaches to the left of
        // it, so the area runs from position - height + 1 to position.
        if (ctx.vertical)
            area = {Trunc(position - line.height + 1), Trunc(textY + site.box.top), Trunc(position),
                    Trunc(textY + site.box.bottom)};
        else
            area = {Trunc(textX + site.box.left), Trunc(position), Trunc(textX + site.box.right + 3),
                    Trunc(position + line.height)};
        if (IsAreaVisible(area, holder, painter)) {
            FaceNameTable* table = painter.GetFaceNameTable();
            FaceNameTable& faces = table ? *table : TextFontManagerObject()->GetFaceNameTable();
            const FaceTableKey& key = ctx.text->GetFontReference();
            int runStart = first;
            const void* runFormat = nullptr;
            int runFace = -1;
            bool runLink = false, runVisited = false, previousTab = false;
            CZorTextFormatRef format;
            // The format of the previous character and the one its faces are
            // looked up under.
            const void* lastFormat = nullptr;
            const CZorTextFormatRef* faceFormat = nullptr;
            int faceIndex = -1;
            // Characters are looked up among the links only when the body has some.
            const CZorTextRangeDatas* links = nullptr;
            // The search ends at the first link. A body without links leaves the pointer null and
            // saves a lookup for each character.
            for (int k = 0; ctx.ranges && k < ctx.ranges->GetCount() && !links; ++k)
                if (const IZorTextRangeData* range = ctx.ranges->GetAt(k);
                    range && range->GetType() == ZorRangeHyperlink)
                    links = ctx.ranges;
            // Draws the characters from runStart to last, both included, with the state kept when
            // the run began. It therefore has to be called before format, runLink and runVisited
            // take the values of the next run.
            auto flush = [&](int last) {
                if (last < runStart) return;
                DrawTextRun(paragraph, site, line, runStart, last, originX, originY, format, runLink,
                            runVisited, singleColour);
            };
            for (int i = first; i < end;) {
                CZorTextString::Iterator it = string.Begin() + start + i;
                // A character's format has to be resolved before it is read: the comparison that
                // splits runs, the face lookup and the bullet below all use it.
                if (!it->IsFontValid() || !it->IsBrushValid()) {
                    EnsureLevelStyle(level);
                    ResolveCharFormat(ctx.target.index, it, ctx.target, level);
                }
                const WCHAR code = it->GetCode();
                const CZorTextFormatRef& here = it->GetEffectiveFormat();
                if (here.GetFormat() != lastFormat || !faceFormat) {
                    faceIndex = FaceFormatOf(here);
                    // The pointer may refer into faceFormats, which can move when it grows. That
                    // holds because FaceFormatOf, the one place that grows it, is followed by
                    // taking the pointer anew.
                    faceFormat = faceIndex >= 0 ? &faceFormats[size_t(faceIndex)].format : &unsharedFormat;
                    lastFormat = here.GetFormat();
                }
                int face;
                // Slot of a direct-mapped table: code 0x41 with format 2 gives 65 ^ 128 = 193.
                // Different pairs can meet in one slot, as codes 0x41 and 0x441 of format 0 do in
                // slot 65, so the stamp, format and code are all compared before the face is used,
                // and a newcomer simply overwrites the entry. Formats beyond the table have index
                // -1 and go without the memo.
                TextDrawFaceMemo* memo =
                    faceIndex >= 0 ? &faceMemo[(size_t(code) ^ (size_t(faceIndex) << 6)) % faceMemo.size()]
                                   : nullptr;
                if (memo && memo->pass == passStamp && memo->format == faceIndex && memo->code == code) {
                    face = memo->face;
                } else {
                    face = ctx.faces.FaceFor(*faceFormat, code, faces, key);
                    if (memo) *memo = TextDrawFaceMemo{passStamp, faceIndex, code, face};
                }
                const IZorTextRangeData* linkRange =
                    links ? links->FindOfTypeAt(start + i, ZorRangeHyperlink) : nullptr;
                const bool link = linkRange != nullptr;
                const auto* textLink = dynamic_cast<const CZorTextHyperLink*>(linkRange);
                const bool visited = textLink && textLink->IsVisited();
                const bool tab = code == 9;
                // The bullet belongs to the first character of the first line and takes that
                // character's font and brush. It is drawn ahead of the runs and leaves its own
                // font in the painter; DrawTextRun sets the run's font again.
                if (i == first && lineIndex == 0 && paragraph.GetResolvedData().HasBullet())
                    DrawBullet(paragraph, site, line, counter, originX, originY, false, here.GetFont(),
                               here.GetBrush(), singleColour);
                // A tab stands alone in its run, which is why the previous character is tested
                // too: "ab", tab, "cd" gives three runs. The test of i against first avoids
                // closing a run that has not begun.
                if (i != first && (tab || previousTab || here.GetFormat() != runFormat || face != runFace ||
                                   link != runLink || visited != runVisited)) {
                    flush(i - 1);
                    runStart = i;
                }
                if (i == runStart) {
                    format = here;
                    runFormat = here.GetFormat();
                    runFace = face;
                    runLink = link;
                    runVisited = visited;
                }
                previousTab = tab;
                // An old-Hangul syllable block stays in one run (jamo come
                // from the three jamo blocks only).
                const bool jamoBlock =
                    code >= 0x1100 &&
                    (code < 0x1200 || (code >= 0xA960 && code < 0xA980) || (code >= 0xD7B0 && code < 0xD800));
                // A cluster is stepped over as one, so a change of format inside it does not split
                // it. The minimum of 1 keeps the loop moving whatever length is reported.
                i += jamoBlock && IsHangulJamo(code)
                         ? std::max(1, TextClusterLength(string, start + i, start + end))
                         : 1;
            }
            // The last run has no following character to close it.
            flush(end - 1);
        }
    }

    // Comes after the glyphs, since inverting acts on what has already been painted.
    if (ctx.selectionOn && selection) InvertSelection(paragraph, site, line);

    if (ctx.textOn && ctx.caretParagraph && length == 0 && ctx.caret.body == ctx.target.index &&
        ctx.caret.offset == start && paragraph.GetResolvedData().HasBullet()) {
        // An empty paragraph has no text, so the bullet takes font and brush from the paragraph
        // mark, the character at its start.
        CZorTextString::Iterator it = string.Begin() + start;
        if (!it->IsFontValid() || !it->IsBrushValid()) {
            EnsureLevelStyle(level);
            ResolveCharFormat(ctx.target.index, it, ctx.target, level);
        }
        DrawBullet(paragraph, site, line, counter, originX, originY, true, it->GetEffectiveFormat().GetFont(),
                   it->GetEffectiveFormat().GetBrush(), singleColour);
    }
}

void Pass::InvertSelection(const CZorTextParagraph& paragraph, const CZorTextParagraphSite& site,
                           const CZorTextParagraphLine& line)
{
    const WORD body = WORD(ctx.target.index);
    const int start = int(paragraph.GetStart());
    const bool empty = paragraph.GetLength() == 0;
    // Both positions are inclusive. In an empty paragraph they are the same, the place of its
    // mark; otherwise a line with firstChar 5 and 10 characters in a paragraph starting at 10 runs
    // from 15 to 24.
    const TextPosition from(body, WORD(start + (empty ? 0 : int(line.firstChar))));
    const TextPosition to(body, WORD(empty ? start : start + int(line.firstChar + line.charCount) - 1));
    float a = 0, b = 0;
    // An empty paragraph's span starts where its empty line does.
    const float emptyFrom = ctx.vertical ? site.box.top + site.firstLineStart : site.firstLineStart;
    const float emptyTo = ctx.vertical ? site.box.bottom : site.box.right;
    if (!LineSelectionExtent(from, to, *selection, empty, site, start, ctx.vertical != 0, emptyFrom, emptyTo,
                             a, b))
        return;
    // The covered span in the text's pixels from its origin, zoomed, then
    // placed at the text's zoomed origin right of the outline indentation.
    const float position = (ctx.vertical ? lineTextX : lineTextY) + line.top;
    RECT rect;
    if (ctx.vertical)
        rect = {Trunc(position - line.height + 1), Trunc(a), Trunc(position), Trunc(b)};
    else
        rect = {Trunc(a), Trunc(position), Trunc(b), Trunc(position + line.height)};
    // Zoomed before it is moved, because the origin, indentation and device offset added next are
    // in device pixels already.
    rect = ZoomRect(rect, *ctx.attribute);
    const LONG dx = ctx.outlineIndent + LONG(ctx.originZoomX) + (ctx.deviceOffset ? ctx.deviceOffset->x : 0);
    const LONG dy = LONG(ctx.originZoomY) + (ctx.deviceOffset ? ctx.deviceOffset->y : 0);
    rect = {rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy};
    if (rect.right <= rect.left || rect.bottom <= rect.top) return;
    painter.InvertRectangle(&rect);
    // Overwritten by each inverted line, so after the pass these tell about the last one.
    ctx.selectionLeft = rect.left;
    ctx.selectionBottom = rect.bottom;
}

int Pass::FaceFormatOf(const CZorTextFormatRef& format)
{
    // What comes back is the index of the entry standing for the font, not that of the format
    // itself, so formats that differ only in colour share memo entries.
    for (const FaceFormat& known : faceFormats)
        if (known.format == format) return int(known.sameFont);
    // Texts of many formats look their faces up format by format.
    constexpr size_t kMostFaceFormats = 32;
    if (faceFormats.size() >= kMostFaceFormats) {
        unsharedFormat = format;
        return -1;
    }
    size_t sameFont = faceFormats.size();
    // Only entries that stand for themselves are compared. Others repeat the font of an earlier
    // one, and so an index never has to be followed more than one step.
    for (size_t k = 0; k < faceFormats.size(); ++k)
        if (faceFormats[k].sameFont == k && faceFormats[k].format.GetFont() == format.GetFont()) {
            sameFont = k;
            break;
        }
    faceFormats.push_back(FaceFormat{format, sameFont});
    return int(sameFont);
}

// Runs

void Pass::DrawTextRun(CZorTextParagraph& paragraph, const CZorTextParagraphSite& site,
                       const CZorTextParagraphLine& line, int first, int last, float originX, float originY,
                       const CZorTextFormatRef& format, bool hyperlink, bool visited, bool singleColour)
{
    const CZorTextFont& runFont = format.GetFont();
    const CZorTextBrush& runBrush = format.GetBrush();
    // first and last count from the paragraph's start and are both included; ctx.working and the
    // string are indexed from the body's start, hence the start added below.
    if (last < first || paragraph.GetLength() == 0) return;
    const int start = int(paragraph.GetStart());
    // The run's own font and brush unless the drawing changes them.
    std::optional<CZorTextBrush> linkBrush;
    if (hyperlink) {
        std::unique_ptr<Color> colour;
        MakeHyperlinkColor(visited, colour);
        // Without a link colour the run keeps its own brush; the underline of the link is drawn in
        // either case.
        if (colour) linkBrush.emplace(*colour);
    }
    const CZorTextBrush& brush = linkBrush ? *linkBrush : runBrush;
    std::optional<CZorTextFont> overridden;
    if (ctx.attribute && ctx.attribute->useOverrideFont) {
        overridden.emplace(runFont);
        CZorTextFormater::ApplyDrawAttributeFont(*overridden, ctx.attribute);
    }
    const CZorTextFont& font = overridden ? *overridden : runFont;
    const int zoom = Zoom();
    // Metrics are taken at zoom 100 because the baseline is worked out in unzoomed pixels and
    // zoomed once afterwards.
    painter.SetZoom(100);
    auto setRunFont = [&] {
        if (overridden)
            SetFont(font);
        else
            SetFormatFont(format);
    };
    setRunFont();
    const WCHAR firstCode = ctx.working[start + first];
    // Only a vertical line places its baseline by the face's ascent; stacked
    // letters stand centred in their line.
    float ascent = 0, descent = 0, height = 0;
    if (ctx.vertical && !ctx.stacked) painter.GetFontMetrics(firstCode, &ascent, &descent, &height);

    // Across the line: where it starts, and the baseline in the line's own
    // pixels (before zoom).
    const float cross = ctx.vertical ? originX : originY;
    // Horizontal text puts the baseline at 85 percent of the line height: top 40 and height 20
    // give 57. Vertical text starts from the middle of the line and moves by half the ascent,
    // which is 0 for stacked letters as it was not asked for.
    float baseline = ctx.vertical ? line.top - 0.5f * line.height + float(LONG(ascent) / 2)
                                  : line.top + 0.85f * line.height;
    // The offset is a percentage of the full font height, so the height is measured with a copy
    // freed of raising and lowering. Offset 30 at a height of 40 moves the baseline by 12, from 57
    // to 45; in vertical text the sign turns round. The run's font has to be set again afterwards,
    // since the copy is still in the painter.
    if (font.GetInt(ZorFontKey::Superscript) > 0 || font.GetInt(ZorFontKey::Subscript) > 0) {
        CZorTextFont plain(font);
        plain.Remove(ZorFontKey::Superscript);
        plain.Remove(ZorFontKey::Subscript);
        plain.SetInt(ZorFontKey::BaselineOffset, 0, PARAM_INT16);
        plain.UpdateRegularFlag();
        SetFont(plain);
        const float fontHeight = float(painter.GetFontPixelHeight());
        float shift = float(font.GetBaselineOffset());
        if (ctx.vertical) shift = -shift;
        baseline -= shift * fontHeight / 100.0f;
        setRunFont();
    }

    painter.SetZoom(zoom);
    const float along = ctx.vertical ? originY : originX;
    const float baselineAt = cross + Zoomed(baseline);
    int count = last - first + 1;
    std::vector<TextPointF>& positions = runPositions;
    // The vector is the pass's own and keeps its memory between runs; its old contents are
    // overwritten below.
    positions.resize(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k) {
        const CZorTextCharBox& box = site.CharBoxAt(first + k);
        const float at = along + Zoomed(box.left + box.alignmentOffset);
        positions[size_t(k)] = ctx.vertical ? TextPointF{baselineAt, at} : TextPointF{at, baselineAt};
    }
    // A line break ending the run is not drawn as a glyph, but it still counts for the underline
    // below, which goes by last and not by count. A run of just a line break ends with count 0.
    if (ctx.working[start + last] == ZorLineBreak) --count;
    // The box is the paragraph's and not the run's, so a gradient or picture fill runs on from one
    // run to the next and does not start afresh in each.
    const TextFillRect box{originX + site.box.left, originY + site.box.top, originX + site.box.right,
                           originY + site.box.bottom};
    if (count > 0 && font.GetCaps() != ZorCapsNone)
        DrawCapitals(font, brush, start + first, count, positions, box, singleColour);
    else if (count > 0)
        DrawGlyphRun(font, brush, ctx.working, start + first, count, positions, box, singleColour);

    const bool underline = font.GetInt(ZorFontKey::Underline) > 0 || hyperlink;
    const bool strike = font.GetInt(ZorFontKey::Strikeout) > 0;
    if (!underline && !strike) {
        // A run without either line breaks the chain, so a later underline starts at its own run.
        holder.underlineContinuation = kNoContinuation;
        return;
    }
    // The lines are given in device pixels, zoomed here.
    painter.SetOriginF(0, 0);
    std::unique_ptr<Qel::Gdiplus::Brush> device =
        singleColour ? std::make_unique<Qel::Gdiplus::SolidBrush>(single.argb) : DeviceBrush(brush, box);
    if (!device) return;
    const int thickness = TextLineThickness(line.height, zoom);
    painter.SetZoom(100);
    const CZorTextCharBox& a = site.CharBoxAt(first);
    const CZorTextCharBox& b = site.CharBoxAt(last);
    // Starts where the previous run's line ended. Truncating each run's start separately could
    // leave a gap: a line ending at 120 and a run starting at 121.2 would miss a pixel. Underline
    // and strikethrough share this one position.
    const LONG from = holder.underlineContinuation != kNoContinuation
                          ? holder.underlineContinuation
                          : Trunc(along + Zoomed(a.left + a.alignmentOffset));
    const LONG to = Trunc(along + Zoomed(b.right + b.alignmentOffset));
    holder.underlineContinuation = to;
    auto draw = [&](LONG across, bool strikeLine) {
        POINT p = ctx.vertical ? POINT{across, from} : POINT{from, across};
        POINT q = ctx.vertical ? POINT{across, to} : POINT{to, across};
        if (strikeLine)
            painter.DrawStrikethrough(&p, &q, device.get(), thickness);
        else
            painter.DrawUnderline(&p, &q, device.get(), thickness);
    };
    const float top = line.top;
    // Horizontal underlines lie at 95 percent of the line height and strikethroughs at 60: top 40
    // and height 20 give 59 and 52, before the zoom.
    if (underline) draw(Trunc(cross + Zoomed(ctx.vertical ? top + 0.5f : top + 0.95f * line.height)), false);
    if (strike) {
        // Counts for vertical text only, where the strikethrough is put as far from the middle of
        // the line as the baseline, on the other side: middle 100 and baseline 108 give 100 - 8 +
        // 0.5 = 92.5.
        const float shift = baseline - (ctx.vertical ? top - 0.5f * line.height : 0.0f);
        draw(Trunc(cross +
                   Zoomed(ctx.vertical ? top - 0.5f * line.height - shift + 0.5f : top + 0.6f * line.height)),
             true);
    }
    painter.SetZoom(zoom);
}

void Pass::DrawCapitals(const CZorTextFont& font, const CZorTextBrush& brush, int start, int count,
                        const std::vector<TextPointF>& positions, const TextFillRect& box, bool singleColour)
{
    const LONG caps = font.GetCaps();
    std::vector<WCHAR> shown(static_cast<size_t>(count));
    std::vector<bool> reduced(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k) {
        bool small = false;
        shown[size_t(k)] = ZorCapsShownCode(ctx.working[start + k], caps, &small);
        reduced[size_t(k)] = small;
    }
    // This text starts at index 0, unlike ctx.working, so the pieces below are passed with from
    // and not with start + from.
    const CQelStringW text(shown.data(), count);
    CZorTextFont smaller(font);
    smaller.SetSize(font.GetSize() * ZorSmallCapsScale);
    // Pieces of one size each.
    for (int from = 0; from < count;) {
        // Reduced flags no, yes, yes, no give the pieces [0, 1), [1, 3) and [3, 4).
        int to = from + 1;
        while (to < count && reduced[size_t(to)] == reduced[size_t(from)])
            ++to;
        const CZorTextFont& pieceFont = reduced[size_t(from)] ? smaller : font;
        SetFont(pieceFont);
        // DrawGlyphRun expects the first position to belong to the first character it draws, so a
        // piece gets its own slice.
        const std::vector<TextPointF> at(positions.begin() + from, positions.begin() + to);
        DrawGlyphRun(pieceFont, brush, text, from, to - from, at, box, singleColour);
        from = to;
    }
    // The last piece may have left the smaller font in the painter.
    SetFont(font);
}

void Pass::DrawGlyphRun(const CZorTextFont& runFont, const CZorTextBrush& brush, const CQelStringW& text,
                        int start, int count, const std::vector<TextPointF>& positions,
                        const TextFillRect& box, bool singleColour)
{
    // A title's runs are bold.
    std::optional<CZorTextFont> bold;
    // The caller's font stays untouched. Going through SetFont also makes the next run set its own
    // font again, as the painter then holds the bold copy.
    if (ctx.title) {
        bold.emplace(runFont);
        bold->SetBold(true);
        SetFont(*bold);
    }
    const CZorTextFont& font = bold ? *bold : runFont;
    DWORD textColour = 0xFF000000;
    if (singleColour)
        textColour = single.argb;
    else
        SolidArgb(brush, textColour);
    // A recording painter gets characters, positions and one colour, and its shadow and relief are
    // applied to the recorded run as effects. The brush, the outline and the repeated draws below
    // are for other painters.
    if (painter.IsRecordingPainter()) {
        painter.SetOriginF(0, 0);
        const COLORREF colour = RGB((textColour >> 16) & 0xFF, (textColour >> 8) & 0xFF, textColour & 0xFF);
        painter.RecordGlyphs(text.GetString() + start, count, positions.data(), &font, colour, 0,
                             bulletText ? 1 : 0);
        if (font.HasShadow()) {
            const DWORD shadow = ContrastColour(textColour, Background());
            painter.ApplyRunOffsetEffect(ShadowOffset(painter, font),
                                         RGB((shadow >> 16) & 0xFF, (shadow >> 8) & 0xFF, shadow & 0xFF));
        } else if (font.IsEmbossed()) {
            painter.ApplyRunWidenEffect(ShadowOffset(painter, font), Background());
        }
        return;
    }
    auto runBrush = [&]() -> std::unique_ptr<Qel::Gdiplus::Brush> {
        if (singleColour) return std::make_unique<Qel::Gdiplus::SolidBrush>(single.argb);
        return DeviceBrush(brush, box);
    };
    // Takes over the brush and passes it on to the painter; a null brush draws nothing. The shift
    // is made through the origin, so the positions stay as they are, and the origin is put back to
    // 0 for whatever is drawn next.
    auto drawAt = [&](float dx, float dy, std::unique_ptr<Qel::Gdiplus::Brush> with) {
        if (!with) return;
        painter.SetBrush(with.release());
        painter.SetOriginF(dx, dy);
        painter.DrawRun(text, start, count, positions.data());
        painter.SetOriginF(0, 0);
    };
    // A line of the run's own round the glyphs: drawn over the fill (which
    // is transparent for hollow text), unfilled, in the line's fill and width.
    const Qel::Shape::Pen* outline = singleColour ? nullptr : brush.GetOutline().Get();
    // Pen widths are in units of 914400 to the inch: 19050 at 96 dpi gives 2 pixels. Thinner lines
    // are raised to 1 pixel so that they stay visible.
    const float outlineWidth =
        outline ? std::max(1.0f, outline->GetWidth() / 914400.0f * float(painter.GetDpi())) : 0.0f;
    // Unlike drawAt this lends the brush to the painter and frees it on return.
    auto outlineAt = [&](float dx, float dy, std::unique_ptr<Qel::Gdiplus::Brush> with) {
        if (!with) return;
        painter.SetOriginF(dx, dy);
        painter.DrawRunOutline(text, start, count, positions.data(), with.get(), outlineWidth,
                               outline ? int(outline->GetCompoundStyle()) : 0);
        painter.SetOriginF(0, 0);
    };
    auto drawOutline = [&]() {
        if (outline) outlineAt(0, 0, DeviceBrush(CZorTextBrush(outline->GetBrush()), box));
    };
    const float offset = ShadowOffset(painter, font);
    // The order is shadow, fill, outline, since each is painted over the one before. Shadowed text
    // leaves here, so the suppression flag and the relief below apply only to text without a drawn
    // shadow.
    if (font.HasShadow() && !(ctx.attribute && ctx.attribute->shadowOff)) {
        const DWORD shadow = ContrastColour(textColour, ShadowGround());
        // Hollow text (no fill) casts the shadow of its outline, and none
        // without one, not the shadow of filled glyphs.
        const bool hollow =
            !singleColour && brush.IsSet() && brush.GetBrush()->GetType() == Qel::Shape::Brush::kEmpty;
        if (hollow)
            outlineAt(offset, offset, outline ? std::make_unique<Qel::Gdiplus::SolidBrush>(shadow) : nullptr);
        else
            drawAt(offset, offset, std::make_unique<Qel::Gdiplus::SolidBrush>(shadow));
        drawAt(0, 0, runBrush());
        drawOutline();
        return;
    }
    if (font.GetFlag7009()) return; // suppressed text
    if (font.IsEmbossed()) {
        const DWORD ground = Background();
        // The relief comes from a lighter copy shifted up and left and a darker one shifted down
        // and right, with the face painted last over both. On a ground of lightness 60 the copies
        // have 75 and 20. The face takes the ground's colour, so the text shows by its edges.
        drawAt(-offset, -offset, std::make_unique<Qel::Gdiplus::SolidBrush>(ChangeLightness(ground, 15)));
        drawAt(offset, offset, std::make_unique<Qel::Gdiplus::SolidBrush>(ChangeLightness(ground, -40)));
        drawAt(0, 0, std::make_unique<Qel::Gdiplus::SolidBrush>(singleColour ? single.argb : ground));
        return;
    }
    drawAt(0, 0, runBrush());
    drawOutline();
}

// Bullets

const CZorTextFont& Pass::BulletFontOf(const CZorTextFont& runFont, int face, WORD percent, bool plain)
{
    const bool title = ctx.title != 0;
    const bool override = ctx.attribute && ctx.attribute->useOverrideFont;
    // Whatever changes the finished font has to be part of this comparison, or a bullet would get
    // a font made for other settings. The override font is compared only while it is in use.
    for (const TextDrawBulletFont& known : bulletFonts)
        if (known.face == face && known.percent == percent && known.plain == plain && known.title == title &&
            known.override == override && known.run == runFont &&
            (!override || known.overrideFont == ctx.attribute->overrideFont))
            return known.font;
    CZorTextFont font(runFont);
    if (face >= 0) font.SetFaceIndex(WORD(face));
    // The size is a percentage of the run's: 12 points at 75 percent give 9. The steps that follow
    // may change the font again, so their order matters; plain comes last and clears style flags
    // set before it, the run's own included.
    if (percent != 100) font.SetSize(runFont.GetSize() * float(percent) / 100.0f);
    CZorTextFormater::ApplyDrawAttributeFont(font, ctx.attribute);
    if (title) font.SetBold(true);
    if (plain) font.ClearStyleFlags();
    // The texts of a deck share few bullet styles; past a handful the oldest
    // goes.
    if (bulletFonts.size() >= 8) bulletFonts.erase(bulletFonts.begin());
    // The run's font is stored unchanged as the key, next to the finished font made from it.
    bulletFonts.push_back(TextDrawBulletFont{runFont, face, percent, plain, title, override,
                                             override ? ctx.attribute->overrideFont : CZorTextFont(),
                                             std::move(font)});
    return bulletFonts.back().font;
}

int Pass::DrawBullet(const CZorTextParagraph& paragraph, const CZorTextParagraphSite& site,
                     const CZorTextParagraphLine& line, WORD counter, float originX, float originY,
                     bool placeholder, const CZorTextFont& runFont, const CZorTextBrush& runBrush,
                     bool singleColour)
{
    const CZorTextParaData& data = paragraph.GetResolvedData();
    const int kind = data.GetBulletKind();
    if (kind == 0 || (kind & ZorBulletOff)) return 0;
    const CQelParameterSet& record = data.Bullet().Set();
    auto flag = [&](DWORD key) {
        // Gives -1 for an entry that is not set. The tests below ask for exactly 0, so colour,
        // face and size follow the text unless the record says otherwise.
        return record.Get() && record->HasItem(key) ? ParamGetInt(record, key) : -1;
    };
    const int zoom = Zoom();

    CZorTextBrush brush = runBrush;
    if (!placeholder && !singleColour && flag(ZorBulletKey::ColourFollowsText) == 0 &&
        data.Bullet().colour.IsSet())
        brush = data.Bullet().colour;

    WORD face = 0;
    // A bullet face needs all of this: not an automatic number, an explicit "does not follow the
    // text", and a real face index. Otherwise -1 is passed on and the run's face is kept.
    const bool setFace = kind != ZorBulletAutoNumber && flag(ZorBulletKey::FaceFollowsText) == 0 &&
                         data.GetBulletFont(face) && face != 0xFFFF;
    const WORD bulletSize = data.GetBulletSize();
    const WORD percent = flag(ZorBulletKey::SizeFollowsText) == 0 ? bulletSize : 100;
    const CZorTextFont& font = BulletFontOf(runFont, setFace ? int(face) : -1, percent,
                                            kind == ZorBulletPicture || kind == ZorBulletCharacter);
    SetFont(font);

    const std::vector<float>& offsets = site.bulletBoundaries;
    // The places along the line come from the layout; without them there is nowhere to draw the
    // bullet.
    if (offsets.empty()) return kind;
    const float along = ctx.vertical ? originY : originX;
    const float cross = ctx.vertical ? originX : originY;
    if (kind == ZorBulletPicture) {
        // The box in device pixels, zoomed here.
        const LONG size = LONG(Zoomed(float(site.bulletHeight)));
        const float position = cross + Zoomed(line.top);
        const LONG start = Trunc(along + Zoomed(offsets.front()));
        RECT box;
        if (ctx.vertical) {
            const float height = Zoomed(line.height);
            // Centres the square picture across a vertical line, which reaches left from position:
            // position 200, line height 40 and size 20 give 200 - 40 + 10 = 170. In horizontal
            // text the picture stands with its lower edge at the line's ascent.
            const LONG left = Trunc(position - height + (height - float(size)) / 2.0f);
            box = {left, start, left + size, start + size};
        } else {
            const LONG bottom = Trunc(position + Zoomed(line.ascent));
            box = {start, bottom - size, start + size, bottom};
        }
        painter.SetZoom(100);
        painter.SetOriginF(0, 0);
        painter.DrawPicture(data.Bullet(), &box, ctx.outputMode != Qel::Shape::kColorOutputAsIs ? 1 : 0);
        painter.SetZoom(zoom);
        return kind;
    }
    const WCHAR character = WCHAR(data.GetBulletCode());
    const CQelStringW text = kind == ZorBulletAutoNumber ? FormatAutoNumber(counter, data.GetBulletCode())
                                                         : CQelStringW(&character, 1);
    if (text.IsEmpty()) return kind;
    painter.SetZoom(100);
    // Only a vertical line places its baseline by the face's ascent; stacked
    // letters stand centred in their line.
    float ascent = 0, descent = 0, height = 0;
    if (ctx.vertical && !ctx.stacked) painter.GetFontMetrics(text[0], &ascent, &descent, &height);
    const float baseline =
        cross + Zoomed(ctx.vertical ? line.top - 0.5f * line.height + float(LONG(ascent) / 2)
                                    : line.top + 0.85f * line.height);
    std::vector<TextPointF> positions(static_cast<size_t>(text.GetLength()));
    for (int i = 0; i < text.GetLength(); ++i) {
        // A text with more characters than boundaries puts the surplus ones at the last boundary
        // and does not read past the end.
        const float at = along + Zoomed(offsets[std::min(size_t(i), offsets.size() - 1)]);
        positions[size_t(i)] = ctx.vertical ? TextPointF{baseline, at} : TextPointF{at, baseline};
    }
    painter.SetZoom(zoom);
    const TextFillRect box{originX + site.box.left, originY + site.box.top, originX + site.box.right,
                           originY + site.box.bottom};
    bulletText = true;
    if (placeholder) {
        // DrawGlyphRun takes the single colour from the pass, so it is exchanged for the length of
        // this one call. It has to be put back, or the runs drawn later in a single colour would
        // turn grey.
        const TextSingleColour kept = single;
        single = TextSingleColour{1, -1, kPlaceholderGrey};
        DrawGlyphRun(font, brush, text, 0, text.GetLength(), positions, box, true);
        single = kept;
    } else {
        DrawGlyphRun(font, brush, text, 0, text.GetLength(), positions, box, singleColour);
    }
    bulletText = false;
    return kind;
}
