/*
 * Keeps the outline, a text object with one body per entry, in step with the slide texts it shows,
 * and runs promote and demote on it. Level edits go to the slide text first; the outline body is
 * then marked stale, and CheckEntry copies the slide text back over it. After that comes a new
 * layout, from which the scroll metrics, the scroll bar and the areas to repaint are derived. Body
 * numbers are positions in the outline and shift when entries are split or removed, so code that
 * regroups entries has to update or look up its numbers again.
 */
#include "foundation/file/filenames.h"
#include "foundation/file/imagenames.h"
#include "platform/base/convert.h"
#include "platform/gdiplus/image.h"
#include "text/edit/outlineview.h"
#include "text/edit/textchanger.h"
#include "text/edit/texteditcommands.h"
#include "text/edit/texteditor.h"
#include "text/edit/textprompt.h"
#include "text/model/textobject.h"
#include "text/model/textservices.h"
#include "text/model/textsite.h"
#include "text/paint/textpainter.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace {

LONG OeHeight(const RECT& r)
{
    return r.bottom - r.top;
}

RECT OeOffset(RECT r, LONG dx, LONG dy)
{
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
    return r;
}

// The paragraphs of a body a range part covers: from the paragraph of the
// first offset (first body) or 0 to the paragraph of the last offset (last
// body) or the last paragraph.
bool OeParagraphSpan(const CZorTextDocument& document, int body, TextPosition first, TextPosition last,
                     int& a, int& b)
{
    // For a range from paragraph 2 of body 1 to paragraph 0 of body 3, body 1 gives 2 to its last
    // paragraph, body 2 gives all of its paragraphs and body 3 gives 0 to 0. An offset that lies
    // in no paragraph, or an empty span, gives false, and the callers then skip the body.
    a = 0;
    b = document.ParagraphCount() - 1;
    if (body == first.body && !document.ParagraphOfChar(first.offset, a)) return false;
    if (body == last.body && !document.ParagraphOfChar(last.offset, b)) return false;
    return a <= b;
}

} // namespace

CZorTextOutlineEditor::CZorTextOutlineEditor() : m_metrics(std::make_unique<OutlineMetrics>()) {}

// Defined here, where OutlineMetrics is a complete type, because the unique_ptr that holds the
// metrics needs that to delete them.
CZorTextOutlineEditor::~CZorTextOutlineEditor() = default;

// A linear search by entry id, which stays meaningful when body numbers shift. Bodies without an
// entry are passed over; -1 also stands for a missing text object.
int CZorTextOutlineEditor::BodyOfEntry(int entryId) const
{
    const CZorTextObject* text = GetTextObject();
    for (int body = 0; text && body < text->GetDocumentCount(); ++body)
        if (const IZorOutlineEntry* entry = text->GetOutlineEntry(body);
            entry && entry->GetEntryId() == entryId)
            return body;
    return -1;
}

// Does nothing for a body that is not stale, so it is cheap to call before any use of the body;
// after an edit to the slide text, SetStale(1) must come first or the old copy stays.
void CZorTextOutlineEditor::CheckEntry(int body)
{
    CZorTextObject* text = GetTextObject();
    const CZorTextDocument* document = text ? text->GetDocument(body) : nullptr;
    if (document && document->IsStale()) RebuildEntry(nullptr, body);
}

bool CopyTextIntoBody(const CZorTextObject& source, CZorTextObject& outline, int body)
{
    CZorTextDocument* document = outline.GetDocument(body);
    CZorTextString* string = outline.GetString(body);
    if (!document || !string || !source.GetString(0) || !source.GetDocument(0)) return false;
    // The paragraph layouts describe the characters about to be replaced, so they go before the
    // text does.
    if (CZorTextDocumentSite* site = outline.GetDocumentSite(body)) site->EraseAllParagraphSites();
    *string = *source.GetString(0);
    // The copy is built on the outline's own string, which already holds the new characters, and
    // then swapped in. The document object itself stays in place, so pointers to it remain valid.
    CZorTextDocument copy(*source.GetDocument(0), string);
    document->Swap(copy);
    document->SetStale(0);
    // The outline lists a placeholder that shows its prompt as empty.
    DropPromptText(outline, body);
    return true;
}

