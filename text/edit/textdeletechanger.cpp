// Deleting characters, joining paragraphs where their marks go, and the
// body-level changer with the copies of body settings and text ranges.
#include "text/edit/textchanger.h"
#include "text/edit/textprompt.h"
#include "text/model/textobject.h"
#include "text/model/textparatransfer.h"
#include "text/paint/textpainter.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

void Tell(IZorTextChangeListener* listener, int hostId, int flag)
{
    if (listener) listener->ParagraphChanged(hostId, flag);
}

// Removes the paragraphs (first, last] of the document with their layout
// records; the characters stay.
void DropParagraphs(CZorTextDocument& document, CZorTextDocumentSite* site, int first, int last)
{
    for (int i = last; i > first; --i) {
        document.RemoveParagraph(i);
        if (site && i < site->ParagraphSiteCount()) site->EraseParagraphSite(i);
    }
}

} // namespace

bool DeleteInBody(CZorTextObject& text, int body, int start, int end, bool removeCovered,
                  IZorTextChangeListener* listener)
{
    if (end < start || start < 0) return false;
    CZorTextString* string = text.GetString(body);
    CZorTextDocument* document = text.GetDocument(body);
    CZorTextDocumentSite* site = text.GetDocumentSite(body);
    if (!string || !document) return false;
    const IZorOutlineEntry* entry = text.GetOutlineEntry(body);
    const int hostId = entry ? entry->GetEntryId() : TextHostId(text);
    const int last = string->Length() - 1; // the final paragraph mark stays
    if (start >= last) return true;
    end = std::min(std::max(end, start + 1), last);
    int pIndex = 0, qIndex = 0;
    if (!document->ParagraphOfChar(start, pIndex) || !document->ParagraphOfChar(end, qIndex)) return false;
    CZorTextParagraph* p = document->ParagraphAt(pIndex);
    const int count = end - start;
    CZorTextRangeDatas& datas = document->RangeDatas();

    if (pIndex == qIndex) {
        // Inside one paragraph's text.
        string->Erase(start, count);
        if (removeCovered) datas.RemoveCovered(start, count);
        datas.ShiftRanges(start, -count, false);
        document->AdjustLength(pIndex, -count);
        if (site) site->MarkParagraphSiteDirty(pIndex);
        p->ResetResolved();
        if (p->GetLength() == 0) Tell(listener, hostId, 0);
        Tell(listener, hostId, 1);
        return true;
    }

    if (count == 1 && p->GetLength() == 0) {
        // The mark of an empty paragraph: the paragraph goes, the next one
        // moves up with its own properties.
        string->Erase(start, 1);
        datas.ShiftRanges(start, -1, false);
        document->RemoveParagraph(pIndex);
        if (site && pIndex < site->ParagraphSiteCount()) site->EraseParagraphSite(pIndex);
        document->ShiftStarts(pIndex, -1);
        if (site) site->MarkParagraphSiteDirty(pIndex);
        Tell(listener, hostId, 0);
        return true;
    }

    // Across paragraph marks: P keeps its properties and its text before the
    // start, and takes the text of Q from the end on.
    const CZorTextParagraph* q = document->ParagraphAt(qIndex);
    const bool nextWasEmpty = qIndex == pIndex + 1 && q->GetLength() == 0;
    const DWORD keep = DWORD(start) - p->GetStart();
    const DWORD tail = q->GetStart() + q->GetLength() - DWORD(end);
    string->Erase(start, count);
    if (removeCovered && count > 1) datas.RemoveCovered(start, count);
    datas.ShiftRanges(start, -count, false);
    DropParagraphs(*document, site, pIndex, qIndex);
    p = document->ParagraphAt(pIndex);
    p->SetLength(keep + tail);
    document->ShiftStarts(pIndex + 1, -count);
    p->ResetResolved();
    if (site) {
        for (int i = pIndex; i < site->ParagraphSiteCount(); ++i)
            site->MarkParagraphSiteDirty(i);
    }
    for (int i = pIndex; i < qIndex; ++i)
        Tell(listener, hostId, 0);
    Tell(listener, hostId, count == 1 ? (nextWasEmpty ? 1 : 0) : (keep == 0 ? 1 : 0));
    return true;
}

