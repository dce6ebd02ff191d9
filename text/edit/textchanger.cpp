/*
 * Carries out one text edit or format change on an editor's selection, at its caret, or on a
 * range, offset or whole text. ApplyToSelection first settles which characters the changer's kind
 * should reach, then passes them to ApplyToRange, which sends deletions to EditRange and other
 * kinds to EditBody, body by body on outline text. The old screen areas are measured before the
 * edit, and the relayout and repaint follow it. On outline text a linked outline editor, held only
 * while ApplyToSelection runs, is told about changed entries. The insert changer at the end
 * supplies its own EditBody, which splits text into lines and builds paragraphs from them.
 */
#include "text/edit/textchanger.h"
#include "text/edit/textprompt.h"

#include "shape/form/form.h"
#include "text/model/textobject.h"
#include "text/model/textservices.h"
#include "text/paint/textpainter.h"

#include <algorithm>

namespace {

// The paragraph of the caret (offset + 1 when trailing).
CZorTextParagraph* CaretParagraph(CZorTextEditor& editor, int* index = nullptr)
{
    CZorTextObject* text = editor.GetTextObject();
    CZorTextCaret* caret = editor.CaretHolder().get();
    if (!text || !caret) return nullptr;
    // The caret may stand in any body of an outline text, so the document is looked up by the
    // caret's body.
    CZorTextDocument* document = text->GetDocument(caret->position.body);
    int i = 0;
    if (!document || !document->ParagraphOfChar(caret->position.offset + (caret->trailing ? 1 : 0), i))
        return nullptr;
    if (index) *index = i;
    return document->ParagraphAt(i);
}

// Callers must have checked that CaretHolder() is not null, because it is dereferenced here. The
// trailing flag is folded into the offset and returned as 0, so that nobody adds it again: offset
// 4 with trailing gives the empty range 5 to 5.
TextRange CaretRange(const CZorTextEditor& editor)
{
    const CZorTextCaret& caret = *const_cast<CZorTextEditor&>(editor).CaretHolder();
    TextPosition at = caret.position;
    if (caret.trailing) at.offset = WORD(at.offset + 1);
    return TextRange{at, at, 0};
}

} // namespace

// Shared operations

int TextHostId(const CZorTextObject& text)
{
    auto* form = dynamic_cast<Qel::Shape::Form*>(text.GetHost());
    return form ? int(form->GetId()) : -1;
}

void MarkParagraphsDirty(CZorTextDocument& document, CZorTextDocumentSite* site, int a, int b)
{
    const int lo = std::min(a, b), hi = std::max(a, b);
    for (int i = 0; i < document.ParagraphCount(); ++i) {
        const CZorTextParagraph& p = *document.ParagraphAt(i);
        const int start = int(p.GetStart());
        // The length leaves out the paragraph mark. A paragraph starting at 10 with length 5
        // covers 10 to 14, and an empty one at 10 covers just 10.
        const int last = p.GetLength() > 0 ? start + int(p.GetLength()) - 1 : start;
        if (last < lo || start > hi) continue;
        if (site) site->MarkParagraphSiteDirty(i);
    }
}

void RelayoutWholeText(CZorTextObject& text, bool full)
{
    // Dropping the paragraph sites is what makes the following layout build every paragraph anew.
    if (full) text.ClearParagraphSites();
    text.LayoutWithScreenPainter(1, 1, 0, 0);
}

// An empty paragraph has no characters to hold a format, so its mark carries it. Does nothing when
// the caret's paragraph holds text or when neither a font nor a brush is given.
void SetEmptyParagraphMarkFormat(CZorTextEditor& editor, const CZorTextFont* font, const CZorTextBrush* brush)
{
    if (!font && !brush) return;
    int index = 0;
    CZorTextParagraph* paragraph = CaretParagraph(editor, &index);
    CZorTextObject* text = editor.GetTextObject();
    if (!paragraph || paragraph->GetLength() != 0 || !text) return;
    const WORD body = editor.CaretHolder()->position.body;
    CZorTextDocumentSite* site = text->GetDocumentSite(body);
    CZorTextString* string = text->GetString(body);
    if (!site || !site->ParagraphSiteAt(index) || !string) return;
    // The mark is read at the paragraph's start, so that offset must lie inside the string.
    if (int(paragraph->GetStart()) >= string->Length()) return;
    CZorTextChar& mark = string->At(int(paragraph->GetStart()));
    // The old format supplies whichever half was not passed in: with only a brush given, the mark
    // keeps its font.
    const CZorTextFormatRef old = mark.GetRunFormat();
    mark.SetRunFormatRef(CZorTextFormats::Instance()->FindOrAdd(font ? *font : old.GetFont(),
                                                                brush ? *brush : old.GetBrush()));
    site->MarkParagraphSiteDirty(index);
}