// The reverse of CopyTextIntoBody. Nothing in the target is touched until both sides are known to
// have a string and a document.
bool CopyBodyIntoText(const CZorTextObject& outline, int body, CZorTextObject& target)
{
    const CZorTextDocument* document = outline.GetDocument(body);
    const CZorTextString* string = outline.GetString(body);
    if (!document || !string || !target.GetString(0) || !target.GetDocument(0)) return false;
    *target.GetString(0) = *string;
    CZorTextDocument copy(*document, target.GetString(0));
    // The outline body may be stale at this moment; the target must not inherit that mark.
    copy.SetStale(0);
    target.GetDocument(0)->Swap(copy);
    target.ClearParagraphSites();
    target.ClearCaches(0);
    target.SetLayoutDirty(1);
    return true;
}

// A caller that has the slide text at hand passes it; with null the entry list is asked. When
// neither yields a text, the body loses its layout but stays stale, so a later CheckEntry tries
// again.
void CZorTextOutlineEditor::RebuildEntry(CZorTextObject* slideText, int body)
{
    CZorTextObject* text = GetTextObject();
    CZorTextDocument* document = text ? text->GetDocument(body) : nullptr;
    if (!document || !document->IsStale()) return;
    if (CZorTextDocumentSite* site = text->GetDocumentSite(body)) site->EraseAllParagraphSites();
    if (!slideText && m_entries) slideText = m_entries->SlideText(body);
    if (slideText) CopyTextIntoBody(*slideText, *text, body);
}

void CZorTextOutlineEditor::UpdateMetrics()
{
    CZorTextObject* text = GetTextObject();
    if (!m_entries || !text || !text->IsOutlineText()) return;
    OutlineMetrics& metrics = *m_metrics;
    const RECT window = ClientRect();
    // The extent is in layout pixels and the zoom is a percentage: at zoom 150 a text 300 wide
    // counts as 450. The entry indent is added after scaling, so it is not zoomed itself.
    RECT extent = ScaleRect(TextExtent(false), float(text->GetDrawAttribute()->zoomX) / 100.0f);
    extent.right += EntryIndent();
    extent.left = extent.top = 0;
    if (metrics.hasWindow) {
        // The content is never narrower than the window, while its height is taken as it is, since
        // UpdateScrollBar compares that height with the client height.
        metrics.contentWidth = std::max<int>(extent.right, window.right - window.left);
        metrics.contentHeight = extent.bottom;
        metrics.clientWidth = window.right - window.left;
        metrics.clientHeight = window.bottom - window.top;
    }
    const CZorTextDocumentSite* site = text->GetDocumentSite(0);
    const CZorTextParagraphSite* first = site ? site->ParagraphSiteAt(0) : nullptr;
    const CZorTextParagraphLine* line = first && first->LineCount() > 0 ? first->LineAt(0) : nullptr;
    // Without a laid-out first line in body 0 there is no line height to report: the sizes above
    // are kept, but the parent gets no message.
    if (!line) return;
    metrics.lineStep = kLineStep;
    metrics.firstLineHeight = int(line->height);
    // Client width in the upper half, content width in the low 16 bits: 800 and 1000 give
    // 0x032003E8.
    const WPARAM wParam = (WPARAM(DWORD(metrics.clientWidth) << 16)) | WPARAM(metrics.contentWidth & 0xFFFF);
    m_entries->NotifyParent(kMetricsMessage, wParam, 0);
}

// With relayout the text is laid out and measured again before the bar is set; without it the bar
// is set from the metrics as they stand.
void CZorTextOutlineEditor::UpdateScrollBar(bool relayout)
{
    CZorTextObject* text = GetTextObject();
    // EntryIndent calls this method when the list has no entries for the text; returning here
    // keeps the two from calling each other without end.
    if (!m_entries || !text || !m_entries->HasEntries(*text)) return;
    // Stale bodies are refilled before the layout, which would otherwise measure their old text.
    for (int body = 0; body < text->GetDocumentCount(); ++body)
        CheckEntry(body);
    if (relayout) {
        Relayout(0, 1, 0, 1);
        UpdateMetrics();
    }
    OutlineMetrics& metrics = *m_metrics;
    if (!metrics.hasWindow) return;
    OutlineScrollInfo info;
    info.mask = 7;
    info.maximum = metrics.contentHeight;
    info.page = UINT(std::max(metrics.clientHeight, 0));
    info.position = metrics.verticalPosition;
    const RECT client = ClientRect();
    const RECT bar{client.right, client.top, client.right, client.top + metrics.clientHeight};
    // Everything fits, so the view goes back to the top. The stored position and scrollOffset.y
    // are reset together, as painting and the bar must agree. Mask 15 adds the flag 8 to the
    // range, page and position flags.
    if (metrics.contentHeight <= metrics.clientHeight) {
        info.maximum = metrics.contentHeight + 2;
        info.mask = 15;
        info.position = 0;
        metrics.verticalPosition = 0;
        scrollOffset.y = 0;
    }
    if (m_scrollBar) {
        // At equal heights, say 400 and 400, the bar is shown but not enabled here; at 399 against
        // 400 it is hidden.
        if (metrics.contentHeight >= metrics.clientHeight) {
            m_scrollBar->Show(true);
            m_scrollBar->Move(bar, true);
            if (metrics.contentHeight > metrics.clientHeight) m_scrollBar->Enable(true);
        } else {
            m_scrollBar->Show(false);
        }
        m_scrollBar->SetScrollInfo(info, true);
    }
}

