/*
 * Builds a three-slide presentation on disk, opens it as a package and ties it to a document, so
 * that tests can run importers and exporters on real parts. The constructor does all of this and
 * gives slides 1 to 3 a slide part with a page and its package part. Part and Root look things up
 * by package name, the other helpers by slide number from 1. The two registries stay empty until
 * Register fills them, so each test decides which slides count as read.
 */
#include "tests/formats/ooxml/presentationml/deckfixture.h"

#include "document/pages/presentation.h"
#include "document/pages/slidepage.h"
#include "ooxml/ooxmlids.h"
#include "ooxml/ooxmlpackage.h"
#include "platform/base/convert.h"
#include "platform/base/xmlcheck.h"
#include "tests/formats/testelements.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace FormatsTest {

DeckFixture::DeckFixture(std::vector<Entry> entries)
{
    const std::string path = dir.File("deck.pptx");
    // A gtest ASSERT cannot be used in a constructor, so a failure is recorded here and the setup
    // goes on.
    EXPECT_TRUE(OOXMLTest::WriteZip(path, entries));
    package = std::make_unique<OOXML::CPresentationDoc>();
    EXPECT_TRUE(package->Open(QelUtf8ToUtf16(path).c_str()));
    document->SetPresentation(std::make_unique<PresentationModel>());
    document->SetPath(QelUtf8ToUtf16(path).c_str());
    // The slide names are fixed, so entries handed in by a test must still hold slide1.xml to
    // slide3.xml.
    for (int i = 1; i <= 3; ++i) {
        auto slide = std::make_shared<CSlidePart>();
        slide->CreatePage(document.get());
        slide->SetPackagePart(Part("/ppt/slides/slide" + std::to_string(i) + ".xml"));
        slide->SetDocument(document.get());
        slides.push_back(slide);
    }
}

std::vector<std::string> DeckFixture::SavedMarkupNotStrictlyXml()
{
    const std::string path = dir.File("saved.pptx");
    std::vector<Entry> saved;
    // The reason is returned as an entry of its own, so a test that expects an empty list fails
    // with it.
    if (FAILED(package->GetPackage()->SaveUtf8(path)) || !OOXMLTest::ReadZip(path, saved))
        return {"the package was not saved"};
    std::vector<std::string> refused;
    const auto endsWith = [](const std::string& name, const std::string& tail) {
        // The size is compared first, as the subtraction would wrap around for a name shorter than
        // the tail.
        return name.size() >= tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
    };
    for (const Entry& e : saved) {
        std::string why;
        if ((endsWith(e.name, ".xml") || endsWith(e.name, ".rels")) &&
            !QelXmlIsStrictlyWellFormed(e.data, &why))
            refused.push_back(e.name + ": " + why);
    }
    return refused;
}

OOXML::COOXMLPart* DeckFixture::Part(const std::string& name)
{
    return package->GetPackage()->GetPartUtf8(name);
}

OOXML::CSDObject* DeckFixture::Root(const std::string& name)
{
    OOXML::COOXMLPart* part = Part(name);
    return part ? part->GetRootElement() : nullptr;
}

CZorSlidePage* DeckFixture::Page(int n)
{
    return Slide(n).GetPageRef().Get();
}

// The slide part only points at the fixture's registry, so slides registered after this call are
// seen too.
CSlidePart& DeckFixture::Reading(int n)
{
    CSlidePart& slide = Slide(n);
    slide.slidePages = &slidePages;
    return slide;
}

OOXML::CSDObject* DeckFixture::ShapeTree(int n, const std::string& xml)
{
    OOXML::CSDObject* cSld =
        Root("/ppt/slides/slide" + std::to_string(n) + ".xml")->GetFirstChild(OOXML::El::p_cSld);
    // The old tree is removed first, so that a lookup of p:spTree finds the new one.
    if (OOXML::CSDObject* old = cSld->GetFirstChild(OOXML::El::p_spTree)) cSld->RemoveChild(old);
    return cSld->AppendChild(Parse(OOXML::El::p_spTree, xml));
}

void DeckFixture::Register(std::vector<int> leaveOut)
{
    for (int i = 1; i <= 3; ++i) {
        if (std::find(leaveOut.begin(), leaveOut.end(), i) != leaveOut.end()) continue;
        const CQelStringW name = Slide(i).GetName();
        // Both registries use the part's name as the key, one for the slide part and one for its
        // page.
        slideParts.RegisterIfAbsent(name, slides[static_cast<size_t>(i - 1)]);
        slidePages.RegisterIfAbsent(name, Slide(i).GetPageRef());
    }
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    // Binary mode keeps the bytes as they are. The temporary stream closes at the end of the
    // statement, so the file can be read as soon as this returns.
    std::ofstream(path, std::ios::binary) << bytes;
}

} // namespace FormatsTest