// Base

int CZorTextChanger::ApplyAtOffset(CZorTextObject* text, int offset)
{
    // Positions are stored as WORD, so offsets outside 0 to 65535 are refused and the computed
    // ends are held at 65535. Offset 5 gives the range 5 to 6, or 5 to 7 for a deletion.
    if (offset < 0 || offset > 0xFFFF) return 0;
    TextRange range{TextPosition(0, WORD(offset)), TextPosition(0, WORD(std::min(offset + 1, 0xFFFF))), 0};
    if (GetKind() == ZorChangerKind::Delete) {
        range.end.offset = WORD(std::min(offset + 2, 0xFFFF));
        // This goes straight to EditRange, so the format rescue that ApplyToRange does after a
        // deletion does not happen here.
        return EditRange(text, range, nullptr) ? 1 : 0;
    }
    return ApplyToRange(text, range, nullptr);
}

int CZorTextChanger::ApplyToAll(CZorTextObject* text)
{
    if (!text || text->IsOutlineText() || !text->GetString(0)) return 0;
    // The end is the full string length, so the final paragraph mark is formatted too.
    const TextRange range{TextPosition(0, 0), TextPosition(0, WORD(text->GetString(0)->Length())), 0};
    if (!ApplyToRange(text, range, nullptr)) return 0;
    // Font and size changes rebuild all paragraph sites; other kinds keep them and just run the
    // layout.
    if (!relayoutSuppressed)
        RelayoutWholeText(*text,
                          GetKind() == ZorChangerKind::FontIncrease || GetKind() == ZorChangerKind::Font);
    return 1;
}

int CZorTextChanger::ApplyToRange(CZorTextObject* text, const TextRange& range,
                                  IZorTextChangeListener* listener)
{
    if (!text) return 0;
    if (GetKind() == ZorChangerKind::Delete) {
        CZorTextString* string = text->GetString(range.start.body);
        CZorTextFormatRef first;
        const bool hadFirst = string && range.start.offset < string->Length();
        // The format has to be read before EditRange, because afterwards another character stands
        // at this offset.
        if (hadFirst) first = string->At(range.start.offset).GetRunFormat();
        const bool result = EditRange(text, range, listener);
        // An emptied paragraph keeps the format of the first deleted character.
        CZorTextDocument* document = text->GetDocument(range.start.body);
        int index = 0;
        // The string may have become shorter, so the offset is tested again before it is used.
        if (hadFirst && document && range.start.offset < string->Length() &&
            document->ParagraphOfChar(range.start.offset, index)) {
            CZorTextChar& ch = string->At(range.start.offset);
            // The second test also covers a deletion that reaches the end of a paragraph without
            // emptying it. Deleting 1 to 3 from "abc" leaves the mark at offset 1, and it takes
            // the format of "b".
            if (document->ParagraphAt(index)->GetLength() == 0 || ch.GetCode() == ZorParagraphMark)
                ch.SetRunFormatRef(first);
        }
        return result ? 1 : 0;
    }
    if (text->IsOutlineText()) return ApplyToOutlineBodies(*text, range, listener);
    CZorTextString* string = text->GetString(range.start.body);
    CZorTextDocument* document = text->GetDocument(range.start.body);
    CZorTextDocumentSite* site = text->GetDocumentSite(range.start.body);
    if (!string || !document || !site) return 0;
    TextRange r = range;
    // A trailing start means the far side of its character, so text goes in one further on: start
    // 3 becomes 4. At the last character of the string the start stays put, as the next offset
    // would lie outside.
    if (GetKind() == ZorChangerKind::Insert && r.trailing && r.start.offset + 1 < string->Length())
        r.start.offset = WORD(r.start.offset + 1);
    // The result of EditBody is not passed on: 1 means that the body, its document and its site
    // were found.
    EditBody(string, document, site, text, r, TextHostId(*text), listener);
    return 1;
}