// Measures with the window's painter, or with a screen painter when there is no window or it
// supplies none. With no painter at all the last measured indent is returned.
LONG CZorTextOutlineEditor::EntryIndent()
{
    CZorTextObject* text = GetTextObject();
    if (!text) return 0;
    // Without the entry list, or while the list holds no entry for the
    // text, its layout and scroll bar are made first.
    if (!m_entries || !m_entries->HasEntries(*text)) UpdateScrollBar(true);
    if (!m_entries) return outlineIndent;
    std::unique_ptr<IZorTextPainter> painter = GetWindow() ? GetWindow()->CreatePainter() : nullptr;
    if (!painter) {
        IZorTextEngineServices* services = GetTextEngineServices();
        if (services) painter = services->CreateScreenPainter(text->GetFaceNameTable());
    }
    if (painter) outlineIndent = m_entries->MeasureEntryIndent(*text, *painter);
    return outlineIndent;
}

bool CZorTextOutlineEditor::EntryRect(int body, RECT& out)
{
    CZorTextObject* text = GetTextObject();
    const CZorTextDocumentSite* site = text && body >= 0 ? text->GetDocumentSite(body) : nullptr;
    if (!site || body >= text->GetDocumentCount()) return false;
    // The union of the extents of every body of the entry (the bodies of
    // one entry group); a body without an entry is an entry of its own.
    const IZorOutlineEntry* entry = text->GetOutlineEntry(body);
    // Starts with the body's own extent and widens it by each other body of the same group, so a
    // title and its texts give one rectangle. The result is in layout pixels, before zoom and
    // scrolling.
    float left = site->extentLeft, top = site->extentTop, right = site->extentRight,
          bottom = site->extentBottom;
    for (int i = 0; entry && i < text->GetDocumentCount(); ++i) {
        const IZorOutlineEntry* other = text->GetOutlineEntry(i);
        const CZorTextDocumentSite* more = text->GetDocumentSite(i);
        if (i == body || !other || !more || other->GetEntryGroup() != entry->GetEntryGroup()) continue;
        left = std::min(left, more->extentLeft);
        top = std::min(top, more->extentTop);
        right = std::max(right, more->extentRight);
        bottom = std::max(bottom, more->extentBottom);
    }
    // The right and bottom edges are rounded to the nearest pixel while left and top are cut off:
    // 10.7 to 120.6 becomes 10 to 121. An entry with little or no text still gets the minimum
    // height.
    out = RECT{LONG(left), LONG(top), LONG(right + 0.5f), LONG(bottom + 0.5f)};
    if (OeHeight(out) < kMinimumEntryHeight) out.bottom = out.top + kMinimumEntryHeight;
    return true;
}

// Takes layout coordinates. The left edge is pulled to 0 so that the margin beside the entry, with
// its slide number and symbol, is repainted too.
void CZorTextOutlineEditor::InvalidateEntryRect(const RECT& rect)
{
    RECT client = TextToClient(rect);
    client.left = 0;
    InvalidateClientRect(client);
}

void CZorTextOutlineEditor::OnVerticalScroll(int code, int position)
{
    if (code != 4) return;
    OutlineMetrics& metrics = *m_metrics;
    // With content 1000 high and a client height of 400 the last position is 600, so a request for
    // 750 ends at 600. Content shorter than the window leaves only position 0.
    const int most = std::max(metrics.contentHeight - metrics.clientHeight, 0);
    metrics.verticalPosition = std::clamp(position, 0, most);
    scrollOffset.y = metrics.verticalPosition;
    InvalidateAll();
}

