// The editor's relayout after an edit and the repaint of as little of its
// window as the edit changed.
#include "shape/core/emu.h"
#include "text/edit/editgeometry.h"
#include "text/edit/texteditor.h"
#include "text/layout/textformater.h"
#include "text/model/textgeometry.h"
#include "text/model/textobject.h"
#include "text/model/textservices.h"
#include "text/paint/textpainter.h"

#include <algorithm>
#include <cmath>

namespace {

// Every rectangle handed to the window is this much taller than computed.
constexpr LONG kMargin = 10;

// A rectangle with no width or height adds nothing to the result, so an untouched RECT{} does not
// drag the union to the origin: {0,0,0,0} with {10,20,30,40} gives {10,20,30,40}. If both are
// empty, b comes back.
RECT Union(const RECT& a, const RECT& b)
{
    if (a.right <= a.left || a.bottom <= a.top) return b;
    if (b.right <= b.left || b.bottom <= b.top) return a;
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

const CZorTextDocument* DocumentOf(const CZorTextObject& text)
{
    return text.GetDocument(0);
}

// Body 0 decides for the whole text, and an outline text counts as horizontal whatever its bodies'
// settings are.
bool IsVerticalText(const CZorTextObject& text)
{
    // Read as the body's settings give it, the override set considered.
    CZorTextDocument* document = const_cast<CZorTextDocument*>(DocumentOf(text));
    return !text.IsOutlineText() && document && document->IsVertical();
}

} // namespace

// Geometry of positions

float CharLeading(const CZorTextParagraphSite& site, int index)
{
    // The box edges are kept apart from the shift that alignment gives them, so both must be added
    // to get the place along the line. CharTrailing does the same for the right edge.
    const CZorTextCharBox& box = site.CharBoxAt(index);
    return box.left + box.alignmentOffset;
}

float CharTrailing(const CZorTextParagraphSite& site, int index)
{
    const CZorTextCharBox& box = site.CharBoxAt(index);
    return box.right + box.alignmentOffset;
}

void LineBand(const CZorTextObject& text, int body, int, const CZorTextParagraphSite& site, int line,
              float& from, float& to)
{
    // A line the site does not have is treated as a band at top 0 with height 0, so the
    // paragraph's own offsets still apply.
    const CZorTextParagraphLine* l = site.LineAt(line);
    const float top = l ? l->top : 0.0f, height = l ? l->height : 0.0f;
    if (IsVerticalText(text)) {
        // Columns stand right of their position, stacked from the right.
        const float position = site.box.left + float(site.spaceAfter) + top;
        // With box.left 200, spaceAfter 4, line top 20 and height 16, position is 224 and the band
        // runs from 209 to 224.
        from = position - height + 1;
        to = position;
    } else {
        // The line stands in its own body (an outline entry's body below the
        // ones before it).
        const CZorTextDocumentSite* own = text.GetDocumentSite(body);
        const float extentTop = own ? own->extentTop : 0.0f;
        // With extentTop 100, box.top 30, spaceBefore 6, line top 20 and height 16, the band runs
        // from 156 to 172.
        from = extentTop + site.box.top + float(site.spaceBefore) + top;
        to = from + height;
    }
}

// The place of a position in its own body (an outline entry's body stands
// below the ones before it).
bool PlaceOfPosition(const CZorTextObject& text, TextPosition position, TextPlace& out)
{
    const int offset = position.offset;
    const CZorTextDocument* document = text.GetDocument(position.body);
    const CZorTextDocumentSite* body = text.GetDocumentSite(position.body);
    int index = 0;
    // On failure out is not filled, so callers must test the result before reading it.
    if (!document || !body || !document->ParagraphOfChar(offset, index)) return false;
    const CZorTextParagraph& paragraph = *document->ParagraphAt(index);
    const CZorTextParagraphSite* site = body->ParagraphSiteAt(index);
    if (!site || site->LineCount() == 0) return false;
    const int relative = std::max(0, offset - int(paragraph.GetStart()));
    const int length = int(paragraph.GetLength());
    int line = 0;
    // The offset is held to the last character, because the place after it belongs to no line: in
    // a paragraph of 5 characters, relative 5 looks up character 4. An empty paragraph looks up 0,
    // and a failed lookup falls back to the first line.
    if (!site->LineOfChar(DWORD(std::min(relative, std::max(length - 1, 0))), &line)) line = 0;
    out.paragraph = index;
    out.line = line;
    out.vertical = IsVerticalText(text);
    LineBand(text, position.body, index, *site, line, out.bandFrom, out.bandTo);
    // In vertical text the position along a line runs downwards, so it starts from the top of the
    // paragraph's box; horizontal positions take no such base here.
    const float base = out.vertical ? site->box.top : 0.0f;
    // An empty paragraph has no character boxes to read. The place collapses to the start of the
    // first line, with charFrom equal to charTo.
    if (length == 0) {
        out.along = out.charFrom = out.charTo = base + site->firstLineStart;
    } else if (relative >= length) {
        // Behind the last character there is no box either, so its trailing edge serves as a place
        // of zero width.
        out.along = out.charFrom = out.charTo = base + CharTrailing(*site, length - 1);
    } else {
        out.along = out.charFrom = base + CharLeading(*site, relative);
        out.charTo = base + CharTrailing(*site, relative);
    }
    return true;
}

// Appends the paragraph's line breaks as pairs of first character and count. The first character
// counts from the paragraph's start, so text added in an earlier paragraph leaves the pairs equal.
// InvalidateEdit compares them with a list taken before the edit.
bool CollectLineRanges(const CZorTextObject& text, TextPosition position, TextLineRanges& out)
{
    const CZorTextDocument* document = text.GetDocument(position.body);
    const CZorTextDocumentSite* body = text.GetDocumentSite(position.body);
    int index = 0;
    if (!document || !body || !document->ParagraphOfChar(position.offset, index)) return false;
    const CZorTextParagraphSite* site = body->ParagraphSiteAt(index);
    if (!site) return false;
    const size_t before = out.size();
    for (int i = 0; i < site->LineCount(); ++i)
        out.emplace_back(site->LineAt(i)->firstChar, site->LineAt(i)->charCount);
    // The list is not cleared on entry, so success means that this call added a line, not that the
    // list holds something.
    return out.size() > before;
}

bool SameLineRanges(const TextLineRanges& a, const TextLineRanges& b)
{
    return a == b;
}

bool SameSize(const POINT& a, const POINT& b)
{
    return a.x == b.x && a.y == b.y;
}

// A window that does not override this has no painter of its own, and Relayout then asks the
// engine services for a screen painter.
std::unique_ptr<IZorTextPainter> IZorTextEditorWindow::CreatePainter()
{
    return nullptr;
}

// Editor

bool CZorTextEditor::IsOutline() const
{
    return m_text && m_text->IsOutlineText();
}

RECT CZorTextEditor::ClientRect() const
{
    return m_window ? m_window->GetClientRect() : RECT{};
}

void CZorTextEditor::Redraw(int flag)
{
    if (m_window) m_window->Redraw(flag);
}

namespace {

// The host's frame in pixels united with the rounded text frame.
RECT HostBounds(CZorTextObject& text, bool withTextFrame)
{
    if (!text.GetHost()) return RECT{};
    RECT bounds = text.GetDrawAttribute()->pixelFrame;
    if (withTextFrame) {
        Qel::Shape::OptRectF frame;
        text.GetHost()->GetTextRect(frame);
        if (frame.valid) {
            // The text frame is in EMU relative to the host, so it is converted at 96 pixels to
            // the inch and then moved by the host's pixel position.
            const float left = float(bounds.left) + frame.x * 96.0f / Qel::Shape::kEmuPerInchF;
            const float top = float(bounds.top) + frame.y * 96.0f / Qel::Shape::kEmuPerInchF;
            const float width = frame.width * 96.0f / Qel::Shape::kEmuPerInchF;
            const float height = frame.height * 96.0f / Qel::Shape::kEmuPerInchF;
            // Left and top are truncated while right and bottom are rounded: a left of 10.7 with a
            // width of 20 gives 10 and 31.
            bounds = Union(bounds,
                           RECT{LONG(left), LONG(top), LONG(left + width + 0.5f), LONG(top + height + 0.5f)});
        }
    }
    return bounds;
}

} // namespace

// Formats the text with a painter and, if the formatter asks for it, resizes the host to the
// result. The bounds before and after are left in hostBoundsBefore and hostBoundsAfter, and
// hostResized is set when the host really changed. Without a painter or formatter the layout stays
// as it was.
void CZorTextEditor::Relayout(int a, int b, int c, int fit)
{
    if (!m_text) return;
    std::unique_ptr<IZorTextPainter> painter = m_window ? m_window->CreatePainter() : nullptr;
    if (!painter) {
        IZorTextEngineServices* services = NeededTextEngineServices();
        if (services) painter = services->CreateScreenPainter(m_text->GetFaceNameTable());
    }
    // The host of an outline text is not resized here, whatever the caller passes for fit.
    const bool mayFit = !IsOutline() && fit;
    // The old bounds must be read before Format and FitHostToText, which may change the frames
    // they come from.
    hostBoundsBefore = HostBounds(*m_text, mayFit);
    int fitHost = 0;
    if (painter && GetFormatter()) GetFormatter()->Format(m_text, painter.get(), a, b, c, &fitHost);
    painter.reset();
    // fitHost is the formatter's answer and starts at 0, so a layout that did not run cannot
    // resize the host.
    if (mayFit && fitHost && m_text->GetHost()) {
        RECT rect = m_text->GetDrawAttribute()->pixelFrame;
        if (m_text->FitHostToText(rect)) {
            // The group above the host and the connectors on it follow.
            AfterHostFit(*m_text, m_listener ? m_listener->GetPageForms() : nullptr);
            hostResized = 1;
        }
    }
    // The text frame counts here just when the formatter asked for a fit, while the bounds before
    // included it whenever a fit was allowed.
    hostBoundsAfter = HostBounds(*m_text, mayFit && fitHost);
}

RECT CZorTextEditor::FrameRect(bool zoomed) const
{
    if (!m_text) return RECT{};
    RECT frame = m_text->GetDrawAttribute()->pixelFrame;
    if (zoomed) frame = ZoomRect(frame, *m_text->GetDrawAttribute());
    // The margin is added after zooming and so stays 10 pixels at any zoom. Code that needs the
    // true height has to subtract it again, as RangeRect does for vertical text.
    frame.bottom += kMargin;
    return frame;
}

RECT CZorTextEditor::TextExtent(bool zoomed) const
{
    if (!m_text) return RECT{};
    RECT extent{};
    for (int i = 0; i < m_text->GetDocumentCount(); ++i) {
        const CZorTextDocumentSite* site = m_text->GetDocumentSite(i);
        if (!site) continue;
        RECT body;
        site->GetExtentRect(body);
        // The first body's extent is taken as it is, even if empty; later ones are united with it.
        extent = i == 0 ? body : Union(extent, body);
    }
    if (zoomed) extent = ScaleRect(extent, float(m_text->GetDrawAttribute()->zoomX) / 100.0f);
    return extent;
}

// This is the size CompareExtent measures against: the zoomed text for an outline, the window's
// client area for other texts. It has to be read before a relayout to be of use as the old size.
RECT CZorTextEditor::VisibleArea() const
{
    return IsOutline() ? TextExtent(true) : ClientRect();
}

RECT CZorTextEditor::TextToClient(const RECT& rect) const
{
    RECT out = rect;
    if (m_text && m_text->GetDrawAttribute()->zoomX != 100)
        out = ScaleRect(out, float(m_text->GetDrawAttribute()->zoomX) / 100.0f);
    // The indent is added after scaling, so it is in client pixels: at zoom 200 and indent 12, a
    // left of 50 becomes 112. Scrolling is not applied here but in InvalidateClientRect.
    if (IsOutline() && outlineIndent > 0) {
        out.left += outlineIndent;
        out.right += outlineIndent;
    }
    return out;
}

int CZorTextEditor::InvalidateClientRect(const RECT& rect)
{
    RECT r = rect;
    // An outline's rectangles are in scrolled content coordinates and must be shifted back into
    // the window. Other texts are passed on unshifted.
    if (IsOutline()) {
        r.left -= scrollOffset.x;
        r.right -= scrollOffset.x;
        r.top -= scrollOffset.y;
        r.bottom -= scrollOffset.y;
    }
    r.bottom += kMargin;
    if (m_window) m_window->Invalidate(r);
    // The listener gets the same shifted and enlarged rectangle as the window, and its answer is
    // the result. With listenerMode 256, or no listener, the result is 0.
    if (m_listener && listenerMode != 256) return m_listener->OnInvalidate(r);
    return 0;
}

int CZorTextEditor::InvalidateTextRect(const RECT& rect)
{
    return InvalidateClientRect(TextToClient(rect));
}

void CZorTextEditor::InvalidateAll()
{
    if (!m_window) return;
    m_window->Invalidate(ClientRect());
    m_window->Redraw(1);
}

// Gives the rectangle covering two positions in unzoomed text pixels, ready for
// InvalidateTextRect. The positions may come in either order. It returns 0 when a position has no
// laid-out place or the rectangle is empty, as it can be for a bare caret position unless
// wholeLines is set.
int CZorTextEditor::RangeRect(TextPosition start, TextPosition end, RECT& out, bool wholeLines, bool bullet)
{
    out = RECT{};
    if (!m_text) return 0;
    if (end < start) std::swap(start, end);
    const CZorTextDocument* document = m_text->GetDocument(start.body);
    const CZorTextDocumentSite* body = m_text->GetDocumentSite(start.body);
    int index = 0;
    if (!document || !body || !document->ParagraphOfChar(start.offset, index)) return 0;
    const CZorTextParagraphSite* site = body->ParagraphSiteAt(index);
    // Line places are readable only after a layout, so a dirty or lineless paragraph is formatted
    // first. This can also resize the host, and the places and frame are therefore read below this
    // point.
    if (!site || site->LineCount() == 0 || site->dirty) Relayout(0, 0, 1, 1);
    TextPlace a, b;
    if (!PlaceOfPosition(*m_text, start, a) || !PlaceOfPosition(*m_text, end, b)) return 0;
    const bool hasBullet = document->ParagraphAt(a.paragraph)->GetResolvedData().HasBullet();
    const RECT frame = FrameRect(false);
    // The length of a line is the frame's height in vertical text, where the margin FrameRect
    // added has to come off again.
    const LONG frameSize = a.vertical ? frame.bottom - kMargin - frame.top : frame.right - frame.left;
    float from, to, bandFrom, bandTo;
    if (!wholeLines && start.body == end.body && a.paragraph == b.paragraph && a.line == b.line) {
        from = a.along;
        to = b.along;
        bandFrom = a.bandFrom;
        bandTo = a.bandTo;
        // The bullet stands before the first character, so the rectangle is drawn out to the start
        // of the line to take it in.
        if (bullet && hasBullet) from = 0;
    } else {
        // Across several lines the rectangle spans the frame from edge to edge, since the lines
        // between the two positions may be full.
        from = 0;
        to = float(frameSize);
        // Vertical columns advance to the left, so the later position has the lower band: with a
        // at 209 to 224 and b at 193 to 208, the result runs from 193 to 224.
        bandFrom = a.vertical ? b.bandFrom : a.bandFrom;
        bandTo = a.vertical ? a.bandTo : b.bandTo;
    }
    // Near edges are truncated and far edges rounded up, so a pixel partly covered by a glyph at
    // positive coordinates is included: 10.4 to 20.2 becomes 10 to 21.
    if (a.vertical)
        out = RECT{LONG(bandFrom), LONG(from), LONG(std::ceil(bandTo)), LONG(std::ceil(to))};
    else
        out = RECT{LONG(from), LONG(bandFrom), LONG(std::ceil(to)), LONG(std::ceil(bandTo))};
    // Bands of an outline already contain their body's offset, but other texts are measured from
    // the text origin inside the frame.
    if (!IsOutline()) {
        const POINT origin = RoundedTextOrigin(*m_text, false);
        out = RECT{out.left + origin.x, out.top + origin.y, out.right + origin.x, out.bottom + origin.y};
    }
    return out.left < out.right && out.top < out.bottom ? 1 : 0;
}

// Compares the zoomed frame with an earlier size and asks for a redraw if they differ. The result
// is 0 for no change, -1 when the height is the same but something else differs, 2 for a table
// cell that keeps its size, and 1 for other changes. InvalidateEditedLines chooses its repaint by
// these values.
int CZorTextEditor::CompareExtent(const RECT& oldSize)
{
    RECT frame = FrameRect(true);
    LONG height = frame.bottom - frame.top;
    // An outline's old size comes from TextExtent, which has no margin, so the margin is removed
    // before comparing.
    if (IsOutline()) height -= kMargin;
    const RECT size{0, 0, frame.right - frame.left, height};
    if (size.left == oldSize.left && size.top == oldSize.top && size.right == oldSize.right &&
        size.bottom == oldSize.bottom)
        return 0;
    if (oldSize.bottom - oldSize.top == size.bottom) {
        Redraw(1);
        return -1;
    }
    // A table cell's text: unless the layout asked for the cell to be
    // resized, the cell keeps its size and only its area is repainted.
    if (!IsOutline() && m_text->GetHost()) {
        CZorTextDrawAttribute& attribute = *m_text->GetDrawAttribute();
        if (m_text->IsInTableCell() && !attribute.refit) {
            Redraw(1);
            return 2;
        }
        // The request to resize is used up here, so the next comparison does not act on it again.
        attribute.refit = 0;
    }
    Redraw(1);
    return 1;
}

int CZorTextEditor::RelayoutAndCompare(int b, int c)
{
    // For an outline this is the text's own extent, which the relayout changes, so it must be
    // saved first.
    const RECT before = VisibleArea();
    Relayout(0, b, c, 1);
    return CompareExtent(before);
}

// Repaints the smallest area it can justify after an edit that is already laid out, going from the
// widest causes to the edited lines. True means the repaint is done; false leaves InvalidateEdit
// to decide by size, origin and line breaks.
bool CZorTextEditor::InvalidateEditedLines(const RECT& oldExtent, const TextRange& range,
                                           const RECT& oldClient)
{
    if (!m_text) return false;
    if (m_caret) {
        m_caret->Invalidate();
        if (m_caret->dirty) MeasureCaret(*m_caret);
        // The edit moved the caret, so the goal for later caret moves is reset to its measured
        // place.
        m_caret->goalX = m_caret->x;
        m_caret->goalY = m_caret->y;
    }
    const RECT zoomedOld = ZoomRect(oldClient, *m_text->GetDrawAttribute());
    const int result = CompareExtent(oldClient);
    if (!IsOutline() && result != 0) {
        const CZorTextDocument* document = m_text->GetDocument(0);
        // In these cases a new width can shift text that was not edited: columns are placed from
        // the right, and an unwrapped shape that fits its text changes its own frame.
        if ((IsVerticalText(*m_text) && result == -1) ||
            (document && document->GetAutofitKind() == ZorAutofitShape && document->GetWordWrap() == 0)) {
            InvalidateAll();
            return true;
        }
    }
    if (result == -1) {
        // The caret body's extent, in text pixels: InvalidateTextRect zooms
        // and places it.
        RECT extent{};
        const int caretBody = m_caret ? m_caret->position.body : 0;
        if (const CZorTextDocumentSite* site = m_text->GetDocumentSite(caretBody))
            site->GetExtentRect(extent);
        // The old right edge is kept in the area so that glyphs which stood beyond the shortened
        // text are wiped.
        extent.right = std::max(extent.right, oldExtent.right);
        InvalidateTextRect(extent);
        return true;
    }
    if (result == 1) {
        InvalidateAll();
        return true;
    }
    // A table cell that kept its size repaints its client area and then goes on, because the
    // edited lines still have to be worked out.
    if (result == 2 && m_window) m_window->Invalidate(ClientRect());
    // A text that grew or shrank inside an unchanged frame moves everything
    // behind the edit.
    if (oldExtent.right > oldExtent.left || oldExtent.bottom > oldExtent.top) {
        const RECT now = TextExtent(false);
        // Growth is tested across the lines: the width for vertical columns, the height for
        // horizontal lines.
        const bool moved = IsVerticalText(*m_text) ? now.right - now.left != oldExtent.right - oldExtent.left
                                                   : now.bottom - now.top != oldExtent.bottom - oldExtent.top;
        if (moved) {
            InvalidateAll();
            return true;
        }
    }
    TextPosition start = range.start;
    TextPosition end = range.end;
    // A trailing caret belongs to the character before its offset, so offset 7 becomes 6 and the
    // line holding that character is included.
    if (range.trailing && start.offset > 0) start.offset = WORD(start.offset - 1);
    const CZorTextDocument* document = m_text->GetDocument(start.body);
    const CZorTextDocumentSite* body = m_text->GetDocumentSite(start.body);
    int index = 0;
    if (document && body && document->ParagraphOfChar(start.offset, index)) {
        const CZorTextParagraph* paragraph = document->ParagraphAt(index);
        // If the edit reaches past the first paragraph, the lines to extend to are those of the
        // paragraph holding its end.
        if (end.offset > paragraph->GetStart() + paragraph->GetLength())
            document->ParagraphOfChar(end.offset, index);
        paragraph = document->ParagraphAt(index);
        const CZorTextParagraphSite* site = body->ParagraphSiteAt(index);
        if (site && site->LineCount() > 0) {
            const CZorTextParagraphLine* last = site->LineAt(site->LineCount() - 1);
            // An edit can rewrap what follows it, so the end moves to the paragraph's last
            // character. With a paragraph start of 20 and a last line starting at 10 with 5
            // characters, that is offset 34.
            if (last->charCount > 0)
                end.offset = WORD(last->firstChar + last->charCount + paragraph->GetStart() - 1);
        }
    }
    RECT rect;
    if (!RangeRect(start, end, rect, true, true)) return false;
    rect.right = std::max(rect.right, zoomedOld.right);
    InvalidateTextRect(rect);
    return true;
}

// The old client area, extent and line ranges must have been gathered before the edit was laid
// out. What follows InvalidateEditedLines runs just when that call found no rectangle to repaint.
void CZorTextEditor::InvalidateEdit(const TextRange& range, const RECT& oldClient, const RECT& oldExtent,
                                    const TextLineRanges* oldLines)
{
    if (!m_text) return;
    const POINT before = IsOutline() ? POINT{} : TextOrigin(*m_text);
    const bool handled = InvalidateEditedLines(oldExtent, range, oldClient);
    const RECT extent = TextExtent(true);
    // The origin is read on both sides of InvalidateEditedLines because RangeRect inside it may
    // lay out the text again and move it.
    const POINT after = IsOutline() ? POINT{} : TextOrigin(*m_text);
    if (handled) return;
    const bool vertical = IsVerticalText(*m_text);
    const bool sizeChanged = vertical ? oldClient.right - oldClient.left != extent.right - extent.left
                                      : oldClient.bottom - oldClient.top != extent.bottom - extent.top;
    if (sizeChanged || (vertical ? before.x != after.x : before.y != after.y)) {
        InvalidateAll();
        return;
    }
    if (!oldLines) return;
    TextLineRanges now;
    CollectLineRanges(*m_text, range.start, now);
    // Equal line breaks mean that the paragraph was not rewrapped, so no band is needed.
    if (SameLineRanges(now, *oldLines)) return;
    const CZorTextDocument* document = m_text->GetDocument(range.start.body);
    const CZorTextDocumentSite* body = m_text->GetDocumentSite(range.start.body);
    int index = 0;
    if (!document || !body || !document->ParagraphOfChar(range.start.offset, index)) return;
    const CZorTextParagraphSite* site = body->ParagraphSiteAt(index);
    if (!site) return;
    RECT box;
    site->GetBoxRect(box);
    RECT band = TextToClient(box);
    // The band takes the full client width, since rewrapped lines may end further left or right
    // than before.
    band.left = 0;
    band.right = ClientRect().right;
    InvalidateClientRect(band);
}

void CZorTextEditor::InvalidateBody(TextPosition position)
{
    if (!m_text || !m_window || !m_window->IsVisible()) return;
    const CZorTextDocumentSite* site = m_text->GetDocumentSite(position.body);
    RECT extent{};
    if (site) site->GetExtentRect(extent);
    // Nothing was edited, so the present extent serves as the old one and the range is a single
    // position. For a text with one body the test for growth then finds no difference.
    InvalidateEdit(TextRange{position, position, 0}, ClientRect(), extent, nullptr);
}

void CZorTextEditor::NotifyFormatChange(bool flag, TextFormatChange record)
{
    if (IsOutline()) {
        NotifyOutlineFormatChange(flag ? 1 : 0, 0, 0, 0);
    } else if (m_text) {
        // A record the caller filled itself (the flag set) goes as it is.
        if (!flag) {
            record.host = m_text->GetHost();
            // A start of -1 means no range was given. Making the end equal lets the next line
            // replace both with the caret's offset, as it also does for an empty range; without a
            // caret both stay -1.
            if (record.start == -1) record.end = -1;
            if (record.start == record.end && m_caret) record.start = record.end = m_caret->position.offset;
        }
        if (m_listener) m_listener->OnFormatChange(record);
    }
    UpdateRuler();
}

void CZorTextEditor::NotifySelectionChange()
{
    if (IsOutline() || !m_text) return;
    // Texts whose placeholder type is -1 send nothing when the selection changes.
    if (m_text->GetPlaceholderType() != -1) NotifyFormatChange(false, TextFormatChange{nullptr, -1, 0, 0});
}

void CZorTextEditor::UpdateRuler()
{
    if (!m_listener || !m_text || !m_caret) return;
    const CZorTextDocument* document = m_text->GetDocument(m_caret->position.body);
    if (!document) return;
    // A trailing caret is counted one character further on when looking for its paragraph.
    const int offset = m_caret->position.offset + (m_caret->trailing ? 1 : 0);
    int index = 0;
    float value = 83.0f;
    if (document->ParagraphOfChar(offset, index)) {
        const CZorTextParagraph& paragraph = *document->ParagraphAt(index);
        // Resolved data is preferred. Before the paragraph is resolved, its own properties are
        // used if they hold the item, and otherwise the starting value stands.
        if (paragraph.IsResolved()) {
            value = paragraph.GetResolvedData().GetDefaultTabInterval();
        } else if (paragraph.GetParaData().Set().Get() &&
                   paragraph.GetParaData().Set()->HasItem(ZorParaKey::DefaultTabInterval)) {
            value = paragraph.GetParaData().GetDefaultTabInterval();
        }
    }
    m_listener->OnRulerChange(document->MaxLevel() + 1, value);
}