int CZorTextChanger::ApplyToOutlineBodies(CZorTextObject& text, const TextRange& range,
                                          IZorTextChangeListener* listener)
{
    for (int i = range.start.body; i <= range.end.body; ++i) {
        CZorTextString* string = text.GetString(i);
        CZorTextDocument* document = text.GetDocument(i);
        CZorTextDocumentSite* site = text.GetDocumentSite(i);
        if (!string || !document || !site) continue;
        IZorOutlineEntry* entry = text.GetOutlineEntry(i);
        if (!entry) return 0;
        const int n = string->Length();
        // For a range from body 1, offset 4, to body 3, offset 2, the parts are 4 to n - 1 in body
        // 1, 0 to n - 1 in body 2 and 0 to 2 in body 3, n being each body's own length. The
        // trailing flag is kept only when a single body is involved.
        const bool first = i == range.start.body, last = i == range.end.body;
        // A part that runs to the end of its body stops before its last mark.
        TextRange part{TextPosition(WORD(i), first ? range.start.offset : WORD(0)),
                       TextPosition(WORD(i), last ? range.end.offset : WORD(std::max(0, n - 1))),
                       first && last ? range.trailing : 0};
        EditBody(string, document, site, &text, part, entry->GetEntryId(), listener);
        // Set only for a size change whose part runs from offset 0 to the final mark, so the
        // listener can tell a whole entry from a piece of one.
        const int wholeBody = GetKind() == ZorChangerKind::FontIncrease &&
                                      (!first || range.start.offset == 0) &&
                                      (!last || int(part.end.offset) == n - 1)
                                  ? 1
                                  : 0;
        NotifyOutlineEditor(entry, document->IsStale(), wholeBody);
    }
    return 1;
}

void CZorTextChanger::NotifyOutlineEditor(IZorOutlineEntry* entry, int stale, int wholeBody)
{
    // Outside ApplyToSelection the link is null, so direct calls to ApplyToRange on outline text
    // notify no outline editor.
    if (!m_linkedOutline || !entry) return;
    // The body's text no longer matches its slide's: the slide text takes
    // the change as well.
    if (stale) ApplyToHolderText(entry->GetHolderContents());
    // The listener is called last, so it finds the slide text already changed.
    if (IZorOutlineEditorListener* listener = m_linkedOutline->GetOutlineListener())
        listener->EntryChanged(entry, wholeBody);
}

int CZorTextChanger::ApplyAtCaret(CZorTextEditor& editor, IZorTextChangeListener* listener)
{
    CZorTextObject* text = editor.GetTextObject();
    if (!text || !editor.CaretHolder()) return 0;
    const TextRange range = CaretRange(editor);
    // Both old areas and the line ranges must be taken before the edit, since the relayout
    // replaces the geometry they describe.
    const RECT oldArea = editor.IsOutline() ? editor.TextExtent(true) : editor.ClientRect();
    const RECT oldExtent = editor.TextExtent(false);
    TextLineRanges lines;
    const bool collected = CollectLineRanges(*text, range.start, lines);
    if (!ApplyToRange(text, range, listener)) return 0;
    // The new layout has to exist before InvalidateEdit compares it with the old areas. If the old
    // lines could not be collected, it gets null instead of them.
    editor.Relayout(0, 1, 0, 1);
    editor.InvalidateEdit(range, oldArea, oldExtent, collected ? &lines : nullptr);
    return 1;
}

// Reached for the Delete kind alone, from ApplyAtOffset and ApplyToRange. The base edits nothing
// and reports success.
bool CZorTextChanger::EditRange(CZorTextObject*, const TextRange&, IZorTextChangeListener*)
{
    return true;
}

// The hook for the kinds other than Delete. The base changes nothing and returns false.
bool CZorTextChanger::EditBody(CZorTextString*, CZorTextDocument*, CZorTextDocumentSite*, CZorTextObject*,
                               const TextRange&, int, IZorTextChangeListener*)
{
    return false;
}