// Scrolls to the list's current entry, not to the body passed in; that body is only repainted when
// it is a different one.
void CZorTextOutlineEditor::ScrollEntryIntoView(int body)
{
    CZorTextObject* text = GetTextObject();
    if (!m_entries || !text || !text->IsOutlineText()) UpdateScrollBar(true);
    if (!m_entries) return;
    const int current = m_entries->CurrentEntry();
    RECT entry;
    if (!EntryRect(current, entry)) return;
    const OutlineMetrics& metrics = *m_metrics;
    const int h = metrics.hasWindow ? metrics.horizontalPosition : 0;
    const int v = metrics.hasWindow ? metrics.verticalPosition : 0;
    if (scrollOffset.x == 0 && scrollOffset.y == 0) {
        // The client rectangle is moved into content coordinates and the entry is scaled to match.
        // With position 0, a client height of 400 and an entry ending at 450, the new position is
        // 0 + 450 - 400 = 50, which just brings the entry's bottom into view.
        const RECT client = OeOffset(ClientRect(), h, v);
        entry = ScaleRect(entry, float(text->GetDrawAttribute()->zoomX) / 100.0f);
        if (entry.top < client.top)
            OnVerticalScroll(4, v + entry.top - client.top);
        else if (client.bottom < entry.bottom)
            OnVerticalScroll(4, v + entry.bottom - client.bottom);
        else
            InvalidateClientRect(OeOffset(entry, -h, -v));
    } else {
        InvalidateEntryRect(entry);
    }
    if (body != current && EntryRect(body, entry)) InvalidateEntryRect(entry);
}

// Id 0 means no particular entry: the current one is brought into view. Otherwise the entry's
// changed paragraphs, or all of them when first is negative, are laid out again and the affected
// area is repainted.
void CZorTextOutlineEditor::RefreshEntry(const EntryRefresh& record)
{
    CZorTextObject* text = GetTextObject();
    if (!text) return;
    if (record.entryId == 0) {
        if (m_entries) ScrollEntryIntoView(m_entries->CurrentEntry());
        return;
    }
    int body = BodyOfEntry(record.entryId);
    if (record.rebuild || body < 0) {
        // This refills stale bodies and lays out the text; the id is then looked up again, because
        // the body found before may be missing or out of date.
        UpdateScrollBar(true);
        body = BodyOfEntry(record.entryId);
    }
    if (body < 0) return;
    if (!text->GetDocumentSite(body) || !text->GetDocument(body) ||
        (!record.rebuild && text->GetDocument(body)->IsStale())) {
        UpdateScrollBar(true);
        body = BodyOfEntry(record.entryId);
        if (body < 0 || !text->GetDocumentSite(body) || !text->GetDocument(body)) return;
    }
    CZorTextDocumentSite& site = *text->GetDocumentSite(body);
    CZorTextDocument& document = *text->GetDocument(body);
    // The old extent has to be read before the layout is redone; it is compared with the new one
    // further down.
    RECT before;
    site.GetExtentRect(before);
    int marked = -1;
    if (record.first >= 0) {
        // Neighbouring offsets mostly fall in the same paragraph, so the last marked index is
        // remembered to mark it once. Taking the larger of first and last makes sure at least the
        // first offset is visited.
        for (int offset = record.first; offset <= std::max(record.first, record.last); ++offset) {
            int index = 0;
            if (!document.ParagraphOfChar(offset, index) || index == marked) continue;
            site.MarkParagraphSiteDirty(index);
            marked = index;
        }
    } else {
        site.EraseAllParagraphSites();
    }
    Relayout(0, 1, 0, 1);
    UpdateMetrics();
    RECT after;
    site.GetExtentRect(after);
    // A change in height moves the entries below this one, so repainting its own area would not be
    // enough.
    if (OeHeight(after) != OeHeight(before)) RedrawEditorWindow(*this, true);
    RECT area = after;
    if (marked >= 0)
        if (const CZorTextParagraphSite* paragraph = site.ParagraphSiteAt(marked)) {
            RECT box;
            paragraph->GetBoxRect(box);
            area = OeOffset(box, after.left, after.top);
        }
    // When the text became narrower, the old right edge still bounds what is on the screen;
    // without it the ends of the former lines would remain.
    area.right = std::max(area.right, before.right);
    InvalidateEntryRect(area);
}

