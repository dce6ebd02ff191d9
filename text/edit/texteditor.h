// The data the in-place text editor and the text drawing share: positions in
// a text, the selection (the text selection and the last find match), the
// caret with its typing format and cached geometry, and the editor's state
// that does not depend on its window (placing the caret, the cached format
// sets of the text commands), with the geometry helpers that turn the text's
// coordinates into view pixels.
#pragma once

#include "foundation/params/qelparameterset.h"
#include "text/model/textformats.h"

#include <map>
#include <memory>
#include <utility>
#include <vector>

class CZorTextFormater;
class CZorTextObject;
class CZorTextDrawAttribute;
class CZorTextParagraph;
class IZorTextPainter;
class CZorTextRangeDatas;
class IZorOutlineEntry;
struct _cairo;

namespace Qel::Shape {
class Forms;
}

// A place in a text: the body (0 for ordinary text, one per outline entry)
// and the character offset in it, paragraph marks counted. Ordered by body,
// then offset.
struct TextPosition
{
    WORD body = 0;
    WORD offset = 0;

    TextPosition() = default;
    TextPosition(WORD b, WORD o) : body(b), offset(o) {}
    // The 32-bit form: the body in the low word, the offset in the high word.
    static TextPosition FromValue(DWORD value) { return TextPosition(LOWORD(value), HIWORD(value)); }
    DWORD Value() const { return MAKELONG(body, offset); }
    bool operator==(const TextPosition& o) const { return body == o.body && offset == o.offset; }
    bool operator!=(const TextPosition& o) const { return !(*this == o); }
    bool operator<(const TextPosition& o) const { return body != o.body ? body < o.body : offset < o.offset; }
};

// Two positions (the end set first, then the moving end) and whether the
// range reaches behind the character at its end.
struct TextRange
{
    TextPosition start;
    TextPosition end;
    int trailing = 0;
};

namespace ZorSelectionKind {
constexpr int Text = 1;
constexpr int FindMatch = 2;
} // namespace ZorSelectionKind

class CZorTextSelection
{
public:
    virtual ~CZorTextSelection() = default;
    void Remove(int kind) { m_ranges.erase(kind); }
    bool Has(int kind) const { return m_ranges.count(kind) != 0; }
    // An absent kind gets an empty range at the position; otherwise only its
    // first end moves.
    void SetStart(int kind, TextPosition position);
    // Moves the second end; 0 when the kind is absent.
    int SetEnd(int kind, TextPosition position);
    // The trailing flag of the text selection; 0 when there is none.
    int SetTrailing(int flag);
    // The range with its ends in order; 0 when the kind is absent.
    int Get(int kind, TextRange& out) const;
    // The first of the text selection and the find match whose bodies cover
    // the body, else 0.
    int KindAt(WORD body) const;
    void Clear() { m_ranges.clear(); }
    bool IsEmpty() const { return m_ranges.empty(); }

private:
    std::map<int, TextRange> m_ranges;
};

class CZorTextCaret
{
public:
    CZorTextCaret() = default;
    CZorTextCaret(const CZorTextCaret&) = default;
    CZorTextCaret& operator=(const CZorTextCaret&) = default;

    // Everything but the typing format and the view cleared; dirty.
    void Reset();
    // A copy of the caret (its typing format shares the interned format).
    [[nodiscard]] static std::unique_ptr<CZorTextCaret> Clone(const CZorTextCaret& source);
    // Resets the caret, releases its typing format and frees it.
    static void Release(std::unique_ptr<CZorTextCaret>& holder);
    void ReleaseFormat() { typingFormat = CZorTextFormatRef(); }
    // The geometry must be computed again before the caret is drawn.
    void Invalidate();
    // The typing format becomes the run format of the character before the
    // caret (the one at the caret at a paragraph's start); returns that
    // character's mask, 0 when there is none.
    WORD UpdateTypingFormat();
    // The typing format becomes the reference's format.
    void AssignTypingFormat(const CZorTextFormatRef& format) { typingFormat = format; }
    // The typing format becomes (font, the typing brush).
    void SetTypingFont(const CZorTextFont& font);
    // The typing format becomes (the typing font, brush), and the character
    // flags say the brush was set (kTypingBrushSet) until the caret takes its
    // format from the text again.
    void SetTypingBrush(const CZorTextBrush& brush);
    static constexpr WORD kTypingBrushSet = 0x1000;

