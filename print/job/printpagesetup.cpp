/*
 * Turns the print settings into an ordered list of zero-based slide indices and drives one
 * renderer over it. Paginate rebuilds the list, picks the renderer from the print-what value and
 * gives it the list; PrintPage only forwards to that renderer, so nothing is drawn before Paginate
 * has run. Indices enter the list through AddSlide alone, which drops negative ones and, unless
 * the settings print them, hidden slides. The settings pointer is borrowed and may be null.
 */
#include "print/job/printpagesetup.h"

#include "document/pages/document.h"
#include "document/pages/slidepage.h"
#include "formats/marker/izorprintproperty.h"
#include "print/render/handoutlayouts.h"
#include "print/render/printwhatnotes.h"
#include "print/render/printwhatoutline.h"
#include "print/render/printwhatslide.h"

#include <algorithm>
#include <string_view>

namespace {

bool IsBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

std::u16string_view Trim(std::u16string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// A decimal number: an optional sign, then digits up to the first other
// character; a text without digits reads 0. Values beyond the int range are
// held at its ends.
int ReadNumber(std::u16string_view text)
{
    text = Trim(text);
    bool negative = false;
    // Only a sign directly before the digits works: "- 5" stops at the blank and reads 0.
    if (!text.empty() && (text.front() == u'+' || text.front() == u'-')) {
        negative = text.front() == u'-';
        text.remove_prefix(1);
    }
    long long value = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9') break;
        // The cap of 2^32 lies outside the int range, so the clamp below still sees an overflow,
        // while a long run of digits never gets past 10 * 2^32 + 9 and so cannot overflow long
        // long.
        value = std::min<long long>(value * 10 + (c - u'0'), 1LL << 32);
    }
    value = negative ? -value : value;
    return int(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

} // namespace

CZorPrintPageSetup::CZorPrintPageSetup(IZorPrintProperty* settings) : m_settings(settings) {}

CZorPrintPageSetup::~CZorPrintPageSetup() = default;

bool CZorPrintPageSetup::IsSlideHidden(int index)
{
    IZorDocument* site = m_settings ? m_settings->GetDocumentSite() : nullptr;
    CZorDocument* document = site ? site->GetDocument() : nullptr;
    if (!document || index < 0 || UINT(index) >= document->GetSlideCount()) return false;
    const Qel::Memory::SharePtr<CZorSlidePage> slide = document->GetSlideAt(UINT(index));
    if (!slide.Get()) return false;
    // The slide is asked to load before ruzu is read; 0 counts as hidden, anything else as shown.
    slide->EnsureLoaded();
    return slide->ruzu == 0;
}

// Duplicates are kept, so the range text "2,2" lists that slide twice. The callers keep the index
// below the slide count and have already checked m_settings.
void CZorPrintPageSetup::AddSlide(int index)
{
    if (index < 0) return;
    if (!m_settings->GetPrintHiddenSlides() && IsSlideHidden(index)) return;
    m_slides.push_back(uint32_t(index));
}

void CZorPrintPageSetup::BuildSlideList()
{
    IZorPrintRange* range = m_settings ? m_settings->GetRange() : nullptr;
    if (!range) return;
    m_slides.clear();
    const int count = m_settings->GetSlideCount();
    switch (range->GetKind()) {
    case kRangeAll:
        for (int i = 0; i < count; ++i)
            AddSlide(i);
        break;
    case kRangeCurrent: {
        const int current = m_settings->GetCurrentSlideIndex();
        if (current >= 0 && current < count) AddSlide(current);
        break;
    }
    case kRangeFromCurrent:
        // A negative current index starts at 0, which lists the whole deck.
        for (int i = std::max(m_settings->GetCurrentSlideIndex(), 0); i < count; ++i)
            AddSlide(i);
        break;
    case kRangeToCurrent: {
        // An empty deck or a negative current index makes last negative, and the loop adds
        // nothing.
        const int last = std::min(m_settings->GetCurrentSlideIndex(), count - 1);
        for (int i = 0; i <= last; ++i)
            AddSlide(i);
        break;
    }
    case kRangeText:
        AddRangeText();
        break;
    default:
        break;
    }
}

void CZorPrintPageSetup::AddRangeText()
{
    // This local owns the characters that rest and token only view, so it has to outlive the loop.
    const CQelStringW text = m_settings->GetRange()->GetText();
    std::u16string_view rest(text.GetString(), size_t(text.GetLength()));
    while (!rest.empty()) {
        const size_t comma = rest.find(u',');
        const std::u16string_view token = Trim(rest.substr(0, comma));
        rest = comma == std::u16string_view::npos ? std::u16string_view() : rest.substr(comma + 1);
        if (token.empty()) continue;

        // Counted anew for each token, as the presentation may say otherwise.
        const long long first = m_settings->GetFirstSlideNumber();
        const long long count = m_settings->GetSlideCount();
        const size_t dash = token.find(u'-');
        // A dash at the very start is a sign, not a span: "-3" goes to the single-number branch.
        if (dash != std::u16string_view::npos && dash > 0) {
            const std::u16string_view end = Trim(token.substr(dash + 1));
            // Slide numbers become positions counted from 1: with a first number of 5, "6" gives 6
            // - 5 + 1 = 2, which is index 1.
            const long long a = ReadNumber(token.substr(0, dash)) - first + 1;
            // A span without an end runs to the last slide.
            const long long b = end.empty() ? count : ReadNumber(end) - first + 1;
            // std::clamp needs a low end that is not above the high end, so an empty deck must not
            // reach it.
            if (count < 1) continue;
            // Spans are clamped where single numbers are dropped. With ten slides numbered from 1,
            // "8-20" lists 8, 9 and 10, while a lone "15" lists nothing.
            const long long from = std::clamp<long long>(a, 1, count);
            const long long to = std::clamp<long long>(b, 1, count);
            const long long step = from < to ? 1 : -1;
            // The end test sits after the add, so both ends are included and a span of one slide
            // stops before the step matters. "7-4" lists 7, 6, 5, 4.
            for (long long p = from;; p += step) {
                AddSlide(int(p - 1));
                if (p == to) break;
            }
        } else {
            const long long position = ReadNumber(token) - first + 1;
            if (position >= 1 && position <= count) AddSlide(int(position - 1));
        }
    }
}

void CZorPrintPageSetup::Paginate(HDC dc)
{
    BuildSlideList();
    m_renderer.reset();
    // Without settings the value is -1, for which the handout factory returns null; m_renderer
    // then stays empty and no pages are made.
    switch (m_settings ? m_settings->GetPrintWhat() : -1) {
    case kPrintSlides:
        m_renderer = CZorPrintWhatSlideRender::Create(m_settings);
        break;
    case kPrintNotes:
        m_renderer = CZorPrintWhatSlideNoteRender::Create(m_settings);
        break;
    case kPrintOutline:
        m_renderer = CZorPrintWhatOutlineRender::Create(m_settings);
        break;
    default:
        m_renderer = CreateHandoutLayoutRender(m_settings, m_settings ? m_settings->GetPrintWhat() : -1);
        break;
    }
    if (m_renderer) m_renderer->Paginate(dc, m_slides);
}

int CZorPrintPageSetup::PrintPage(HDC dc, uint32_t page, float scale)
{
    if (m_renderer) {
        m_renderer->SetPrintScale(scale);
        m_renderer->PrintPage(dc, page);
    }
    return 1;
}