void CZorTextOutlineEditor::RefreshSelectedEntries()
{
    CZorTextObject* text = GetTextObject();
    if (!m_entries || !text || !CaretHolder()) return;
    const TextRange range = LevelRange(true);
    const IZorOutlineEntry* entry = text->GetOutlineEntry(range.start.body);
    if (!entry) return;
    for (int body = 0; body < text->GetDocumentCount(); ++body)
        if (const IZorOutlineEntry* other = text->GetOutlineEntry(body);
            other && other->GetEntryGroup() == entry->GetEntryGroup())
            m_entries->RefreshSlide(body);
}

// Up adds one to the level number, which is a demotion; promotion passes false. Levels stay within
// 0 to 8, so a paragraph already at 8 keeps its level.
void CZorTextOutlineEditor::ChangeLevels(TextPosition first, TextPosition last, bool up)
{
    CZorTextObject* text = GetTextObject();
    if (!text || !m_entries) return;
    for (int body = first.body; body <= last.body; ++body) {
        CZorTextObject* slide = m_entries->SlideText(body);
        CZorTextDocument* document = slide ? slide->GetDocument(0) : nullptr;
        const CZorTextDocument* shown = text->GetDocument(body);
        int a = 0, b = 0;
        // The slide text and the entry hold the same paragraphs.
        if (!document || !shown || !OeParagraphSpan(*shown, body, first, last, a, b)) continue;
        b = std::min(b, document->ParagraphCount() - 1);
        for (int i = a; i <= b; ++i) {
            CZorTextParagraph& paragraph = *document->ParagraphAt(i);
            CZorTextParaData data(paragraph.GetParaData());
            data.SetLevel(SHORT(std::clamp(data.GetLevel() + (up ? 1 : -1), 0, 8)));
            paragraph.SetParaData(data);
            // Formats resolved for the old level no longer apply. The caches and the layout of the
            // slide text are dropped below for the same reason.
            paragraph.ResetResolved();
        }
        slide->ClearCaches(0);
        slide->SetLayoutDirty(1);
        // The order matters: the slide text is finished, the body is marked stale, CheckEntry
        // copies it back, and only then are the outline and the slide redrawn.
        text->GetDocument(body)->SetStale(1);
        EntryRefresh refresh;
        refresh.entryId = text->GetOutlineEntry(body) ? text->GetOutlineEntry(body)->GetEntryId() : 0;
        CheckEntry(body);
        refresh.rebuild = 1;
        if (refresh.entryId) RefreshEntry(refresh);
        m_entries->RefreshSlide(body);
    }
}

bool CZorTextOutlineEditor::CanPromote()
{
    CZorTextObject* text = GetTextObject();
    if (!text || !m_entries || !CaretHolder()) return false;
    const TextRange range = LevelRange(true);
    return range.start.body == range.end.body && !m_entries->SlideTest(range.start.body);
}

// Refuses when a paragraph is already at level 8, so that a demotion moves the whole range by the
// same step, and when the range begins in the first paragraph of a body that passes the list's
// SlideTest.
bool CZorTextOutlineEditor::CanDemote()
{
    CZorTextObject* text = GetTextObject();
    if (!text || !m_entries || !CaretHolder()) return false;
    const TextRange range = LevelRange(true);
    for (int body = range.start.body; body <= range.end.body; ++body) {
        const CZorTextDocument* document = text->GetDocument(body);
        int a = 0, b = 0;
        if (!document || !OeParagraphSpan(*document, body, range.start, range.end, a, b)) continue;
        for (int i = a; i <= b; ++i)
            if (document->ParagraphAt(i)->GetLevel() > 7) return false;
    }
    int first = 0;
    const CZorTextDocument* start = text->GetDocument(range.start.body);
    if (m_entries->SlideTest(range.start.body) && start &&
        start->ParagraphOfChar(range.start.offset, first) && first == 0)
        return false;
    return true;
}