namespace {

// The slide of a body of outline text (-1 for ordinary text or no body).
int OutlineGroupOf(const CZorTextObject& text, int body)
{
    const IZorOutlineEntry* entry = text.GetOutlineEntry(body);
    return entry ? entry->GetEntryGroup() : -1;
}

// The bodies of the slide of the given body, in order.
std::vector<int> OutlineBodiesOf(const CZorTextObject& text, int body)
{
    std::vector<int> bodies;
    const int group = OutlineGroupOf(text, body);
    for (int i = 0; i < text.GetDocumentCount(); ++i)
        if (OutlineGroupOf(text, i) == group) bodies.push_back(i);
    return bodies;
}

int OutlineLastIndexOf(const CZorTextObject& text, int body)
{
    const CZorTextString* string = text.GetString(body);
    return string ? string->Length() - 1 : -1;
}

// A deletion that runs from one slide's entry into another's: the text
// behind the deletion's end in the end slide's bodies joins the start body,
// the start slide's bodies lose everything from the start on. The bodies of
// the slides after the start slide are left to the caller.
bool DeleteAcrossOutlineEntries(CZorTextObject& text, const TextRange& range, bool removeCovered)
{
    const std::vector<int> endBodies = OutlineBodiesOf(text, range.end.body);
    if (endBodies.empty()) return false;
    std::vector<std::unique_ptr<CZorTextObject>> kept;
    bool endBodyGave = false;
    const auto keep = [&](int body, int from, int to) {
        if (to <= from) return false;
        const std::unique_ptr<CZorTextObject> whole = text.CloneBody(body);
        std::unique_ptr<CZorTextObject> copy =
            whole
                ? CopyTextRange(*whole, TextRange{TextPosition(0, WORD(from)), TextPosition(0, WORD(to)), 0})
                : nullptr;
        if (!copy) return false;
        kept.push_back(std::move(copy));
        return true;
    };
    for (const int body : endBodies) {
        if (body < range.end.body) continue;
        const int last = OutlineLastIndexOf(text, body);
        if (body != range.end.body) {
            keep(body, 0, last);
            continue;
        }
        const CZorTextDocument* document = text.GetDocument(body);
        int index = 0;
        if (!document || !document->ParagraphOfChar(range.end.offset, index)) continue;
        const CZorTextParagraph& e = *document->ParagraphAt(index);
        const int markAt = int(e.GetStart() + e.GetLength());
        // The rest of the end paragraph joins the start; the paragraphs
        // after it come back as paragraphs of their own.
        endBodyGave = keep(body, range.end.offset, markAt);
        if (index + 1 < document->ParagraphCount()) keep(body, markAt + 1, last);
    }
    // The start slide's bodies lose everything from the start on.
    const std::vector<int> startBodies = OutlineBodiesOf(text, range.start.body);
    for (const int body : startBodies)
        if (body >= range.start.body)
            DeleteInBody(text, body, body == range.start.body ? range.start.offset : 0,
                         OutlineLastIndexOf(text, body), removeCovered, nullptr);
    // The kept text goes back: the end body's first piece to the deletion
    // point, the rest into the start slide's last body behind the start body
    // (else the start body), each in a paragraph of its own.
    size_t next = 0;
    if (endBodyGave && !kept.empty()) {
        MoveTextIntoBody(*kept[0], text, range.start.body, OutlineLastIndexOf(text, range.start.body), false);
        next = 1;
    }
    const int target = !startBodies.empty() && startBodies.back() > range.start.body ? startBodies.back()
                                                                                     : int(range.start.body);
    for (; next < kept.size(); ++next) {
        if (OutlineLastIndexOf(text, target) + 1 > 1) {
            CZorTextInsertChanger breaker{CQelStringW(u"\n")};
            breaker.SetDefaultMask(0xFFFF);
            const WORD at = WORD(OutlineLastIndexOf(text, target));
            CZorTextString* string = text.GetString(target);
            CZorTextDocument* document = text.GetDocument(target);
            breaker.EditBody(string, document, text.GetDocumentSite(target), &text,
                             TextRange{TextPosition(WORD(target), at), TextPosition(WORD(target), at), 0}, -1,
                             nullptr);
        }
        MoveTextIntoBody(*kept[next], text, target, OutlineLastIndexOf(text, target));
    }
    return true;
}

} // namespace

