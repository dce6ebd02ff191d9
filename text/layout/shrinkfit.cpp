// Shrink text on overflow: a text body set to shrink stays inside its frame
// through a common scale of its font sizes, taken from a ladder of sizes, and
// grows back when room comes free. The scale lives in the document (body key
// 0x700B, 10000 = 100 %) and is applied when the run fonts are resolved, so
// shrinking and growing back never touch the sizes the runs carry.
#include "text/layout/axisformater.h"
#include "text/layout/textformater.h"
#include "text/model/textobject.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Must stay in descending order: shrinking walks it forwards and stops at the first size that
// qualifies, growing walks it backwards.
constexpr float kLadder[] = {96, 88, 80, 72, 66, 60, 54, 48, 44, 36, 32,
                             28, 24, 20, 18, 16, 14, 12, 10, 9,  8};
constexpr DWORD kOptionSet = 0x7000;
constexpr DWORD kTitleOption = 0x7003;
constexpr DWORD kBodyOption = 0x7004;
constexpr int kFull = 10000;
constexpr int kFloor = 2500;

// 1 title placeholders, 2 body placeholders, 0 anything else.
int PlaceholderClass(int type)
{
    if (type == 0 || type == 2) return 1;
    if (type == 1 || type == 3 || type == 8) return 2;
    return 0;
}

int Scaled(int absolute, int factor)
{
    return int(int64_t(absolute) * factor / kFull);
}

bool NearFull(int scale)
{
    return std::abs(scale - kFull) <= 100;
}

} // namespace

// A result of 0 has two meanings, told apart by known: false for a type that is neither title nor
// body, true when the option is off or cannot be read.
int CZorTextFormater::PlaceholderOption(int type, bool& known) const
{
    const int kind = PlaceholderClass(type);
    known = kind != 0;
    if (!known || !m_global) return 0;
    int value = 0;
    return m_global->GetOption(kOptionSet, kind == 1 ? kTitleOption : kBodyOption, value) && value != 0 ? 1
                                                                                                        : 0;
}

// Estimates the body height from the laid-out lines as relativeHeight times lineHeight, the latter
// being the line that holds the largest character. A new largest size s is then predicted to need
// s / largest * lineHeight * relativeHeight. Returns 0 when no character was measured, with
// lineHeight left as the caller set it.
int CZorTextFormater::MeasureFontSizes(int index, float& largest, float& smallest, float& relativeHeight,
                                       float& lineHeight, float& sizeSum, bool lastLineFlag)
{
    CZorTextDocument* document = m_text ? m_text->GetDocument(index) : nullptr;
    CZorTextDocumentSite* site = m_text ? m_text->GetDocumentSite(index) : nullptr;
    CZorTextString* string = m_text ? m_text->GetString(index) : nullptr;
    if (!document || !site || !string) return 0;
    m_string = string;
    largest = 0;
    smallest = 1e9f;
    relativeHeight = 0;
    sizeSum = 0;
    float base = 0;
    int largestParagraph = -1, largestOffset = 0;
    int level = 0;
    const int count = document->ParagraphCount();
    for (int p = 0; p < count; ++p) {
        CZorTextParagraph& paragraph = *document->ParagraphAt(p);
        const CZorTextParagraphSite* paraSite = site->ParagraphSiteAt(p);
        BringToLevel(paragraph, paragraph.GetLevel(), p == 0, level);
        if (!paraSite) continue;
        const CZorTextParaData& data = paragraph.GetResolvedData();
        // Heights are summed in units of base, the paragraph's first line; a paragraph without a
        // usable first line keeps the previous base.
        if (paraSite->LineCount() > 0 && paraSite->LineAt(0)->height != 0) base = paraSite->LineAt(0)->height;
        float tallest = 0;
        const int lines = paraSite->LineCount();
        for (int l = 0; l < lines; ++l) {
            const float height = paraSite->LineAt(l)->height;
            tallest = std::max(tallest, height);
            if (lastLineFlag && l == lines - 1 && lines > 1) continue;
            if (base > 0) relativeHeight += height / base + float(data.GetLineSpacing()) / 100.0f;
        }
        const float first = lines > 0 ? paraSite->LineAt(0)->height : 0;
        if (base > 0) {
            if (p != 0) relativeHeight += tallest / base * TextSpacingPercent(data, true, first) / 100.0f;
            if (p != count - 1)
                relativeHeight += tallest / base * TextSpacingPercent(data, false, first) / 100.0f;
        }
        for (int i = 0; i <= int(paragraph.GetLength()); ++i) {
            const int position = int(paragraph.GetStart()) + i;
            if (position + 1 >= string->Length()) break; // the final mark
            const CZorTextFont& font = EffectiveFontAt(position, level);
            const float size = font.GetSize();
            // The paragraph's end position adds to sizeSum but not to largest or smallest.
            // ScaleFonts sums the same range, since the two totals are compared when growing back.
            sizeSum += size + size * float(font.GetCharSpacing()) / 100.0f;
            if (i == int(paragraph.GetLength())) break;
            if (size > largest) {
                largest = size;
                largestParagraph = p;
                largestOffset = i;
            }
            smallest = std::min(smallest, size);
        }
    }
    if (largestParagraph < 0) {
        smallest = largest;
        return 0;
    }
    const CZorTextParagraphSite* paraSite = site->ParagraphSiteAt(largestParagraph);
    const CZorTextParagraphLine* line = paraSite ? paraSite->LineOfChar(DWORD(largestOffset)) : nullptr;
    lineHeight = line ? line->height : 0;
    // Changes the unit from base to lineHeight: with base 20, a sum of 12 and a line of 40, the
    // result is 6.
    relativeHeight = lineHeight > 0 ? base * relativeHeight / lineHeight : 0;
    return 1;
}