// Appends a copy of one paragraph to the target's slide text and refreshes the target entry. The
// source keeps its paragraph; removing it is left to the caller. Nothing is copied when the
// paragraph index is outside the source.
void CZorTextOutlineEditor::MoveParagraphsToEntry(int target, int sourceBody, int paragraph, int levelChange)
{
    CZorTextObject* text = GetTextObject();
    if (!text || !m_entries) return;
    Selection().Remove(ZorSelectionKind::Text);
    CheckEntry(target);
    CZorTextObject* targetSlide = m_entries->SlideText(target);
    CZorTextObject* sourceSlide = m_entries->SlideText(sourceBody);
    const CZorTextDocument* sourceDocument = sourceSlide ? sourceSlide->GetDocument(0) : nullptr;
    if (!targetSlide || !sourceDocument || paragraph < 0 || paragraph >= sourceDocument->ParagraphCount())
        return;
    // The paragraph goes behind the target's text.
    const CZorTextParagraph& moved = *sourceDocument->ParagraphAt(paragraph);
    const TextRange range{TextPosition(0, WORD(moved.GetStart())),
                          TextPosition(0, WORD(moved.GetStart() + moved.GetLength())), 0};
    std::unique_ptr<CZorTextObject> copy = CopyTextRange(*sourceSlide, range);
    const int first = copy && copy->GetDocument(0) && !copy->GetDocument(0)->IsStale()
                          ? AppendTextAsParagraphs(*copy, *targetSlide)
                          : -1;
    if (first >= 0) {
        // The moved paragraph keeps its own data (its text joined the
        // paragraph the break made), at its level moved by the change.
        CZorTextDocument& document = *targetSlide->GetDocument(0);
        if (CZorTextParagraph* p = document.ParagraphAt(first)) {
            CZorTextParaData data(moved.GetParaData());
            // 0 keeps the level, 1 adds one and any other value takes one off.
            const int change = levelChange == 0 ? 0 : levelChange == 1 ? 1 : -1;
            data.SetLevel(SHORT(std::clamp(data.GetLevel() + change, 0, 8)));
            p->SetParaData(data);
            p->ResetResolved();
        }
        targetSlide->ClearCaches(0);
        targetSlide->SetLayoutDirty(1);
    }
    if (CZorTextDocument* shown = text->GetDocument(target)) shown->SetStale(1);
    CheckEntry(target);
    m_entries->RefreshSlide(target);
}

// An editor without the focus gets neither a caret nor a blink timer. RunLevelCommand stops both
// before its edits and relies on this to bring them back.
void CZorTextOutlineEditor::ShowCaretAfterCommand()
{
    IZorTextEditorWindow* window = GetWindow();
    if (!window || !window->HasFocus()) return;
    if (CaretHolder() && !CaretHolder()->visible) RuzuCaret(true);
    if (!blinkOff) blinkTimer = window->StartTimer(kBlinkTimerId, kBlinkPeriod);
}