bool CZorTextDeleteChanger::EditRange(CZorTextObject* text, const TextRange& range,
                                      IZorTextChangeListener* listener)
{
    if (!text) return false;
    const bool removeCovered = m_removeCovered != 0;
    if (text->IsOutlineText() &&
        OutlineGroupOf(*text, range.start.body) != OutlineGroupOf(*text, range.end.body))
        return DeleteAcrossOutlineEntries(*text, range, removeCovered);
    if (range.start.body != range.end.body) {
        for (int body = range.start.body; body <= range.end.body; ++body) {
            const int last = OutlineLastIndexOf(*text, body);
            if (last < 0) continue;
            int end = body == range.end.body ? range.end.offset + (range.trailing ? 1 : 0) : last;
            DeleteInBody(*text, body, body == range.start.body ? range.start.offset : 0, std::min(end, last),
                         removeCovered, nullptr);
        }
        return true;
    }
    const CZorTextString* string = text->GetString(range.start.body);
    if (!string) return false;
    int end = range.end.offset;
    if (range.trailing && end < string->Length() - 1) ++end;
    return DeleteInBody(*text, range.start.body, range.start.offset, end, removeCovered, listener);
}

int AppendTextAsParagraphs(const CZorTextObject& source, CZorTextObject& target)
{
    const CZorTextString* string = target.GetString(0);
    if (!string || !target.GetDocument(0)) return -1;
    // Paragraphs appended to a prompt take its place.
    DropPromptText(target, 0);
    int position = string->Length() - 1;
    if (!target.IsEmpty()) {
        CZorTextInsertChanger breakLine(CQelStringW(u"\n"));
        breakLine.relayoutSuppressed = 1;
        const TextPosition here(0, WORD(position));
        breakLine.ApplyToRange(&target, TextRange{here, here, 0});
        position = target.GetString(0)->Length() - 1;
    }
    int first = 0;
    target.GetDocument(0)->ParagraphOfChar(position, first);
    return MoveTextIntoBody(source, target, 0, position) ? first : -1;
}

