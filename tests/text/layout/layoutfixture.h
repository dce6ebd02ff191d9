// Laying text out with a painter of fixed metrics, so that line breaks and
// positions can be checked exactly: at a font size of s points a character
// cell is e = s x 4 / 3 pixels high (96 dpi); East-Asian characters advance
// e, every other character e / 2; a line is 1.25 e high, the ascent 0.8 e;
// the pair "AV" is kerned by a quarter of e.
#pragma once

#include "tests/text/model/fakehost.h"
#include "tests/text/nullpainter.h"
#include "tests/text/textenv.h"
#include "text/fonts/scriptclass.h"
#include "text/fonts/textfont.h"
#include "text/layout/textformater.h"
#include "text/model/textobject.h"

#include <string>
#include <vector>

namespace {

struct FixedMetricsPainter : NullTextPainter
{
    CZorTextFont font;
    int vertical = 0;
    int fonts = 0;                         // SetFont calls
    std::vector<std::u16string> multiples; // texts measured more than one unit at a time
    std::vector<CZorTextFont> bulletFonts; // the font of every multi-unit measurement

    float Em() const { return font.GetSize() * 4.0f / 3.0f; }
    float Advance(WCHAR c) const { return TextFontSlotOf(c) == 0 ? Em() : Em() / 2; }

    int MeasureChars(const WCHAR* text, unsigned count, float size[2]) override
    {
        size[0] = 0;
        for (unsigned i = 0; i < count; ++i)
            size[0] += Advance(text[i]);
        size[1] = vertical ? Em() * float(count) : GetLineHeight();
        if (count > 1) {
            multiples.emplace_back(text, count);
            bulletFonts.push_back(font);
        }
        return 1;
    }
    int MeasureString(const CQelStringW& text, float size[2]) override
    {
        return MeasureChars(text.GetString(), unsigned(text.GetLength()), size);
    }
    // Kerning as a face with one pair gives it: "A" then "V" moves the V a
    // quarter of the em closer. kernings counts the pairs asked about.
    int kernings = 0;
    float MeasureKerning(WCHAR first, WCHAR second) override
    {
        ++kernings;
        return first == u'A' && second == u'V' ? -Em() / 4 : 0.0f;
    }
    void SetFont(const CZorTextFont& f) override
    {
        font = f;
        ++fonts;
    }
    void SetVertical(int v) override { vertical = v; }
    int IsVertical() override { return vertical; }
    WORD GetFontPixelHeight() override { return WORD(Em()); }
    SHORT GetAscent(WCHAR) override { return SHORT(Em() * 0.8f); }
    SHORT GetDescent(WCHAR) override { return SHORT(Em() * 0.2f); }
    float GetLineHeight() override { return Em() * 1.25f; }
    int GetFontMetrics(WCHAR, float* ascent, float* descent, float* lineHeight) override
    {
        *ascent = Em() * 0.8f;
        *descent = Em() * 0.2f;
        *lineHeight = GetLineHeight();
        return 0;
    }
};

// A run font of the size, in the language.
inline CZorTextFont RunFont(float size, const WCHAR* language = u"en-US")
{
    CZorTextFont font;
    font.SetSize(size);
    font.SetLanguage(language);
    return font;
}

// A text in a fake slide shape, laid out in a frame of pixels.
struct LaidOutText
{
    FakeHost host;
    std::unique_ptr<CZorTextObject> text = CZorTextObject::Create(nullptr, &host, nullptr, 0, FaceTableKey());
    FixedMetricsPainter painter;

    // Paragraphs separated by '|', all in one font.
    void Set(const std::u16string& units, const CZorTextFont& font = RunFont(12))
    {
        text->Clear();
        int paragraph = 0;
        size_t from = 0;
        while (from <= units.size()) {
            const size_t bar = std::min(units.find(u'|', from), units.size());
            const std::u16string part = units.substr(from, bar - from);
            const int at = text->GetString()->Length() - 1;
            if (!part.empty()) {
                text->GetString()->InsertText(at, part.data(), int(part.size()), font, CZorTextBrush(), 0);
                text->GetDocument()->AdjustLength(paragraph, int(part.size()));
            }
            if (bar == units.size()) break;
            text->GetDocument()->SplitParagraph(paragraph++, at + int(part.size()), nullptr, false);
            from = bar + 1;
        }
        // The marks too.
        for (int i = 0; i < text->GetString()->Length(); ++i)
            text->GetString()->At(i).SetRunFormat(font, CZorTextBrush());
    }
    // Applies the font to the characters [first, first + count).
    void SetFont(int first, int count, const CZorTextFont& font)
    {
        for (int i = first; i < first + count; ++i)
            text->GetString()->At(i).SetRunFormat(font, CZorTextBrush());
        Dirty();
    }
    CZorTextParaData& Data(int paragraph) { return text->GetDocument()->ParagraphAt(paragraph)->ParaData(); }
    // Every paragraph aligned so, ending its lines at spaces only (as Latin
    // text in documents does).
    void WordWrapOnly(int alignment = ZorAlignLeft)
    {
        for (int p = 0; p < text->GetDocument()->ParagraphCount(); ++p) {
            Data(p).SetAlignment(alignment);
            Data(p).SetLatinLineBreak(false);
        }
    }
    void Body(DWORD key, LONG value, WORD type = PARAM_LONG)
    {
        ParamSetInt(text->GetDocument()->BaseSet(), key, value, type);
        text->GetDocument()->SetOverrideValid(false);
    }
    // Every paragraph and character is laid out and resolved again.
    void Dirty()
    {
        text->ClearParagraphSites();
        text->ClearCaches(0);
    }
    // Laid out in a frame of the size at the origin, with the fixed metrics
    // or with the painter given.
    int Format(LONG width, LONG height = 400, int fit = 1, int autofit = 1, int overflowOff = 0,
               IZorTextPainter* with = nullptr)
    {
        text->GetDrawAttribute()->pixelFrame = RECT{0, 0, width, height};
        return CZorTextFormater::Instance()->Format(text.get(), with ? with : &painter, fit, autofit,
                                                    overflowOff);
    }
    const CZorTextParagraphSite& Site(int paragraph) const
    {
        return *text->GetDocumentSite()->ParagraphSiteAt(paragraph);
    }
    // The lines of a paragraph as "first+count" words.
    std::string Lines(int paragraph = 0) const
    {
        std::string out;
        const CZorTextParagraphSite& site = Site(paragraph);
        for (int i = 0; i < site.LineCount(); ++i) {
            if (!out.empty()) out += ' ';
            out +=
                std::to_string(site.LineAt(i)->firstChar) + "+" + std::to_string(site.LineAt(i)->charCount);
        }
        return out;
    }
    // Where a character of a paragraph is drawn: its box's left plus its
    // alignment offset.
    float X(int paragraph, int index) const
    {
        const CZorTextCharBox& box = Site(paragraph).CharBoxAt(index);
        return box.left + box.alignmentOffset;
    }
};

} // namespace
