// Deleting characters, joining paragraphs where their marks go, and the
// body-level changer with the copies of body settings and text ranges.
#include "text/edit/textchanger.h"
#include "text/model/textobject.h"
#include "text/paint/textpainter.h"

#include <algorithm>
#include <cstring>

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

bool DeleteInBody(CZorTextObject& text, int start, int end, bool removeCovered,
                  IZorTextChangeListener* listener)
{
    if (end < start || start < 0) return false;
    CZorTextString* string = text.GetString(0);
    CZorTextDocument* document = text.GetDocument(0);
    CZorTextDocumentSite* site = text.GetDocumentSite(0);
    if (!string || !document) return false;
    const int hostId = TextHostId(text);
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

bool CZorTextDeleteChanger::EditRange(CZorTextObject* text, const TextRange& range,
                                      IZorTextChangeListener* listener)
{
    if (!text) return false;
    const CZorTextString* string = text->GetString(range.start.body);
    if (!string) return false;
    int end = range.end.offset;
    if (range.trailing && end < string->Length() - 1) ++end;
    return DeleteInBody(*text, range.start.offset, end, m_removeCovered != 0, listener);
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
    if (has(ZorBodyKey::WordWrap)) ParamSetInt(set, ZorBodyKey::WordWrap, source.GetWordWrap(), PARAM_LONG);
    if (has(ZorBodyKey::AutofitKind))
        ParamSetInt(set, ZorBodyKey::AutofitKind, source.GetAutofitKind(), PARAM_LONG);
    if (has(ZorBodyKey::LeftInset)) target.SetLeftInset(source.GetLeftInset());
    if (has(ZorBodyKey::TopInset)) target.SetTopInset(source.GetTopInset());
    if (has(ZorBodyKey::RightInset)) target.SetRightInset(source.GetRightInset());
    if (has(ZorBodyKey::BottomInset)) target.SetBottomInset(source.GetBottomInset());
    target.SetOverrideValid(false);
}

std::unique_ptr<CZorTextObject> CopyTextRange(const CZorTextObject& text, const TextRange& range)
{
    if (range.start.body != range.end.body || !(range.start < range.end)) return nullptr;
    std::unique_ptr<CZorTextObject> copy = text.CloneText();
    const CZorTextString* string = copy ? copy->GetString(0) : nullptr;
    if (!string) return nullptr;
    const int last = string->Length() - 1;
    const int start = std::min<int>(range.start.offset, last), end = std::min<int>(range.end.offset, last);
    // Everything behind the range, then everything before it.
    if (end < last) DeleteInBody(*copy, end, last, true, nullptr);
    if (start > 0) DeleteInBody(*copy, 0, start, true, nullptr);
    copy->ClearParagraphSites();
    return copy;
}