    // Movement. Moves the caret one character or one word back or on; a
    // syllable of conjoining jamo and a field (meta string) are never split.
    // Non-zero when the caret moved.
    int Step(bool backward, bool word, bool stopAtSpace, const CZorTextRangeDatas* datas);
    int StepWordBack(const CZorTextRangeDatas* datas);

    // Geometry, in view pixels with the text origin (ordinary text): the
    // caret stands on the bottom of its line and is as tall as its font's
    // line height. False when the paragraph, line or character is missing.
    bool Measure(IZorTextPainter& painter);
    bool IsVertical() const;
    // The device rectangle of the caret for the painter origin; extent is
    // the window's width (height for vertical text), the last pixel column
    // (row) the caret may take being extent - 1.
    RECT DeviceRect(POINT origin, LONG extent);
    // One inverting drawing (white, difference) of the caret on the surface;
    // drawing it twice restores the pixels. 0 without a surface or text.
    // The drawing stays inside clip (its body's rectangle) when one is given.
    int Paint(_cairo* surface, POINT origin, LONG extent, const RECT* clip = nullptr);
    // Shows (show) or hides the caret; the geometry is measured again when
    // it is dirty or the position changed.
    int Draw(bool show, IZorTextPainter& painter, _cairo* surface, POINT origin, LONG extent,
             const RECT* clip = nullptr);

    CZorTextFormatRef typingFormat;
    WORD characterFlags = 0;
    TextPosition position;
    CZorTextObject* text = nullptr;
    TextPosition drawnPosition;
    LONG x = 0, y = 0;
    LONG goalX = 0, goalY = 0;
    WORD width = 0, height = 0;
    int visible = 0;
    int drawnTrailing = 0;
    int dirty = 1;
    int trailing = 0;
    int wordDeletion = 0;
    int block = 0;
    LONG compositionRight = 0, compositionBottom = 0;
    // The hosting view's zoom factor (1.0 at 100 %) and, on outline text,
    // the indentation of its entries (pixels).
    float zoom = 1.0f;
    LONG outlineIndent = 0;
};

// A format or selection change the editor reports: the host's contents
// site, the character range (-1 when it is not known) and an extra value.
struct TextFormatChange
{
    void* host = nullptr;
    LONG start = 0;
    LONG end = 0;
    LONG extra = 0;
};

// What the editor tells its host (the frame implements it).
class IZorTextEditorListener
{
public:
    virtual ~IZorTextEditorListener() = default;
    // Whether an input-method composition is under way in the text.
    virtual bool IsCompositionActive(const CZorTextObject& text) const = 0;
    // Ends the input method's composition in the text: the host resets its
    // input-method context, so what was being composed is dropped.
    virtual void ClearComposition() {}
    // A rectangle of the editor window (client pixels) was invalidated.
    virtual int OnInvalidate(const RECT&) { return 1; }
    virtual void OnFormatChange(const TextFormatChange&) {}
    // The number of outline levels in use and the ruler value of the caret
    // paragraph.
    virtual void OnRulerChange(int, float) {}
    // The forms of the page the text is on: when the text's host is fitted
    // to the text, the connectors among them attached to the host follow
    // it. Null when the host's page is not known.
    virtual const Qel::Shape::Forms* GetPageForms() { return nullptr; }
};

// The editor's window, implemented by the frame: its client area, its
// visibility, repainting, and the painter text is measured with.
class IZorTextEditorWindow
{
public:
    virtual ~IZorTextEditorWindow() = default;
    virtual RECT GetClientRect() const = 0;
    virtual bool IsVisible() const = 0;
    // Marks the rectangle for repainting without erasing the background.
    virtual void Invalidate(const RECT& rect) = 0;
    // Repaints what is marked (flag 1: at once).
    virtual void Redraw(int) {}
    // A painter on the window for the text's layout; null takes a painter on
    // the screen from the text engine.
    [[nodiscard]] virtual std::unique_ptr<IZorTextPainter> CreatePainter();
    // The surface the caret is drawn on (in client pixels); null: no caret.
    virtual _cairo* CaretSurface() { return nullptr; }
    // Whether the window has the keyboard focus.
    virtual bool HasFocus() const { return false; }
    // A timer of the window that fires every period; its id, 0 when none
    // was made.
    virtual UINT_PTR StartTimer(UINT_PTR id, UINT period)
    {
        (void)id;
        (void)period;
        return 0;
    }
    virtual void StopTimer(UINT_PTR) {}
};

