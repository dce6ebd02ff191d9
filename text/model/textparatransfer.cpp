#include "text/model/textparatransfer.h"

#include "text/model/textdocument.h"
#include "text/model/textparagraph.h"
#include "text/model/textrangedata.h"
#include "text/model/textstring.h"

#include <algorithm>

namespace {

CZorTextParagraph NewParagraph(CZorTextString* string, const ZorParagraphBox& box,
                               const CZorTextParaData& data, int start, int length)
{
    CZorTextParagraph paragraph(string);
    std::copy(std::begin(box.values), std::end(box.values), paragraph.values);
    paragraph.SetParaData(data);
    paragraph.SetResolved(false);
    paragraph.SetStart(DWORD(std::max(0, start)));
    paragraph.SetLength(DWORD(std::max(0, length)));
    return paragraph;
}

} // namespace

int CountParagraphMarks(const CZorTextString* string)
{
    if (!string) return 0;
    int count = 0;
    for (int i = 0; i + 1 < string->Length(); ++i)
        if (string->At(i).GetCode() == ZorParagraphMark) ++count;
    return count;
}

void InsertTextParagraphs(const ZorParagraphBox& box, CZorTextDocument* target,
                          const CZorTextDocument* source, CZorTextString* string, const CZorTextString* text,
                          WORD offset, bool useSource)
{
    if (!target || !source || !string || !text || text->Length() == 0) return;
    int d = 0;
    if (!target->ParagraphOfChar(offset, d) || !target->ParagraphAt(d)) return;
    // The index of the paragraph that held the offset; d leaves it at the
    // text's first inner mark, whichever way that mark splits.
    const int first = d;
    const CZorTextParaData templ = target->ParagraphAt(d)->GetParaData();
    const int inner = CountParagraphMarks(text);

    int sourceIndex = 0;
    const auto dataToGive = [&]() -> CZorTextParaData {
        if (useSource)
            if (const CZorTextParagraph* p = source->ParagraphAt(sourceIndex)) return p->GetParaData();
        return templ;
    };

    int pos = offset;
    int n = 0;
    const int length = text->Length();
    for (int c = 0; c < length; ++c, ++pos) {
        const bool last = c == length - 1;
        if (last) {
            CZorTextParagraph* p = target->ParagraphAt(d);
            if (!p) break;
            std::copy(std::begin(box.values), std::end(box.values), p->values);
            p->SetParaData(dataToGive());
            if (inner != 0) p->SetStart(DWORD(std::max(0, pos - n)));
            p->SetLength(p->GetLength() + DWORD(n));
            break;
        }
        if (text->At(c).GetCode() != ZorParagraphMark) {
            ++n;
            continue;
        }
        const CZorTextParaData give = dataToGive();
        ++sourceIndex;
        CZorTextParagraph* p0 = target->ParagraphAt(first);
        if (d == first && p0 && offset != int(p0->GetStart())) {
            // The offset splits the paragraph: the part after it moves to a
            // new paragraph, the part before it ends with the inserted text.
            const int start = int(p0->GetStart());
            const int rest = start + int(p0->GetLength()) - offset;
            const int kept = offset - start + n;
            const CZorTextParagraph after =
                NewParagraph(string, box, p0->GetParaData(), start + kept + 1, std::max(0, rest));
            p0->SetLength(DWORD(kept));
            std::copy(std::begin(box.values), std::end(box.values), p0->values);
            p0->SetParaData(give);
            target->InsertParagraphAt(d + 1, after);
            ++d;
        } else if (d == first && p0) {
            // At the paragraph's start: the first new paragraph goes before
            // it; the paragraph moves on with d, and the later marks of the
            // text each add a paragraph behind the one before (below).
            target->InsertParagraphAt(d, NewParagraph(string, box, give, offset, n));
            ++d;
        } else {
            target->InsertParagraphAt(d, NewParagraph(string, box, give, pos - n, n));
            ++d;
        }
        n = 0;
    }
    const int moved = text->Length(true);
    for (int i = d + 1; i < target->ParagraphCount(); ++i) {
        CZorTextParagraph* p = target->ParagraphAt(i);
        p->SetStart(p->GetStart() + DWORD(moved));
    }
}