int CZorTextOutlineEditor::RunLevelCommand(bool promote)
{
    CZorTextObject* text = GetTextObject();
    if (!text || !m_entries || !CaretHolder()) return 0;
    if (promote ? !CanPromote() : !CanDemote()) return 0;
    m_entries->BeginChange();
    const TextRange range = LevelRange(true);
    // Several bodies can belong to one group; the set hands each group over once, and before the
    // first edit, as TouchSlides requires.
    std::set<int> slides;
    for (int body = range.start.body; body <= range.end.body; ++body)
        if (const IZorOutlineEntry* entry = text->GetOutlineEntry(body))
            slides.insert(entry->GetEntryGroup());
    m_entries->TouchSlides(std::vector<int>(slides.begin(), slides.end()));

    // Paragraphs at level 0 leave their entry when promoted.
    std::vector<std::pair<int, int>> levelZero;
    if (promote)
        for (int body = range.start.body; body <= range.end.body; ++body) {
            const CZorTextDocument* document = text->GetDocument(body);
            int a = 0, b = 0;
            if (!document || !OeParagraphSpan(*document, body, range.start, range.end, a, b)) continue;
            for (int i = a; i <= b; ++i)
                if (document->ParagraphAt(i)->GetLevel() == 0) levelZero.emplace_back(body, i);
        }
    if (CaretHolder()->visible) RuzuCaret(false);
    if (blinkTimer && GetWindow()) GetWindow()->StopTimer(blinkTimer);
    blinkTimer = 0;

    const TextPosition caret = CaretHolder()->position;
    const int caretTrailing = CaretHolder()->trailing;
    TextPosition placed = caret;
    if (promote && levelZero.empty()) {
        ChangeLevels(range.start, range.end, false);
    } else if (promote) {
        Selection().Remove(ZorSelectionKind::Text);
        // From the last so that the paragraph numbers before stay valid.
        for (auto it = levelZero.rbegin(); it != levelZero.rend(); ++it) {
            const auto [body, paragraph] = *it;
            // The new entry is made and laid out first, then the paragraph is copied into it, and
            // only afterwards deleted from its source. A negative target leaves the paragraph
            // where it is.
            const int target = m_entries->SplitEntry(body, paragraph);
            if (target < 0) continue;
            UpdateScrollBar(true);
            MoveParagraphsToEntry(target, body, paragraph, 0);
            CZorTextObject* source = m_entries->SlideText(body);
            CZorTextDocument* document = source ? source->GetDocument(0) : nullptr;
            if (document && paragraph < document->ParagraphCount()) {
                // The paragraph and its mark go; the paragraph behind it keeps
                // its own data (the last one takes the mark before it).
                const CZorTextParagraph& p = *document->ParagraphAt(paragraph);
                // The length does not count the mark. A paragraph at 5 with length 3 is deleted as
                // 5 to 9 when another follows, and as 4 to 8 when it is the last, which takes the
                // mark before it. A sole paragraph starts at 0 and only its characters go.
                const int start = int(p.GetStart()), end = int(p.GetStart() + p.GetLength());
                if (paragraph + 1 < document->ParagraphCount()) {
                    // Copied by value before the deletion, which joins the two paragraphs and
                    // could leave the following text with the removed one's data.
                    const CZorTextParaData next(document->ParagraphAt(paragraph + 1)->GetParaData());
                    DeleteInBody(*source, 0, start, end + 1, true, nullptr);
                    document->ParagraphAt(paragraph)->SetParaData(next);
                } else {
                    DeleteInBody(*source, 0, start > 0 ? start - 1 : start, end, true, nullptr);
                }
                source->ClearCaches(0);
                source->SetLayoutDirty(1);
                if (CZorTextDocument* shown = text->GetDocument(body)) shown->SetStale(1);
                CheckEntry(body);
                m_entries->RefreshSlide(body);
            }
            placed = TextPosition(WORD(target), 0);
        }
        UpdateScrollBar(true);
    } else {
        ChangeLevels(range.start, range.end, true);
        for (int body = range.start.body; body <= range.end.body; ++body) {
            int first = 0;
            const CZorTextDocument* document = text->GetDocument(body);
            if (!document || !m_entries->SlideTest(body) ||
                (body == range.start.body &&
                 (!document->ParagraphOfChar(range.start.offset, first) || first != 0)))
                continue;
            // The whole entry joins the one before it.
            const int target = m_entries->JoinTarget(body);
            if (target < 0) continue;
            // Copying leaves the source text unchanged, so the count and the indexes hold for the
            // whole loop; the entry is removed only after its last paragraph has been copied.
            const int count = document->ParagraphCount();
            for (int i = 0; i < count; ++i)
                MoveParagraphsToEntry(target, body, i, 0);
            m_entries->RemoveEntry(body);
            placed = TextPosition(WORD(target), 0);
            UpdateScrollBar(true);
            // Removing the entry shifts the bodies behind it, so the loop's numbers no longer hold
            // and at most one entry is joined per command.
            break;
        }
    }
    // A caret on the trailing side of character 7 is placed at 8. A caret that was sent to another
    // entry already has its final offset and is not advanced.
    const TextPosition at(placed.body, WORD(placed.offset + (placed == caret && caretTrailing ? 1 : 0)));
    PlaceCaret(CaretHolder(), at);
    m_entries->EndChange();
    ShowCaretAfterCommand();
    return 1;
}

int CZorTextOutlineEditor::Promote()
{
    return RunLevelCommand(true);
}

int CZorTextOutlineEditor::Demote()
{
    return RunLevelCommand(false);
}

std::unique_ptr<Qel::Gdiplus::Image> LoadOutlineSlideSymbol()
{
    CQelStringW path;
    GetLocalizedIconPath(GetOutlineViewCurrentImageName(), path);
    Qel::Gdiplus::Status status = Qel::Gdiplus::Status::Ok;
    std::unique_ptr<Qel::Gdiplus::Image> image(Qel::Gdiplus::Image::FromFile(
        QelUtf16ToUtf8(std::u16string_view(path.GetString(), size_t(path.GetLength()))).c_str(), &status));
    // An image that loads but has no width counts as unreadable too, so a caller gets either a
    // drawable picture or null.
    if (status != Qel::Gdiplus::Status::Ok || !image || image->GetWidth() == 0) return nullptr;
    return image;
}
