// A slide jump on a shape of the notes master: read, it is bound to its
// slide; saved after the slides moved, it leads to that slide's new part.
#include "document/pages/document.h"
#include "document/pages/notesmaster.h"
#include "document/pages/presentation.h"
#include "document/pages/slidepage.h"
#include "document/shapes/hyperlinkactions.h"
#include "document/shapes/hyperlinkinfo.h"
#include "document/shapes/izorshape.h"
#include "editing/marker/marker.h"
#include "formats/marker/izoractors.h"
#include "shape/form/form.h"
#include "shape/form/forms.h"
#include "tests/editing/editingview.h"
#include "tests/formats/testengine.h"
#include "tests/support/fixturedecks.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using EditingTest::MarkerPtr;

// Returns a reference into the vector, so edits made through it change the entry itself; the
// reference holds only while the vector is not resized. An unknown name marks the test failed
// without stopping it, and the caller gets a shared static string instead.
std::string& EntryOf(std::vector<OOXMLTest::Entry>& entries, const std::string& name)
{
    for (OOXMLTest::Entry& entry : entries)
        if (entry.name == name) return entry.data;
    ADD_FAILURE() << name;
    static std::string none;
    return none;
}

TEST(MasterSlideLinks, ANotesMastersSlideJumpIsBoundAndSavedToItsSlide)
{
    FormatsTest::TestEngine engine;
    EditingTest::DeckFilters filters;
    // The process id in the folder name keeps test processes running at the same time out of each
    // other's files.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("masterlinks-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::vector<OOXMLTest::Entry> deck;
    ASSERT_TRUE(OOXMLTest::ReadZip(std::string(QEL_TEST_DATA_DIR) + "/../../samples/welcome.pptx", deck));
    std::string& master = EntryOf(deck, "ppt/notesMasters/notesMaster1.xml");
    // The text ends with the closing tag it replaces, so the new shape becomes the last child of
    // the tree. Its rId9 has to match the relationship added below.
    const std::string shape =
        "<p:sp><p:nvSpPr><p:cNvPr id=\"9\" name=\"Jump\"><a:hlinkClick r:id=\"rId9\" "
        "action=\"ppaction://hlinksldjump\"/></p:cNvPr><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm>"
        "<a:off x=\"0\" y=\"0\"/><a:ext cx=\"914400\" cy=\"457200\"/></a:xfrm><a:prstGeom prst=\"rect\">"
        "<a:avLst/></a:prstGeom></p:spPr></p:sp></p:spTree>";
    // 11 is the length of the closing tag being replaced. The edit lands in deck itself, which is
    // what WriteZip stores.
    master.replace(master.find("</p:spTree>"), 11, shape);
    std::string& rels = EntryOf(deck, "ppt/notesMasters/_rels/notesMaster1.xml.rels");
    // The target is relative to ppt/notesMasters, so it resolves to ppt/slides/slide3.xml.
    rels.replace(rels.find("</Relationships>"), 16,
                 "<Relationship Id=\"rId9\" "
                 "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/slide\" "
                 "Target=\"../slides/slide3.xml\"/></Relationships>");
    const std::string source = (folder / "linked.pptx").string();
    ASSERT_TRUE(OOXMLTest::WriteZip(source, deck));

    CZorDocumentPtr document = CreateDocument();
    MarkerPtr marker{CZorMarker::Create(document.get())};
    std::u16string format;
    ASSERT_TRUE(EditingTest::OpenDeck(*marker, source, format));
    PresentationModel* presentation = document->GetPresentation();
    CZorNotesMaster* notes = presentation->GetNotesMasters().GetAt(0).Get();
    ASSERT_NE(notes, nullptr);
    notes->EnsureLoaded();
    const Qel::Shape::Forms& forms = notes->GetContent().GetForms();
    // The jump was added at the end of the tree, so it is looked up as the last form.
    IZorShape* jump = AsZorShape(forms.GetAt(forms.GetCount() - 1).Get());
    ASSERT_NE(jump, nullptr);
    HyperlinkInfo* link = jump->GetHyperlink();
    ASSERT_NE(link, nullptr);
    ASSERT_NE(link->GetAction(), nullptr);
    // This check has to pass before the static_cast below may treat the action as a slide jump.
    ASSERT_EQ(link->GetAction()->GetKind(), kHyperlinkActionSlideJump);
    // Indices start at 0, so 2 is the third slide. The shared pointer is kept because the same
    // slide is removed and inserted again further down.
    const Qel::Memory::SharePtr<CZorSlidePage> third = presentation->GetSlides().GetAt(2);
    EXPECT_EQ(static_cast<CZorHyperlinkSlideJumpAction*>(link->GetAction())->slide, third.Get());

    // The slide moves to the front: saved, the link relates its new part.
    IZorPresentation* actor = marker->GetPresentationActor();
    presentation->LoadPendingSlides();
    ASSERT_NE(actor->RemoveSlide(third).Get(), nullptr);
    ASSERT_EQ(actor->InsertSlide(third, 0), 1);
    const auto saved = EditingTest::SaveDeckParts(*marker, (folder / "saved.pptx").string(), format);
    std::vector<OOXMLTest::Entry> written;
    ASSERT_TRUE(OOXMLTest::ReadZip((folder / "saved.pptx").string(), written));
    const std::string& savedMaster = EntryOf(written, "ppt/notesMasters/notesMaster1.xml");
    const size_t at = savedMaster.find("hlinksldjump");
    ASSERT_NE(at, std::string::npos);
    // Searches backwards from the action, so it takes the nearest r:id before it; this relies on
    // r:id being written ahead of the action.
    const size_t idAt = savedMaster.rfind("r:id=\"", at);
    ASSERT_NE(idAt, std::string::npos);
    // 6 is the length of the text up to and including the opening quote: r:id="rId9" gives rId9.
    // Reading the id from the saved part lets the test accept a renumbered one.
    const std::string id = savedMaster.substr(idAt + 6, savedMaster.find('"', idAt + 6) - idAt - 6);
    const std::string& savedRels = EntryOf(written, "ppt/notesMasters/_rels/notesMaster1.xml.rels");
    const size_t rel = savedRels.find("Id=\"" + id + "\"");
    ASSERT_NE(rel, std::string::npos) << savedRels;
    // Cuts the text down to this one relationship, so a slide1.xml target in another one cannot
    // satisfy the check.
    const size_t end = savedRels.find("/>", rel);
    EXPECT_NE(savedRels.substr(rel, end - rel).find("slides/slide1.xml"), std::string::npos) << savedRels;
    std::filesystem::remove_all(folder);
}

} // namespace
