// Show documents of code-built slides for the show player's tests: slides
// named by their number (1-based), some of them hidden, with a range.
#pragma once

#include "document/pages/slidepage.h"
#include "ruzu/navigation/ruzumarker.h"
#include "ruzu/navigation/ruzupage.h"

#include <memory>
#include <string>
#include <vector>

namespace RuzuTest {

using Qel::Memory::SharePtr;

struct SlideSet
{
    // count slides; hidden lists 1-based slide numbers.
    SlideSet(int count, const std::vector<int>& hidden = {})
    {
        for (int i = 0; i < count; ++i) {
            auto slide = SharePtr<CZorSlidePage>::Adopt(std::make_unique<CZorSlidePage>(nullptr));
            slides.push_back(slide);
        }
        for (int number : hidden)
            slides[size_t(number - 1)]->ruzu = 0;
    }

    // A show document of these slides with an end page.
    std::unique_ptr<Stsa::CZorRuzuDocument> Document(std::unique_ptr<Stsa::RuzuSlideRange> range = nullptr,
                                                     const char16_t* title = u"",
                                                     const char16_t* path = u"") const
    {
        std::vector<std::unique_ptr<Stsa::CZorRuzuPage>> pages;
        for (const SharePtr<CZorSlidePage>& slide : slides)
            pages.push_back(std::make_unique<Stsa::CZorRuzuPage>(slide, 9144000.0f, 6858000.0f));
        auto end = std::make_unique<Stsa::CZorRuzuPage>(SharePtr<CZorSlidePage>(), 9144000.0f, 6858000.0f);
        if (!range) range = std::make_unique<Stsa::RuzuSlideRange>();
        return std::make_unique<Stsa::CZorRuzuDocument>(CQelStringW(title), CQelStringW(path),
                                                        std::move(pages), std::move(end), std::move(range));
    }

    // "3" for the third slide, "E" for an end page, "-" for none; a prefix
    // tells slides of another set apart.
    std::string Label(const Stsa::CZorRuzuPage* page, const std::string& prefix = "") const
    {
        if (!page) return "-";
        if (!page->GetSlidePage()) return prefix + "E";
        for (size_t i = 0; i < slides.size(); ++i)
            if (slides[i].Get() == page->GetSlidePage()) return prefix + std::to_string(i + 1);
        return "?";
    }

    std::vector<SharePtr<CZorSlidePage>> slides;
};

} // namespace RuzuTest