bool MoveTextIntoBody(const CZorTextObject& source, CZorTextObject& target, int body, int position,
                      bool useSourceData)
{
    const CZorTextString* from = source.GetString(0);
    const CZorTextDocument* fromDocument = source.GetDocument(0);
    CZorTextString* string = target.GetString(body);
    CZorTextDocument* document = target.GetDocument(body);
    CZorTextDocumentSite* site = target.GetDocumentSite(body);
    if (!from || !fromDocument || !string || !document || position < 0 || position >= string->Length())
        return false;
    // A prompt is no text to move.
    const int count = HoldsPromptText(source, 0) ? 0 : from->Length() - 1; // not the final mark
    if (count <= 0) return true;
    // Text moved into a prompt takes its place, at the start of the emptied
    // body.
    if (DropPromptText(target, body)) position = 0;
    if (string->Length() + count > ZorMaxBodyLength) return false;
    int index = 0;
    if (!document->ParagraphOfChar(position, index) || !document->ParagraphAt(index)) return false;
    // Range data behind the position move with the text; the moved text's
    // own come along.
    ShiftDocumentRanges(document, count, WORD(position));
    // The characters go in with their marks; the paragraph at the position
    // is split at each of them, its new paragraphs keeping its box.
    ZorParagraphBox box;
    std::copy(std::begin(document->ParagraphAt(index)->values),
              std::end(document->ParagraphAt(index)->values), box.values);
    const int paragraphs = document->ParagraphCount();
    InsertTextCharacters(string, from, WORD(position));
    for (int k = position; k < position + count; ++k) {
        string->At(k).SetFontValid(false);
        string->At(k).SetBrushValid(false);
    }
    InsertTextParagraphs(box, document, fromDocument, string, from, WORD(position), useSourceData);
    // A laid-out body gets a site for each new paragraph (an empty one is
    // laid out whole next time).
    if (site && site->ParagraphSiteCount() > index)
        for (int added = document->ParagraphCount() - paragraphs; added > 0; --added)
            site->InsertParagraphSite(index + 1, CZorTextParagraphSite());
    CopyRangesShifted(fromDocument, document, position);
    MarkParagraphsDirty(*document, site, position, position + count);
    target.SetLayoutDirty(1);
    return true;
}

// Document changer

void CZorTextDocumentChanger::SetInset(int side, float value)
{
    if (side < 0 || side > 3) return;
    LONG bits = 0;
    static_assert(sizeof(bits) == sizeof(value));
    std::memcpy(&bits, &value, sizeof(bits));
    m_edits.push_back({ZorBodyChange(ZorBodyChangeLeftInset + side), bits});
}

bool CZorTextDocumentChanger::ApplyEdits(CZorTextDocument& document, CZorTextDocumentSite* site)
{
    if (m_edits.empty()) return false;
    CQelParameterSet& set = document.BaseSet();
    for (const Edit& edit : m_edits) {
        float value = 0;
        std::memcpy(&value, &edit.value, sizeof(value));
        switch (edit.type) {
        case ZorBodyChangeVertical:
            ParamSetInt(set, ZorBodyKey::Vertical, edit.value != 0 ? 1 : 0, PARAM_LONG);
            break;
        case ZorBodyChangeAnchor:
            if (document.IsAnchorCentred()) document.SetAnchorCentred(false);
            ParamSetInt(set, ZorBodyKey::Anchor, edit.value, PARAM_LONG);
            break;
        case ZorBodyChangeWordWrap:
            ParamSetInt(set, ZorBodyKey::WordWrap, edit.value, PARAM_LONG);
            break;
        case ZorBodyChangeLeftInset:
            document.SetLeftInset(value);
            break;
        case ZorBodyChangeTopInset:
            document.SetTopInset(value);
            break;
        case ZorBodyChangeRightInset:
            document.SetRightInset(value);
            break;
        case ZorBodyChangeBottomInset:
            document.SetBottomInset(value);
            break;
        case ZorBodyChangeAutofitKind:
            ParamSetInt(set, ZorBodyKey::AutofitKind, edit.value, PARAM_LONG);
            break;
        default:
            break;
        }
    }
    document.SetOverrideValid(false);
    if (site) {
        for (int i = 0; i < site->ParagraphSiteCount(); ++i)
            site->MarkParagraphSiteDirty(i);
    }
    return true;
}

bool CZorTextDocumentChanger::EditBody(CZorTextString*, CZorTextDocument* document,
                                       CZorTextDocumentSite* site, CZorTextObject*, const TextRange&, int,
                                       IZorTextChangeListener*)
{
    if (!document || !ApplyEdits(*document, site)) return false;
    if (m_text && m_text->GetHost()) {
        m_text->ClearCaches(1);
        m_text->Relayout(0);
    }
    return true;
}

