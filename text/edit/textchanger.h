// Text changers: small objects that carry the parameters of one edit of a
// text's content or format and apply it to the selection of the in-place
// editor, at one offset, to a range or to the whole text. The base owns the
// dispatch, the relayout and the repaint after the edit; each changer edits
// one body. Changers live on the caller's stack and record no undo.
#pragma once

#include "foundation/string/qelstring.h"
#include "text/edit/texteditor.h"
#include "text/fonts/textfont.h"
#include "text/model/autofitkind.h"
#include "text/model/textbrush.h"

#include <memory>
#include <vector>

class CZorTextDocument;
class CZorTextDocumentSite;
class CZorTextObject;
class CZorTextString;
class IZorOutlineEntry;

namespace Qel::Shape {
class Contents;
}

// Told after each paragraph an edit changed (the host shape's id, -1 when
// the host is no shape).
class IZorTextChangeListener
{
public:
    virtual ~IZorTextChangeListener() = default;
    virtual void ParagraphChanged(int hostId, int flag) = 0;
};

// The most characters a text body holds, paragraph marks included.
constexpr int ZorMaxBodyLength = 65530;

// Changer kinds.
namespace ZorChangerKind {
constexpr int Insert = 0;
constexpr int Delete = 1;
constexpr int Font = 2;
constexpr int Paragraph = 5;
constexpr int Document = 6;
constexpr int FontIncrease = 8;
constexpr int Brush = 9;
constexpr int FontBrush = 10;
} // namespace ZorChangerKind

class CZorTextChanger
{
public:
    virtual ~CZorTextChanger() = default;
    CZorTextChanger() = default;
    CZorTextChanger(const CZorTextChanger&) = delete;
    CZorTextChanger& operator=(const CZorTextChanger&) = delete;

    // The editor's selection, or the caret when nothing is selected; the
    // text is laid out again and the changed area repainted. A font change
    // reaches whole paragraphs when the text's document formats whole
    // paragraphs; a paragraph change is widened (see WidenParagraphRange)
    // when the text's paragraph-range flag is set. On outline text edited by
    // an outline editor, that editor's listener hears of each entry changed.
    virtual int ApplyToSelection(CZorTextEditor& editor, IZorTextChangeListener* listener = nullptr);
    // The character at the offset (two characters for a deletion).
    virtual int ApplyAtOffset(CZorTextObject* text, int offset);
    // On outline text the range may run over several bodies: each body gets
    // its part (a part running to the end of its body stops before the
    // body's last mark), under its entry's id.
    virtual int ApplyToRange(CZorTextObject* text, const TextRange& range,
                             IZorTextChangeListener* listener = nullptr);
    // Every character of an ordinary text, then (unless relayout is
    // suppressed) a new layout of the whole text.
    virtual int ApplyToAll(CZorTextObject* text);
    void Reset() { ClearParameters(); }
    virtual int GetKind() const = 0;
    virtual int ApplyAtCaret(CZorTextEditor& editor, IZorTextChangeListener* listener);
    virtual void ClearParameters() {}
    virtual bool EditRange(CZorTextObject* text, const TextRange& range, IZorTextChangeListener* listener);
    virtual bool EditBody(CZorTextString* string, CZorTextDocument* document, CZorTextDocumentSite* site,
                          CZorTextObject* text, const TextRange& range, int hostId,
                          IZorTextChangeListener* listener);

    // Applies the changer to the whole text of a holder's contents when they
    // are a text and the changer formats (font, paragraph, document, font
    // increase, brush, font and brush); false otherwise.
    bool ApplyToHolderText(Qel::Shape::Contents* contents);