// The (start, length) of each laid-out line of a paragraph.
using TextLineRanges = std::vector<std::pair<DWORD, DWORD>>;

// The editor's model, without its window.
class CZorTextEditor
{
public:
    CZorTextEditor();
    virtual ~CZorTextEditor();

    void SetTextObject(CZorTextObject* text) { m_text = text; }
    CZorTextObject* GetTextObject() const { return m_text; }
    std::unique_ptr<CZorTextCaret>& CaretHolder() { return m_caret; }
    CZorTextSelection& Selection() { return m_selection; }
    void SetListener(IZorTextEditorListener* listener) { m_listener = listener; }

    // Stores the position (an offset past the body's characters becomes the
    // last one, the final paragraph mark) and clears the trailing flag; with
    // refresh the typing format follows. Returns the typing format's mask
    // with refresh, the body's character count without, 0 without a string.
    int SetCaretPosition(TextPosition position, std::unique_ptr<CZorTextCaret>& holder, bool refresh);
    // Places the caret: the composition is cancelled, the typing format
    // follows, the geometry is computed at the new place and the caret
    // point becomes the goal point.
    void PlaceCaret(std::unique_ptr<CZorTextCaret>& holder, TextPosition position);
    // Computes the caret's geometry now, with the window's painter (a
    // screen painter without a window); false when it cannot be measured.
    bool MeasureCaret(CZorTextCaret& caret);
    void CancelComposition();
    // Whether the listener reports an input-method composition in the text.
    bool IsCompositionActive() const
    {
        return m_text && m_listener && m_listener->IsCompositionActive(*m_text);
    }
    void GetEditingState(DWORD out[7]) const;

    // The cached sets of the text format commands, by set id (12501 body
    // settings, 12491 paragraph, 12493 font, 12488 brush).
    int LoadCachedSet(CQelParameterSet& holder) const;
    void StoreCachedSet(const CQelParameterSet& set);
    void DropCachedSet(DWORD id);

    CZorTextFormater* GetFormatter() const;

    // Relayout and invalidation.
    void SetWindow(IZorTextEditorWindow* window) { m_window = window; }
    IZorTextEditorWindow* GetWindow() const { return m_window; }
    // Outline text: one body per outline entry (text kind 1).
    bool IsOutline() const;
    // Lays the text out again (a, b, c go to the formatter); with fit the
    // host may be resized to the text (the host-resized flag is then set).
    void Relayout(int a, int b, int c, int fit);
    // The text's frame in view pixels (zoomed when asked), 10 pixels taller.
    RECT FrameRect(bool zoomed) const;
    // The union of the laid-out bodies' extents (zoomed when asked).
    RECT TextExtent(bool zoomed) const;
    RECT VisibleArea() const;
    RECT ClientRect() const;
    RECT TextToClient(const RECT& rect) const;
    int InvalidateClientRect(const RECT& rect);
    int InvalidateTextRect(const RECT& rect);
    void InvalidateAll();
    // The rectangle of [start, end) in text pixels (with the text origin on
    // ordinary text); 1 when it is not empty.
    int RangeRect(TextPosition start, TextPosition end, RECT& out, bool wholeLines, bool bullet);
    // 0 nothing moved, -1 only the width changed, 1 the height changed, 2 a
    // table cell that does not fit its text changed.
    int CompareExtent(const RECT& oldSize);
    int RelayoutAndCompare(int b, int c);
    // Repaints after an edit of the range: only the edited lines when the
    // text kept its size and place, else more.
    void InvalidateEdit(const TextRange& range, const RECT& oldClient, const RECT& oldExtent,
                        const TextLineRanges* oldLines);
    void InvalidateBody(TextPosition position);
    void NotifyFormatChange(bool flag, TextFormatChange record);
    // The format of outline text changed (flag 1: the level commands): the
    // outline editor tells its outline; a plain editor has no outline.
    virtual void NotifyOutlineFormatChange(int flag, int a, int b, int c)
    {
        (void)flag;
        (void)a;
        (void)b;
        (void)c;
    }
    void NotifySelectionChange();
    void UpdateRuler();
    // Redraws the window (the view's update).
    void Redraw(int flag);

