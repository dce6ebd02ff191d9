// An opened presentation package of three slides whose slide parts have
// been read into slide pages of a document: what the presentation element
// importers and exporters see of a package.
#pragma once

#include "document/document.h"
#include "document/slidepage.h"
#include "formats/ooxml/package/filterbase.h"
#include "formats/ooxml/package/slideparts.h"
#include "ooxml/ooxmldoc.h"
#include "tests/formats/packagefixtures.h"

#include <memory>
#include <string>
#include <vector>

namespace FormatsTest {

class DeckFixture
{
public:
    // Opens the fixture package with the extra entries applied.
    explicit DeckFixture(std::vector<Entry> entries = PresentationOfKind(kPresentationMain, 3));

    OOXML::COOXMLPart* Part(const std::string& name);
    OOXML::CSDObject* Root(const std::string& name);
    // Slide n (from 1): its part object and page.
    CSlidePart& Slide(int n) { return *slides.at(static_cast<size_t>(n - 1)); }
    CZorSlidePage* Page(int n);
    // A slide part object reading slide n, registered with the slide pages.
    CSlidePart& Reading(int n);
    // Slide n's parts known to the custom show reader and hyperlinks, all
    // but those listed.
    void Register(std::vector<int> leaveOut = {});

    TempDir dir;
    CZorDocumentPtr document = CreateDocument();
    std::unique_ptr<OOXML::CPresentationDoc> package;
    std::vector<std::shared_ptr<CSlidePart>> slides;
    SlidePartRegistry slideParts;
    SlidePageRegistry slidePages;
};

} // namespace FormatsTest