    // The outline editor that ApplyToSelection is working through; null at
    // any other time.
    CZorTextOutlineEditor* GetLinkedOutlineEditor() const { return m_linkedOutline; }
    // Tells the linked outline editor's listener that the entry changed; a
    // stale entry first takes the same change over the whole text of the
    // slide element it shows. Nothing without a linked outline editor.
    void NotifyOutlineEditor(IZorOutlineEntry* entry, int stale, int wholeBody);

protected:
    // The paragraph changer widens a selection to whole paragraphs; true when
    // the range is to be applied as a range (not at the caret).
    virtual bool WidenParagraphRange(CZorTextDocument& document, TextRange& range, bool hasSelection);

public:
    // Set by callers that lay the text out themselves.
    int relayoutSuppressed = 0;

private:
    int ApplyToSelectionLinked(CZorTextEditor& editor, IZorTextChangeListener* listener);
    int ApplyToOutlineBodies(CZorTextObject& text, const TextRange& range, IZorTextChangeListener* listener);

    CZorTextOutlineEditor* m_linkedOutline = nullptr;
};

// Flags the layout of every paragraph whose characters meet [min(a, b),
// max(a, b)] (an empty paragraph counts by its start).
void MarkParagraphsDirty(CZorTextDocument& document, CZorTextDocumentSite* site, int a, int b);
// The host shape's id, -1 when the text's host is no shape.
int TextHostId(const CZorTextObject& text);
// Lays the whole text out again with a painter on the screen; full lays out
// every paragraph.
void RelayoutWholeText(CZorTextObject& text, bool full);
// The paragraph holding the caret (offset + 1 when trailing) takes the font
// and/or the brush on its mark when it is empty.
void SetEmptyParagraphMarkFormat(CZorTextEditor& editor, const CZorTextFont* font,
                                 const CZorTextBrush* brush);

class CZorTextInsertChanger : public CZorTextChanger
{
public:
    CZorTextInsertChanger();
    explicit CZorTextInsertChanger(const CQelStringW& text) : CZorTextInsertChanger() { SetText(text); }
    int GetKind() const override { return 0; }
    void ClearParameters() override;
    // Inserts the text at the range's start. Line feeds make paragraphs, carriage
    // returns are dropped. An insertion that would take the body past
    // ZorMaxBodyLength characters is refused whole: false, nothing inserted.
    bool EditBody(CZorTextString* string, CZorTextDocument* document, CZorTextDocumentSite* site,
                  CZorTextObject* text, const TextRange& range, int hostId,
                  IZorTextChangeListener* listener) override;

    void SetText(const CQelStringW& text) { m_text = text; }
    const CQelStringW& GetText() const { return m_text; }
    void SetFont(const CZorTextFont* font);
    void SetBrush(const CZorTextBrush* brush);
    void SetDefaultMask(WORD mask) { m_defaultMask = mask; }
    // Whether a range datum starting at the insertion point moves behind the
    // new text (1, the default) or grows over it (0).
    void SetShiftRangeData(bool shift) { m_shiftRangeData = shift; }
    void SetNoNotification(bool off) { m_noNotification = off; }
    // The offset behind the inserted text after an insertion.
    int GetEndOffset() const { return m_endOffset; }

private:
    CZorTextFont m_font;
    CZorTextBrush m_brush;
    CQelStringW m_text;
    WORD m_defaultMask = 0;
    int m_fontGiven = 0;
    int m_brushGiven = 0;
    int m_endOffset = 0;
    bool m_noNotification = false;
    bool m_shiftRangeData = true;
};

// Splits the text at its line feeds (the text is first cut to the body
// limit); a text ending with a line feed gives a last empty line, an empty
// text none. Returns the number of lines.
int SplitLines(std::vector<CQelStringW>& lines, const CQelStringW& text);
// Replaces every occurrence of the needle, scanning on behind each
// replacement; returns the count.
int ReplaceAll(CQelStringW& string, const CQelStringW& needle, const CQelStringW& replacement);

class CZorTextDeleteChanger : public CZorTextChanger
{
public:
    int GetKind() const override { return 1; }
    // Deletes [start, end) of the range (one more with the trailing flag); an
    // empty range deletes the character at its start. The final paragraph
    // mark of a body is never deleted.
    bool EditRange(CZorTextObject* text, const TextRange& range, IZorTextChangeListener* listener) override;
    // Whether range data lying wholly inside text deleted from one paragraph
    // are destroyed (1, the default); range data behind the deletion move
    // back in either case.
    void SetRemoveCoveredRangeData(bool remove) { m_removeCovered = remove; }

private:
    int m_removeCovered = 1;
};