    // Typing format: a font or brush given while nothing is selected; an
    // empty text shows it at once on its empty line.
    void ApplyTypingFont(const CZorTextFont& font, int relayout);
    void ApplyTypingBrush(const CZorTextBrush& brush);
    // In an empty text, the mark of the caret's paragraph takes the format
    // and the text is laid out again; 1 on outline text, else whether the
    // text is empty.
    int FormatEmptyText(const CZorTextFormatRef& format, int relayout);

    // Caret drawing on the window; nothing while a selection is shown.
    int RuzuCaret(bool show);
    // The window rectangle the caret of a body is drawn inside.
    RECT BodyClipRect(WORD body) const;
    // Places the caret at a point of the window (client pixels).
    void CaretFromPoint(POINT point);
    void HitTestHorizontal(POINT point);
    void HitTestVertical(POINT point);
    // The format of the selection's first character, or the typing format.
    CZorTextFormatRef SelectionFormat() const;
    // After an import: laid out again, the caret placed, everything repainted.
    void ResetAfterImport(int layoutValue, TextPosition position, bool refresh);

    // Paragraph levels of ordinary text: the paragraphs of the selection (or
    // of the caret) go one outline level up (promote) or down (demote),
    // within 0 to 8; a bullet with a colour of its own keeps it. 1 when the
    // change ran.
    int PromoteParagraphs();
    int DemoteParagraphs();
    // Whether the paragraphs of the selection (or the caret) may be
    // promoted (some is above level 0) or demoted (none is at level 8).
    virtual bool AllowsLevelChange(bool promote);
    // The range level commands work on: the text selection, else the caret
    // twice (one further when trailing, with trailing).
    TextRange LevelRange(bool trailing);

    // The caret's blink timer (0 when none runs) and whether blinking is
    // switched off.
    static constexpr UINT_PTR kBlinkTimerId = 1234;
    static constexpr UINT kBlinkPeriod = 500;
    UINT_PTR blinkTimer = 0;
    bool blinkOff = false;

    RECT hostBoundsBefore{};
    RECT hostBoundsAfter{};
    int hostResized = 0;
    // 256 keeps invalidations from the listener.
    int listenerMode = 0;
    POINT scrollOffset{0, 0};
    LONG outlineIndent = 0;

    LONG composition[2] = {0, 0};
    DWORD editingState[7] = {};

private:
    CQelParameterSet* CachedSlot(DWORD id);
    const CQelParameterSet* CachedSlot(DWORD id) const;

    bool InvalidateEditedLines(const RECT& oldExtent, const TextRange& range, const RECT& oldClient);

    CZorTextObject* m_text = nullptr;
    IZorTextEditorWindow* m_window = nullptr;
    std::unique_ptr<CZorTextCaret> m_caret;
    CZorTextSelection m_selection;
    IZorTextEditorListener* m_listener = nullptr;
    CQelParameterSet m_bodySet, m_fontSet, m_brushSet, m_paragraphSet;
};

// Told that the text of an outline entry changed (the outline view keeps
// the slide texts in step with it).
class IZorOutlineEditorListener
{
public:
    virtual ~IZorOutlineEditorListener() = default;
    // wholeBody: the change covered the entry's whole body.
    virtual void EntryChanged(IZorOutlineEntry* entry, int wholeBody) = 0;
    // The format of the outline's text changed (flag 1: paragraph levels).
    virtual void FormatChanged(int flag, int a, int b, int c)
    {
        (void)flag;
        (void)a;
        (void)b;
        (void)c;
    }
};

class IZorOutlineEntryList;
class IZorOutlineScrollBar;
struct OutlineMetrics;