int CZorTextChanger::ApplyToSelection(CZorTextEditor& editor, IZorTextChangeListener* listener)
{
    CZorTextObject* text = editor.GetTextObject();
    // The link lasts for this one call. The cast gives null when the editor is not an outline
    // editor, and then no entry is reported.
    m_linkedOutline = text && text->IsOutlineText() ? dynamic_cast<CZorTextOutlineEditor*>(&editor) : nullptr;
    const int result = ApplyToSelectionLinked(editor, listener);
    m_linkedOutline = nullptr;
    return result;
}

int CZorTextChanger::ApplyToSelectionLinked(CZorTextEditor& editor, IZorTextChangeListener* listener)
{
    CZorTextObject* text = editor.GetTextObject();
    if (!text || !editor.CaretHolder()) return 0;
    TextRange range;
    const bool hasSelection = editor.Selection().Get(ZorSelectionKind::Text, range) != 0;
    if (!hasSelection) range = CaretRange(editor);
    // Decides the path below: true sends the range through ApplyToRange, false leaves the work to
    // ApplyAtCaret.
    bool asRange = hasSelection;
    const int kind = GetKind();
    CZorTextDocument* document = text->GetDocument(0);
    if (kind == ZorChangerKind::Font && !text->IsOutlineText() && document &&
        document->GetWholeParagraphFormat()) {
        // Character formatting goes to the whole paragraphs of the range (or
        // of the caret).
        int first = 0, last = 0;
        if (document->ParagraphOfChar(range.start.offset, first) &&
            document->ParagraphOfChar(range.end.offset, last)) {
            const CZorTextParagraph& a = *document->ParagraphAt(first);
            const CZorTextParagraph& b = *document->ParagraphAt(last);
            // With paragraphs at 0 (length 5) and 6 (length 4), a selection from 3 to 8 becomes 0
            // to 10. The mark of the last paragraph stays outside.
            range = TextRange{TextPosition(0, WORD(a.GetStart())),
                              TextPosition(0, WORD(b.GetStart() + b.GetLength())), 0};
            asRange = true;
        }
    } else if (kind == ZorChangerKind::FontIncrease && !hasSelection) {
        if (CZorTextParagraph* p = CaretParagraph(editor)) {
            const WORD body = editor.CaretHolder()->position.body;
            // An empty paragraph counts as one character so that its mark is resized: start 12
            // with length 0 gives 12 to 13.
            const DWORD length = p->GetLength() == 0 ? 1 : p->GetLength();
            range = TextRange{TextPosition(body, WORD(p->GetStart())),
                              TextPosition(body, WORD(p->GetStart() + length)), 0};
            asRange = true;
        }
    } else if (kind == ZorChangerKind::Paragraph && text->GetParagraphRangeFlag() && !m_linkedOutline &&
               document && WidenParagraphRange(*document, range, hasSelection)) {
        asRange = true;
    } else if (kind == ZorChangerKind::Document) {
        // Body settings belong to the whole body, so a bare caret is enough to apply them as a
        // range.
        asRange = true;
    }

    if (!asRange) {
        const int result = ApplyAtCaret(editor, listener);
        // For a font change this second layout and repaint of the client area runs before the
        // result is tested, so it also happens when ApplyAtCaret returns 0.
        if (kind == ZorChangerKind::Font) {
            editor.Relayout(0, 1, 0, 1);
            editor.InvalidateEdit(CaretRange(editor), editor.ClientRect(), RECT{}, nullptr);
        }
        if (!result) return 0;
        if (m_linkedOutline) {
            const WORD body = editor.CaretHolder()->position.body;
            const CZorTextDocument* caretDocument = text->GetDocument(body);
            NotifyOutlineEditor(text->GetOutlineEntry(body), caretDocument ? caretDocument->IsStale() : 0, 0);
        } else {
            editor.NotifySelectionChange();
        }
        return result;
    }

    // Measured before the edit, so that the repaint can also cover where the text used to be.
    const RECT client = editor.ClientRect();
    const RECT oldExtent = editor.TextExtent(false);
    if (range.trailing) range.end.offset = WORD(range.end.offset + 1);
    const int result = ApplyToRange(text, range, listener);
    editor.CaretHolder()->UpdateTypingFormat();
    const CZorTextString* string = text->GetString(0);
    // True when a font or size change covers all of body 0 up to its final mark, such as 0 to 10
    // in a string of length 11. All paragraph sites are then dropped and rebuilt.
    const bool full = !text->IsOutlineText() &&
                      (kind == ZorChangerKind::FontIncrease || kind == ZorChangerKind::Font) &&
                      range.start.offset == 0 && string && range.end.offset == string->Length() - 1;
    if (full) text->ClearParagraphSites();
    editor.Relayout(0, 1, full ? 1 : 0, 1);
    // Body settings such as anchor or insets can move all the text, so the whole editor is
    // repainted instead of the edited area.
    if (kind != ZorChangerKind::Document) {
        editor.InvalidateEdit(range, client, oldExtent, nullptr);
    } else {
        editor.InvalidateAll();
        editor.Redraw(1);
    }
    editor.NotifySelectionChange();
    return result;
}