// The factor multiplies the stored scale rather than replacing it: 8000 with a factor of 7500
// becomes 6000. Paragraph sites are only marked dirty here, so the caller has to run
// FormatDocument afterwards.
int CZorTextFormater::ScaleFonts(int index, int factor)
{
    CZorTextDocument* document = m_text ? m_text->GetDocument(index) : nullptr;
    CZorTextDocumentSite* site = m_text ? m_text->GetDocumentSite(index) : nullptr;
    CZorTextString* string = m_text ? m_text->GetString(index) : nullptr;
    if (!document || !site || !string) return 0;
    for (int p = 0; p < document->ParagraphCount(); ++p) {
        if (!site->ParagraphSiteAt(p)) site->InsertParagraphSite(p, CZorTextParagraphSite());
        site->MarkParagraphSiteDirty(p);
    }
    // The new absolute scale; within 1 % of 100 % it is 100 %.
    int scale = Scaled(document->GetFontScale(), factor);
    if (scale > kFull || NearFull(scale)) scale = kFull;
    ParamSetInt(document->BaseSet(), ZorBodyKey::FontScale, scale, PARAM_LONG);

    // The fonts are resolved again at the new scale; the natural size is the
    // sum of the sizes they will have.
    float sum = 0;
    int level = 0;
    for (int p = 0; p < document->ParagraphCount(); ++p) {
        CZorTextParagraph& paragraph = *document->ParagraphAt(p);
        BringToLevel(paragraph, paragraph.GetLevel(), p == 0, level);
        const int end = int(paragraph.GetStart() + paragraph.GetLength());
        for (int i = int(paragraph.GetStart()); i <= end && i < string->Length(); ++i) {
            CZorTextString::Iterator it = string->Begin() + i;
            it->SetFontValid(false);
            it->SetBrushValid(false);
            if (i + 1 == string->Length()) continue; // the final mark
            CZorTextFont font;
            ResolveRunFont(m_context, index, level, it, font);
            const float size = ScaledFontSize(font.GetSize(), scale);
            sum += size + size * float(font.GetCharSpacing()) / 100.0f;
        }
    }
    // Cut to a whole number, so a text that later measures the same is not below it: 420.6 is
    // stored as 420.
    document->LayoutValue(1) = int(sum);
    if (m_scaleObserver) m_scaleObserver->FontsScaled(factor);
    return 1;
}

// Needs m_text and a valid index, which ShrinkOnOverflow has checked. The factor is the inverse of
// the scale: 8000 gives 12500, which leads back to 10000. A unit lost to cutting, as with 7000 and
// 14285, is made good by the snap to 100 % in ScaleFonts.
void CZorTextFormater::UndoScale(int index)
{
    CZorTextDocument* document = m_text->GetDocument(index);
    const int scale = document->GetFontScale();
    if (scale == kFull || scale <= 0) return;
    ScaleFonts(index, int(100000000 / scale));
    FormatDocument(index, 0, 0, 0, 0);
}