// The editor of an outline text, one body per entry of the outline view:
// the text changers tell its listener which entries an edit changed; it
// keeps the scroll metrics and the scroll bar of its window, keeps entries
// in step with their slide texts and changes paragraph levels across
// entries (outlineeditor.cpp).
class CZorTextOutlineEditor : public CZorTextEditor
{
public:
    CZorTextOutlineEditor();
    ~CZorTextOutlineEditor() override;

    // Told on to the outline listener.
    void NotifyOutlineFormatChange(int flag, int a, int b, int c) override
    {
        if (m_outlineListener) m_outlineListener->FormatChanged(flag, a, b, c);
    }

    void SetOutlineListener(IZorOutlineEditorListener* listener) { m_outlineListener = listener; }
    IZorOutlineEditorListener* GetOutlineListener() const { return m_outlineListener; }
    void SetEntryList(IZorOutlineEntryList* list) { m_entries = list; }
    IZorOutlineEntryList* GetEntryList() const { return m_entries; }
    void SetScrollBar(IZorOutlineScrollBar* bar) { m_scrollBar = bar; }
    OutlineMetrics& Metrics() { return *m_metrics; }

    // An entry is never shorter than this when it is scrolled into view.
    static constexpr LONG kMinimumEntryHeight = 55;
    static constexpr int kLineStep = 10;
    // Sent to the parent window with (client width << 16 | content width).
    static constexpr UINT kMetricsMessage = 4221;

    void UpdateScrollBar(bool relayout);
    void UpdateMetrics();
    LONG EntryIndent();
    // The laid-out extent of an entry's body, at least kMinimumEntryHeight
    // high; false when there is no such body.
    bool EntryRect(int body, RECT& out);
    void InvalidateEntryRect(const RECT& rect);
    void ScrollEntryIntoView(int body);
    // The vertical scroll handler: code 4 moves to the position.
    void OnVerticalScroll(int code, int position);

    // Which entry changed: its id (0: scroll the current entry into view),
    // the offsets changed (first -1: the whole body) and whether the entry
    // was rebuilt before.
    struct EntryRefresh
    {
        int entryId = 0;
        int first = -1;
        int last = -1;
        int rebuild = 0;
    };
    void RefreshEntry(const EntryRefresh& record);
    // A stale body takes its slide's text again.
    void CheckEntry(int body);
    void RebuildEntry(CZorTextObject* slideText, int body);
    void RefreshSelectedEntries();
    // The body of an entry id; -1 when none shows it.
    int BodyOfEntry(int entryId) const;

    // Paragraph levels across entries.
    bool CanPromote();
    bool CanDemote();
    int Promote();
    int Demote();
    void ChangeLevels(TextPosition first, TextPosition last, bool up);
    void MoveParagraphsToEntry(int target, int sourceBody, int paragraph, int levelChange);

private:
    int RunLevelCommand(bool promote);
    void ShowCaretAfterCommand();

    IZorOutlineEditorListener* m_outlineListener = nullptr;
    IZorOutlineEntryList* m_entries = nullptr;
    IZorOutlineScrollBar* m_scrollBar = nullptr;
    std::unique_ptr<OutlineMetrics> m_metrics;
};

// Geometry of a text in view pixels.
// The origin of the text frame: the frame's corner plus the anchor offset,
// truncated.
POINT TextOrigin(const CZorTextObject& text);
// The same at the draw attribute's zoom (when zoomed), unrounded.
void ScaledTextOrigin(const CZorTextObject& text, bool zoomed, float& x, float& y);
POINT RoundedTextOrigin(const CZorTextObject& text, bool zoomed);
// Each edge times the factor (the draw attribute's zoom percentages),
// rounded: values below 1 down, others half up.
RECT ScaleRect(const RECT& rect, float factor);
RECT ZoomRect(const RECT& rect, const CZorTextDrawAttribute& attribute);

// Appends (start, length) of every laid-out line of the paragraph holding the
// position; true when one was added.
bool CollectLineRanges(const CZorTextObject& text, TextPosition position, TextLineRanges& out);
bool SameLineRanges(const TextLineRanges& a, const TextLineRanges& b);
bool SameSize(const POINT& a, const POINT& b);