int CZorTextDocumentChanger::ApplyAtCaret(CZorTextEditor& editor, IZorTextChangeListener*)
{
    CZorTextObject* text = editor.GetTextObject();
    if (!text || !editor.CaretHolder()) return 0;
    const WORD body = editor.CaretHolder()->position.body;
    CZorTextDocument* document = text->GetDocument(body);
    return document && ApplyEdits(*document, text->GetDocumentSite(body)) ? 1 : 0;
}

void CopyBodySettings(const CZorTextDocument& source, CZorTextDocument& target)
{
    const ZorLevelRange* from = const_cast<CZorTextDocument&>(source).LevelRanges();
    std::copy(from, from + ZorLevelRangeCount, target.LevelRanges());
    CQelParameterSet& set = target.BaseSet();
    const CQelParameterSet& own = source.BaseSet();
    auto has = [&](DWORD key) { return own.Get() && own->HasItem(key); };
    if (has(ZorBodyKey::Rotation)) ParamSetInt(set, ZorBodyKey::Rotation, source.GetRotation(), PARAM_INT16);
    if (has(ZorBodyKey::Anchor)) ParamSetInt(set, ZorBodyKey::Anchor, source.GetAnchor(), PARAM_LONG);
    if (has(ZorBodyKey::Vertical)) ParamSetInt(set, ZorBodyKey::Vertical, source.GetVertical(), PARAM_LONG);
    if (has(ZorBodyKey::TurnedLeft))
        ParamSetInt(set, ZorBodyKey::TurnedLeft, ParamGetInt(own, ZorBodyKey::TurnedLeft), PARAM_LONG);
    if (has(ZorBodyKey::WordWrap)) ParamSetInt(set, ZorBodyKey::WordWrap, source.GetWordWrap(), PARAM_LONG);
    if (has(ZorBodyKey::AutofitKind))
        ParamSetInt(set, ZorBodyKey::AutofitKind, source.GetAutofitKind(), PARAM_LONG);
    if (has(ZorBodyKey::LeftInset)) target.SetLeftInset(source.GetLeftInset());
    if (has(ZorBodyKey::TopInset)) target.SetTopInset(source.GetTopInset());
    if (has(ZorBodyKey::RightInset)) target.SetRightInset(source.GetRightInset());
    if (has(ZorBodyKey::BottomInset)) target.SetBottomInset(source.GetBottomInset());
    target.SetStale(source.IsStale());
    target.SetOverrideValid(false);
}

std::unique_ptr<CZorTextObject> CopyTextRange(const CZorTextObject& text, const TextRange& range)
{
    if (range.start.body != range.end.body || !(range.start < range.end)) return nullptr;
    const int body = range.start.body;
    const CZorTextString* string = text.GetString(body);
    const CZorTextDocument* document = text.GetDocument(body);
    if (!string || !document) return nullptr;
    // A new text of the same font context on the same host, its style source
    // the source's.
    std::unique_ptr<CZorTextObject> copy =
        CZorTextObject::Create(text.GetFaceNameTable(), text.GetHost(), text.GetOwnerObject(), text.GetKind(),
                               text.GetFontReference());
    if (!copy) return nullptr;
    CZorTextObject::AttachSiteObject(*copy, text.GetSiteObject());
    CZorTextString* to = copy->GetString(0);
    CZorTextDocument* toDocument = copy->GetDocument(0);
    const int last = string->Length() - 1;
    const WORD start = WORD(std::min<int>(range.start.offset, last));
    const WORD end = WORD(std::min<int>(range.end.offset, last));
    // The characters with their formats, the paragraphs they belong to, the
    // range data over them and the body settings.
    CopyStringRange(string, to, start, end);
    RebuildParagraphsFromSource(toDocument, document, to, string, start, end);
    CopyRangesOfRange(toDocument, start, end, document);
    CopyBodySettings(*document, *toDocument);
    // A prompt stays a prompt: it is no text to move.
    toDocument->SetPlaceholderTextFlag(document->GetPlaceholderTextFlag());
    return copy;
}
