/*
 * Moves text between document-side paragraphs and a text object, in both directions. Applying sets
 * the body properties, then the tab stops, then appends paragraphs by splitting the document's
 * last one, and lets the registered converter fill each. Exporting walks the document's paragraphs
 * and has the same converter fill a new record for each.
 */
#include "text/model/doctexttransfer.h"

#include "platform/base/missingservice.h"
#include "text/fonts/facetablekey.h"
#include "text/model/docbodyprops.h"
#include "text/model/doctextprops.h"
#include "text/model/doctextruns.h"
#include "text/model/textdocument.h"
#include "text/model/textformats.h"
#include "text/model/textobject.h"
#include "text/model/textparadata.h"
#include "text/model/textparagraph.h"

#include <limits>

using Qel::Memory::SharePtr;

namespace {

// One pointer for the whole program. It is not deleted here, so whoever registers a converter must
// keep it alive until it is replaced or set to null.
IZorDocTextConverter* g_converter = nullptr;

// 100 percent, in the 1/100 percent units that SetExportContext takes.
constexpr int kTextTransferNoFontScale = 10000;

bool IsZero(const FaceTableKey& key)
{
    for (DWORD v : key.values)
        if (v) return false;
    return true;
}

} // namespace

void SetDocTextConverter(IZorDocTextConverter* converter)
{
    g_converter = converter;
}

IZorDocTextConverter* GetDocTextConverter()
{
    return g_converter;
}

IZorDocTextConverter* NeededDocTextConverter()
{
    if (!g_converter) QelReportMissingService("text conversions");
    return g_converter;
}

bool ApplyDocTextBody(const CZorDocTextBodyProperties* properties, const DocParagraphList& paragraphs,
                      CZorTextObject* text)
{
    if (!text) return false;
    // The body properties go first because the paragraph step reads document settings such as
    // lineSpacingReduction.
    if (properties) ApplyBodyPropertiesToDocument(*text, *properties);
    // The result is ignored: a body without paragraphs still counts as applied.
    ApplyDocParagraphs(text, paragraphs);
    return true;
}

bool ApplyDocParagraphs(CZorTextObject* text, const DocParagraphList& paragraphs)
{
    if (!text || paragraphs.empty()) return false;
    CZorTextDocument* document = text->GetDocument();
    if (!document) return false;

    // Tab stops belong to the whole document here, so those of later paragraphs are not used. A
    // first paragraph without properties leaves the document's stops as they are.
    const DocTextParagraph* first = paragraphs.front().Get();
    if (const DocTextParagraphProperties* properties = first ? first->GetProperties().Get() : nullptr) {
        const TabStopList& stops = properties->GetTabStops();
        const size_t count = std::min<size_t>(stops.size(), ZorTabStopCount);
        // A body without tab stops gets no table of them.
        ZorTabStop* table = count > 0 ? document->TabStops() : nullptr;
        for (size_t i = 0; table && i < count; ++i) {
            // Alignments 0 to 3 become kinds 2 to 5, so alignment 1 is stored as 3. Another value
            // leaves the kind the entry already had, while its position is still set.
            if (stops[i].alignment >= 0 && stops[i].alignment <= 3) table[i].kind = stops[i].alignment + 2;
            // EMU to quarter-centimetres: the engine's resolution cancels out.
            table[i].position = UnitsToQuarterCentimetres(float(stops[i].position));
        }
        // Also runs with a count of 0, so that stops set earlier do not stay in force.
        document->SetTabCount(WORD(count));
    }

    CZorTextDocumentSite* site = text->GetDocumentSite();
    if (!site) return false;
    // The characters the paragraphs are likely to make (their runs and a mark
    // for each) get their room at once: the string then grows by no copy of
    // what it holds, and holds no more than it needs at the end.
    if (CZorTextString* string = text->GetString()) {
        // Starts from what the string already holds. On an empty string, a paragraph of "abc" and
        // a line break followed by one of "de" gives 3 + 1, then 1 + 2, so 7. Field runs add
        // nothing, which makes this an estimate and not a limit.
        size_t count = size_t(string->Length());
        for (size_t i = 0; i < paragraphs.size(); ++i) {
            const DocTextParagraph* paragraph = paragraphs[i].Get();
            if (!paragraph) continue;
            count += i > 0 ? 1 : 0;
            for (const SharePtr<IZorDocTextRun>& run : paragraph->GetRuns()) {
                const IZorDocTextRun* r = run.Get();
                if (!r) continue;
                if (r->GetKind() == IZorDocTextRun::kRegular)
                    count += size_t(static_cast<const CZorDocRegularTextRun*>(r)->GetText().GetLength());
                else
                    count += r->GetKind() == IZorDocTextRun::kLineBreak ? 1 : 0;
            }
        }
        // Reserve takes an int; a larger count would not survive the cast, so the string is then
        // left to grow as it goes.
        if (count <= size_t(std::numeric_limits<int>::max())) string->Reserve(int(count));
    }
    const int reduction = document->lineSpacingReduction;
    for (size_t i = 0; i < paragraphs.size(); ++i) {
        // The last paragraph is looked up again on each pass because every split adds one.
        int index = document->ParagraphCount() - 1;
        CZorTextParagraph* target = document->ParagraphAt(index);
        if (target && i > 0) {
            // The split gives the paragraph before a new mark in the format of
            // its last character; it keeps the end format it was given.
            const int end = int(target->GetStart() + target->GetLength());
            CZorTextString* string = text->GetString();
            // The last paragraph may end where the string does, with no mark behind it: start 0,
            // length 5 and string length 5 give an end of 5, and there is no format to keep.
            const bool hasMark = string && end < string->Length();
            const CZorTextFormatRef endFormat =
                hasMark ? string->At(end).GetRunFormat() : CZorTextFormatRef();
            target = document->SplitParagraph(index, end, site, false);
            if (hasMark && end < string->Length()) string->At(end).SetRunFormatRef(endFormat);
            index = document->ParagraphCount() - 1;
        }
        // A null entry after the first has had its paragraph split off by now, so only the filling
        // is skipped and the later paragraphs keep their places.
        if (!target || !paragraphs[i].Get()) continue;
        target->tag = reduction;
        if (IZorDocTextConverter* converter = NeededDocTextConverter())
            converter->FillParagraph(*text, index, *paragraphs[i], reduction);
    }
    if (CZorTextString* string = text->GetString()) string->ShrinkToFit();
    return true;
}