// Returns 1 when the text fits at the stored scale or has no filled extent, and 0 when it does not
// fit or there is nothing to check, such as a scale of 100 %.
int CZorTextFormater::ApplyStoredFontScale(int index)
{
    CZorTextDocument* document = m_text ? m_text->GetDocument(index) : nullptr;
    if (!m_global || !document || document->GetAutofitKind() == ZorAutofitNone) return 0;
    const int scale = document->GetFontScale();
    if (scale == kFull) return 0;
    bool placeholder = false;
    const int on = PlaceholderOption(m_text->GetPlaceholderType(), placeholder);
    if (placeholder && !on) return 0;
    // The stored scale is already applied where fonts are resolved: only the
    // fit is checked.
    RECT filled;
    if (!m_site->GetFilledExtentRect(filled)) return 1;
    const RECT& frame = m_attribute->pixelFrame;
    const LONG available = m_vertical ? frame.right - frame.left : frame.bottom - frame.top;
    RECT extent;
    m_site->GetExtentRect(extent);
    const LONG needed = m_vertical ? extent.right - extent.left : filled.bottom - filled.top;
    return available < needed ? 0 : 1;
}

// Takes one step: measures the present layout, picks a new size for the largest character, turns
// it into a factor and formats again. Returns 0 when the body is not subject to shrinking or
// cannot be measured, else 1, even if the scale stayed as it was.
int CZorTextFormater::ShrinkOnOverflow(int index, int scaleHint, int growBack, int overflowOff)
{
    CZorTextDocument* document = m_text ? m_text->GetDocument(index) : nullptr;
    if (!m_global || !document || !m_site || !m_attribute) return 0;
    const int type = m_text->GetPlaceholderType();
    if (type != -1 && (m_viewMode == ZorViewMaster || m_viewMode == ZorViewNotesMaster)) return 0;
    // Text of any autofit kind: shrunk on overflow, and text that resizes
    // its shape too when the shape does not take the whole text.
    if (document->GetAutofitKind() == ZorAutofitNone) return 0;
    bool placeholder = false;
    const int on = PlaceholderOption(type, placeholder);
    if (!placeholder) return 0;
    if (!on) {
        UndoScale(index);
        return 1;
    }
    const bool title = PlaceholderClass(type) == 1;

    RECT filled;
    if (!m_site->GetFilledExtentRect(filled)) return 1;
    const RECT& frame = m_attribute->pixelFrame;
    const float available = float(m_vertical ? frame.right - frame.left : frame.bottom - frame.top);
    RECT extent;
    m_site->GetExtentRect(extent);
    const float needed = float(m_vertical ? extent.right - extent.left : filled.bottom - filled.top);
    if (available <= 0) return 1;
    const int scale = document->GetFontScale();

    float largest = 0, smallest = 0, relative = 0, lineHeight = 0, sum = 0;
    if (needed > available) {
        if (overflowOff) {
            ParamSetInt(document->BaseSet(), ZorBodyKey::AutofitKind, ZorAutofitNone, PARAM_ULONG);
            const CQelParameterSet& override = document->OverrideSet();
            if (override.Get() && override->HasItem(ZorBodyKey::AutofitKind))
                ParamSetInt(override, ZorBodyKey::AutofitKind, ZorAutofitNone, PARAM_ULONG);
            ParamSetInt(document->BaseSet(), ZorBodyKey::FontScale, kFull, PARAM_LONG);
            document->storedScalePending = 0;
            return 1;
        }
        // A title already below 100 % is not reduced again, while a body may go on down to 25 %.
        // Past this test scale is above 2500, so the divisions by it below cannot meet zero.
        if ((title && scale < kFull) || scale <= kFloor) return 1;
        if (!MeasureFontSizes(index, largest, smallest, relative, lineHeight, sum, true)) return 0;
        if (relative <= 0 || lineHeight <= 0 || largest <= 0) return 1;
        // The share of the present size that would just fill the frame: 300 available, relative 10
        // and a line of 40 give 7500, or 75 %.
        const float exact = available / relative * 10000.0f / lineHeight;
        // In hundredths of a size unit, so the test against 50 below refuses to shrink when the
        // smallest character would fall under half a unit.
        const float smallestAfter = exact * smallest / 100.0f;
        float chosen = std::min(largest, exact * largest / 10000.0f);
        // With largest 40 and exact 7500, the sizes 36 and 32 need 9000 and 8000, so a body takes
        // 28 at 7000; a title takes 36 at once. If no size qualifies, the exact one chosen above
        // stands.
        for (const float size : kLadder) {
            if (size >= largest) continue;
            if (title || size * 10000.0f / largest <= exact) {
                chosen = size;
                break;
            }
        }
        int factor = int(chosen * 10000.0f / largest);
        if (chosen == largest || smallestAfter < 50) return 1;
        // The hint is an absolute scale, used when the chosen size would leave less than half a
        // pixel spare. It has to become a factor first: hint 6000 at scale 8000 gives 7500.
        if (scaleHint != 0 && scaleHint != scale &&
            available < chosen * lineHeight / largest * relative + 0.5f) {
            factor = int(int64_t(scaleHint) * kFull / scale);
            if (factor > kFull || NearFull(factor)) factor = 100000000 / scale;
        }
        // Holds the scale at the floor: 4000 with a factor of 5000 would give 2000, so the factor
        // becomes 6250 and the scale 2500.
        if (Scaled(scale, factor) < kFloor) factor = 25000000 / scale;
        if (factor != 0 && factor != kFull) {
            ScaleFonts(index, factor);
            FormatDocument(index, 1, 0, 0, overflowOff);
        }
        return 1;
    }
    if (needed < available && scale != kFull) {
        // Unlike in shrinking, the last line of each paragraph counts here, so the estimate is no
        // lower and growth is more cautious.
        if (!MeasureFontSizes(index, largest, smallest, relative, lineHeight, sum, false)) return 0;
        if (relative <= 0 || lineHeight <= 0 || largest <= 0) return 1;
        int& natural = document->LayoutValue(1);
        // With growBack set and a sum on record, the text grows only if its size sum has dropped
        // below that record; otherwise the new sum is noted and the scale kept.
        if (growBack && natural != 0 && sum >= float(natural)) {
            natural = int(sum);
            return 1;
        }
        auto fits = [&](float size) { return available >= size * lineHeight / largest * relative + 0.5f; };
        const float exact = available / relative * 10000.0f / lineHeight;
        float candidate = exact * largest / 10000.0f;
        float chosen = candidate;
        bool stopped = false;
        // The exact fill leaves no half pixel spare, so sizes above largest are tried, smallest
        // first. With largest 20 and exact 12500, 24 needs 12000, is within 946 and is taken. With
        // exact 13500 it is 1500 off, becomes the candidate, and is taken on the next pass because
        // it fits.
        for (auto it = std::rbegin(kLadder); it != std::rend(kLadder) && !stopped; ++it) {
            const float size = *it;
            if (size <= largest) continue;
            if (fits(candidate)) {
                chosen = candidate;
                stopped = true;
            } else if (std::fabs(exact - size * 10000.0f / largest) <= 946.0f) {
                chosen = size;
                stopped = true;
            } else {
                candidate = size;
            }
        }
        if (!stopped) chosen = candidate;
        const int factor = int(chosen * 10000.0f / largest);
        // Growth of less than 6.5 % is dropped: from 46 to 48 the factor is only 10434.
        if (chosen == largest || (chosen > largest && factor - kFull < 650)) return 1;
        const int grown = Scaled(scale, factor);
        const bool toFull = grown > kFull || NearFull(grown);
        if (!fits(chosen) && !toFull) return 1;
        // Bounds the nesting should FormatDocument lead back here while the text is still growing.
        if (m_autofitDepth >= 24) return 1;
        ++m_autofitDepth;
        // ScaleFonts caps the scale itself, but its observer gets the factor as passed, so a
        // return to 100 % hands over the inverse of the scale instead of an overshooting factor.
        ScaleFonts(index, toFull ? 100000000 / scale : factor);
        FormatDocument(index, 0, document->GetFontScale(), growBack, overflowOff);
        --m_autofitDepth;
        return 1;
    }
    return 1;
}