// Returning false leaves the caller's choice between range and caret as it was.
bool CZorTextChanger::WidenParagraphRange(CZorTextDocument&, TextRange&, bool)
{
    return false;
}

bool CZorTextChanger::ApplyToHolderText(Qel::Shape::Contents* contents)
{
    // Null contents and contents that are not a text both give null here and end in false.
    auto* text = dynamic_cast<CZorTextObject*>(contents);
    if (!text) return false;
    switch (GetKind()) {
    case ZorChangerKind::Font:
    case ZorChangerKind::Paragraph:
    case ZorChangerKind::Document:
    case ZorChangerKind::FontIncrease:
    case ZorChangerKind::Brush:
    case ZorChangerKind::FontBrush:
        // ApplyToAll turns outline text away, so a change passed on from an outline entry does not
        // loop back into the outline. Its result is ignored: true means the kind was accepted.
        ApplyToAll(text);
        return true;
    default:
        return false;
    }
}

// Insert

CZorTextInsertChanger::CZorTextInsertChanger() = default;

// The default mask, the range data setting and the last end offset survive a reset. The stored
// font and brush also keep their values, but are ignored while their flags are 0.
void CZorTextInsertChanger::ClearParameters()
{
    m_fontGiven = 0;
    m_brushGiven = 0;
    m_text = CQelStringW();
    m_noNotification = false;
}

void CZorTextInsertChanger::SetFont(const CZorTextFont* font)
{
    // Null leaves an earlier font in force; only ClearParameters withdraws it. SetBrush works the
    // same way.
    if (!font) return;
    m_font = *font;
    m_fontGiven = 1;
}

void CZorTextInsertChanger::SetBrush(const CZorTextBrush* brush)
{
    if (!brush) return;
    m_brush = *brush;
    m_brushGiven = 1;
}

int SplitLines(std::vector<CQelStringW>& lines, const CQelStringW& text)
{
    lines.clear();
    const int length = std::min(text.GetLength(), ZorMaxBodyLength);
    const WCHAR* units = text.GetString();
    int from = 0;
    bool feed = false;
    for (int i = 0; i < length; ++i) {
        if (units[i] != u'\n') continue;
        lines.emplace_back(units + from, i - from);
        from = i + 1;
        feed = true;
    }
    // The feed flag adds the empty last line: "a\n" gives "a" and "", while an empty text gives no
    // line at all.
    if (from < length || feed) lines.emplace_back(units + from, length - from);
    return int(lines.size());
}

int ReplaceAll(CQelStringW& string, const CQelStringW& needle, const CQelStringW& replacement)
{
    // An empty needle could match without moving the scan forward, and the loop would not end.
    if (needle.IsEmpty()) return 0;
    int count = 0;
    CQelStringW out;
    int from = 0;
    for (;;) {
        const int at = string.Mid(from).Find(needle.GetString());
        if (at < 0) break;
        out += string.Mid(from, at);
        out += replacement;
        // The scan resumes behind the match in the source, so replacements are not searched again.
        // Replacing "a" by "aa" in "aaa" gives six letters and a count of 3.
        from += at + needle.GetLength();
        ++count;
    }
    if (count) string = out + string.Mid(from);
    return count;
}