void RebuildParagraphsFromSource(CZorTextDocument* target, const CZorTextDocument* source,
                                 CZorTextString* string, const CZorTextString* sourceString, WORD first,
                                 WORD last)
{
    if (!target || !source || !string || !sourceString || sourceString->Length() == 0 || last < first) return;
    int made = 0;
    int count = 0;
    for (int i = first; i < sourceString->Length(); ++i) {
        const bool atEnd = i == last;
        const bool atMark = !atEnd && sourceString->At(i).GetCode() == ZorParagraphMark;
        if (!atEnd && !atMark) {
            ++count;
            continue;
        }
        const int lookup = atEnd ? i : i - 1;
        const CZorTextParagraph* from = const_cast<CZorTextDocument*>(source)->ParagraphContaining(lookup);
        if (from) {
            CZorTextParagraph* to = target->ParagraphAt(made);
            if (!to) to = target->InsertParagraph(CZorTextParagraph(string), target->ParagraphCount(), 0);
            to->SetString(string);
            to->SetStart(DWORD(std::max(0, i - first - count)));
            to->SetLength(DWORD(count));
            to->SyncMarkFormat();
            to->SetParaData(from->GetParaData());
            ++made;
            count = 0;
        }
        if (atEnd) break;
    }
}

void InsertTextCharacters(CZorTextString* string, const CZorTextString* text, WORD position)
{
    if (!string || !text || text->Length() < 2) return;
    string->InsertRange(position, text->Begin(), text->End() - 1);
}

void CopyStringRange(const CZorTextString* source, CZorTextString* target, WORD first, WORD last)
{
    if (!source || !target) return;
    if (first >= source->Length() || last >= source->Length() || last < first) return;
    target->InsertRange(0, source->Begin() + first, source->Begin() + last);
}

void AppendDocumentParagraphs(CZorTextDocument* target, const CZorTextDocument* source,
                              CZorTextString* string, int offset)
{
    if (!target || !source) return;
    for (int i = 0; i < source->ParagraphCount(); ++i) {
        // The whole paragraph comes along, its mark record (the default run
        // properties it was read with) among it; its resolved data are
        // made anew in the target.
        CZorTextParagraph copy(*source->ParagraphAt(i));
        copy.SetString(string);
        copy.SetResolved(false);
        copy.SetStart(DWORD(std::max(0, offset + int(copy.GetStart()))));
        target->InsertParagraph(copy, target->ParagraphCount(), 0);
    }
}

void ShiftDocumentRanges(CZorTextDocument* document, int delta, WORD position)
{
    if (!document || document->RangeDatas().GetCount() == 0) return;
    document->RangeDatas().ShiftAll(position, delta);
}

void CopyRangesShifted(const CZorTextDocument* source, CZorTextDocument* target, int delta)
{
    if (!source || !target) return;
    const CZorTextRangeDatas& ranges = source->RangeDatas();
    for (int i = 0; i < ranges.GetCount(); ++i) {
        const IZorTextRangeData* datum = ranges.GetAt(i);
        if (!datum) continue;
        std::unique_ptr<IZorTextRangeData> clone = datum->Clone();
        if (!clone) continue;
        clone->SetStart(WORD(datum->GetStart() + delta));
        clone->SetEnd(WORD(datum->GetEnd() + delta));
        target->RangeDatas().Add(std::move(clone));
    }
}

void CopyRangesOfRange(CZorTextDocument* target, WORD first, WORD last, const CZorTextDocument* source)
{
    if (!target || !source) return;
    // Every datum over [first, last) comes along, cut to the range and
    // placed relative to first: data of different kinds that overlap each
    // keep their own (a walk over positions would take only the first one
    // it finds at each); an empty field inside the range stays an empty
    // field, a datum that only touches the range is not copied.
    const CZorTextRangeDatas& ranges = source->RangeDatas();
    for (int i = 0; i < ranges.GetCount(); ++i) {
        const IZorTextRangeData* datum = ranges.GetAt(i);
        if (!datum) continue;
        const int a = std::min<int>(datum->GetStart(), datum->GetEnd());
        const int e = std::max<int>(datum->GetStart(), datum->GetEnd());
        const int from = std::max<int>(a, first), to = std::min<int>(e, last);
        const bool empty = a == e;
        if (empty ? !(first <= a && a < last) : to <= from) continue;
        std::unique_ptr<IZorTextRangeData> clone = datum->Clone();
        if (!clone) continue;
        clone->SetStart(WORD(from - first));
        clone->SetEnd(WORD(empty ? from - first : to - first));
        target->RangeDatas().Add(std::move(clone));
    }
}