SharePtr<CZorDocTextBodyProperties> ExportDocBodyProperties(CZorTextObject* text)
{
    if (!text) return {};
    auto body = std::make_unique<CZorDocTextBodyProperties>();
    // Without a converter the caller gets a default-made record, not null.
    if (IZorDocTextConverter* converter = NeededDocTextConverter()) converter->DocumentToBody(*text, *body);
    return SharePtr<CZorDocTextBodyProperties>::Adopt(std::move(body));
}

void ExportDocTextBody(CZorTextObject* text, SharePtr<CZorDocTextBodyProperties>& properties,
                       DocParagraphList& paragraphs)
{
    if (!text) return;
    // The properties are replaced, but the paragraphs below are added after those the caller's
    // list already holds.
    properties = ExportDocBodyProperties(text);

    CZorTextDocument* document = text->GetDocument();
    if (!document) return;
    // Kept across the loop: once a paragraph supplies a key that is not zero, the later ones are
    // exported under it too. Until then each paragraph is tried in turn.
    FaceTableKey key = text->GetFontReference();
    const int fontScale = int(ParamGetInt(document->BaseSet(), ZorBodyKey::FontScale));
    // Presence is tested apart from the value, so that a missing scale becomes 100 percent instead
    // of whatever ParamGetInt gives for it.
    const bool hasScale = document->BaseSet().Get() && document->BaseSet()->HasItem(ZorBodyKey::FontScale);
    for (int i = 0; i < document->ParagraphCount(); ++i) {
        const CZorTextParagraph* paragraph = document->ParagraphAt(i);
        if (!paragraph) continue;
        // A text without its own key exports under the values its
        // paragraphs kept.
        if (IsZero(key))
            for (int k = 0; k < 4; ++k)
                key.values[k] = DWORD(paragraph->values[k]);
        auto out = std::make_unique<DocTextParagraph>();
        if (IZorDocTextConverter* converter = NeededDocTextConverter()) {
            // Set again for each paragraph because the key can still change during the loop.
            converter->SetExportContext(key, hasScale ? fontScale : kTextTransferNoFontScale);
            converter->ParagraphToDoc(*text, i, *out);
        }
        auto handle = SharePtr<DocTextParagraph>::Adopt(std::move(out));
        if (handle.Get()) paragraphs.push_back(std::move(handle));
    }
}