// Deletes [start, end) of a body's characters, joining paragraphs where
// marks go; false when end < start. The listener hears the body's entry id
// on outline text, else the host shape's.
bool DeleteInBody(CZorTextObject& text, int body, int start, int end, bool removeCovered,
                  IZorTextChangeListener* listener);
// Inserts the whole text of the source (not its final mark) into a body of
// the target at the position: the first paragraph's text joins the
// paragraph there, which the source's marks split. With useSourceData every
// paragraph that receives moved text takes the paragraph data of the source
// paragraph it came from (the first one too); without it they take the data
// of the paragraph at the position. Range data come along and those behind
// the position move. The source's body settings stay behind. False when the
// body or the position is not there.
bool MoveTextIntoBody(const CZorTextObject& source, CZorTextObject& target, int body, int position,
                      bool useSourceData = true);
// Appends the whole text of the source to body 0 of the target as new
// paragraphs: after a paragraph break when the target holds text (the
// break's relayout left to the caller), else into its empty paragraph. The
// index of the target's paragraph the source's first one joined, -1 when
// the text could not be moved (the break stays).
int AppendTextAsParagraphs(const CZorTextObject& source, CZorTextObject& target);

// What a document changer changes: the types of its edits, kept in the
// order the setters were called.
enum ZorBodyChange : int
{
    ZorBodyChangeVertical = 2,
    ZorBodyChangeAnchor = 3,
    ZorBodyChangeWordWrap = 5,
    ZorBodyChangeLeftInset = 7, // top, right and bottom follow
    ZorBodyChangeTopInset = 8,
    ZorBodyChangeRightInset = 9,
    ZorBodyChangeBottomInset = 10,
    ZorBodyChangeAutofitKind = 11,
};

// Body settings of a text body: anchor, vertical text, word wrap, autofit,
// insets.
class CZorTextDocumentChanger : public CZorTextChanger
{
public:
    explicit CZorTextDocumentChanger(CZorTextObject* text = nullptr) : m_text(text) {}
    int GetKind() const override { return 6; }
    void ClearParameters() override { m_edits.clear(); }
    bool EditBody(CZorTextString* string, CZorTextDocument* document, CZorTextDocumentSite* site,
                  CZorTextObject* text, const TextRange& range, int hostId,
                  IZorTextChangeListener* listener) override;
    int ApplyAtCaret(CZorTextEditor& editor, IZorTextChangeListener* listener) override;

    void SetVertical(bool vertical) { m_edits.push_back({ZorBodyChangeVertical, vertical ? 1 : 0}); }
    void SetAnchor(int anchor) { m_edits.push_back({ZorBodyChangeAnchor, anchor}); }
    void SetWordWrap(int wrap) { m_edits.push_back({ZorBodyChangeWordWrap, wrap}); }
    // Insets in document units: 0 left, 1 top, 2 right, 3 bottom.
    void SetInset(int side, float value);
    void SetAutofitKind(ZorAutofitKind kind) { m_edits.push_back({ZorBodyChangeAutofitKind, kind}); }

    // Applies the edits in order; false when there are none.
    bool ApplyEdits(CZorTextDocument& document, CZorTextDocumentSite* site);

private:
    struct Edit
    {
        ZorBodyChange type;
        LONG value;
    };
    std::vector<Edit> m_edits;
    CZorTextObject* m_text;
};

// Copies the level ranges and the body settings (rotation, anchor, vertical,
// word wrap, autofit, insets) that the source has into the target.
void CopyBodySettings(const CZorTextDocument& source, CZorTextDocument& target);
// A new text object holding [start, end) of a range inside one body, with its
// formats, paragraphs, range data and body settings; empty when the range is
// empty or crosses bodies.
[[nodiscard]] std::unique_ptr<CZorTextObject> CopyTextRange(const CZorTextObject& text,
                                                            const TextRange& range);