bool CZorTextInsertChanger::EditBody(CZorTextString* string, CZorTextDocument* document,
                                     CZorTextDocumentSite* site, CZorTextObject* text, const TextRange& range,
                                     int hostId, IZorTextChangeListener* listener)
{
    if (!string || !document || m_text.IsEmpty()) return false;
    // Text typed or pasted into a prompt replaces the prompt: it goes in at
    // the start of the emptied body.
    TextRange at = range;
    // This must come before the insertion offset is read, since offsets into the prompt mean
    // nothing once it is gone.
    if (text && document->GetPlaceholderTextFlag() != 0 && DropPromptText(*text, range.start.body))
        at.start.offset = at.end.offset = 0;
    std::vector<CQelStringW> lines;
    SplitLines(lines, m_text);
    // Counts one paragraph mark between each two lines, then the characters left once carriage
    // returns are gone. "a\r\nb" comes to 1 + 1 + 1 = 3.
    int total = int(lines.size()) - 1;
    for (CQelStringW& line : lines) {
        line.Replace(u"\r", u"");
        line.Replace(u"\n", u"");
        total += line.GetLength();
    }
    int p = at.start.offset;
    // Positions are 16-bit and a body holds at most ZorMaxBodyLength
    // characters: an insertion that would pass either is refused whole.
    if (p >= string->Length() || string->Length() + total > ZorMaxBodyLength) return false;
    const bool notify = listener && !m_noNotification;

    int first = 0;
    if (!document->ParagraphOfChar(p, first)) return false;
    // Kept as an offset because the splits below add paragraphs and change the indexes.
    const int dirtyFrom = int(document->ParagraphAt(first)->GetStart());
    int dirtyTo = p;
    for (size_t i = 0; i < lines.size(); ++i) {
        const CQelStringW& line = lines[i];
        int index = 0;
        if (!document->ParagraphOfChar(p, index)) return i != 0;
        if (i > 0) {
            // The split puts a paragraph mark at p, so the next line belongs to the following
            // paragraph and starts one character later.
            document->SplitParagraph(index, p, site, false);
            if (notify) listener->ParagraphChanged(hostId, 0);
            ++index;
            ++p;
        }
        const int n = line.GetLength();
        // An empty line needs no more than the split that made its paragraph.
        if (n == 0) continue;
        CZorTextParagraph* paragraph = document->ParagraphAt(index);
        const bool wasEmpty = paragraph->GetLength() == 0;
        // The new characters' format and attribute mask.
        const CZorTextChar& at = string->At(p);
        CZorTextChar prototype;
        // With both font and brush given, the mask comes from the character at p, or is the
        // default if that one is 0. With only a brush, the font comes from the character before p
        // (at offset 0, the one at p) and the mask is the default. Otherwise whatever was not
        // given is taken from the character at p, mask included.
        if (m_fontGiven && m_brushGiven) {
            prototype.SetRunFormat(m_font, m_brush);
            prototype.SetMask(at.GetMask() ? at.GetMask() : m_defaultMask);
        } else if (m_brushGiven) {
            const CZorTextChar& before = string->At(p > 0 ? p - 1 : p);
            prototype.SetRunFormat(before.GetRunFormat().GetFont(), m_brush);
            prototype.SetMask(m_defaultMask);
        } else {
            prototype.SetRunFormat(m_fontGiven ? m_font : at.GetRunFormat().GetFont(),
                                   at.GetRunFormat().GetBrush());
            prototype.SetMask(at.GetMask());
        }
        prototype.SetFontValid(false);
        prototype.SetBrushValid(false);
        CZorTextString::Chars chars(size_t(n), prototype);
        for (int k = 0; k < n; ++k)
            chars[size_t(k)].SetCode(line[k]);
        string->InsertRange(p, chars.begin(), chars.end());

        // Range data and the paragraph length must follow the string by the same n before p moves
        // on, because the next pass looks up its paragraph by offset.
        document->RangeDatas().ShiftAll(p, n, nullptr, !m_shiftRangeData);
        document->AdjustLength(index, n);
        if (site) site->MarkParagraphSiteDirty(index);
        paragraph->ResetResolved();
        p += n;
        dirtyTo = std::max(dirtyTo, p);
        // The flag is 0 when an empty paragraph received its first single character, and 1 for
        // other insertions. Splits above report 0.
        if (notify) listener->ParagraphChanged(hostId, wasEmpty && paragraph->GetLength() == 1 ? 0 : 1);
    }
    // Inserting "ab\nc" at 3 moves p to 5, past the new mark to 6, and then to 7, which is stored
    // here.
    m_endOffset = p;
    MarkParagraphsDirty(*document, site, dirtyFrom, dirtyTo);
    return true;
}
