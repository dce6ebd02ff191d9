// A bullet colour without a colour in a paragraph's or a list style's
// properties is passed over: the slide keeps its shapes and its texts.
#include "document/pages/document.h"
#include "document/pages/presentation.h"
#include "document/pages/slidepage.h"
#include "editing/marker/marker.h"
#include "editing/services/markertext.h"
#include "shape/form/form.h"
#include "shape/form/forms.h"
#include "tests/editing/editingview.h"
#include "tests/formats/testengine.h"
#include "tests/support/fixturedecks.h"
#include "text/model/textobject.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using EditingTest::MarkerPtr;

// One deck carries both malformed spots, so a single opening covers the paragraph reader and the
// list style reader.
TEST(MalformedText, ABulletColourWithoutColourKeepsTheSlide)
{
    FormatsTest::TestEngine engine;
    EditingTest::DeckFilters filters;
    // The process id in the folder name keeps test programs that run side by side out of each
    // other's files.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("malformedtext-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::vector<OOXMLTest::Entry> deck;
    ASSERT_TRUE(OOXMLTest::ReadZip(std::string(QEL_TEST_DATA_DIR) + "/../../samples/welcome.pptx", deck));
    for (OOXMLTest::Entry& entry : deck)
        if (entry.name == "ppt/slides/slide1.xml") {
            // Taken by reference, so the edits below land in the deck that is zipped afterwards.
            std::string& xml = entry.data;
            // The title's paragraph and the subtitle's list style.
            xml.replace(xml.find("<a:p><a:r>"), 10, "<a:p><a:pPr><a:buClr/></a:pPr><a:r>");
            // Starting one past the first match finds the second empty list style. With fewer than
            // two in the slide the search ends in npos, which the assertion below catches.
            const size_t second = xml.find("<a:lstStyle/>", xml.find("<a:lstStyle/>") + 1);
            ASSERT_NE(second, std::string::npos);
            // 13 is the length of "<a:lstStyle/>", so the element is replaced whole and the XML
            // around it stays well formed.
            xml.replace(second, 13, "<a:lstStyle><a:lvl1pPr><a:buClr/></a:lvl1pPr></a:lstStyle>");
        }
    const std::string path = (folder / "malformed.pptx").string();
    ASSERT_TRUE(OOXMLTest::WriteZip(path, deck));

    CZorDocumentPtr document = CreateDocument();
    MarkerPtr marker{CZorMarker::Create(document.get())};
    std::u16string format;
    ASSERT_TRUE(EditingTest::OpenDeck(*marker, path, format));
    CZorSlidePage* slide = document->GetPresentation()->GetSlides().GetAt(0).Get();
    ASSERT_EQ(slide->EnsureLoaded(), kPageLoadRead);
    const Qel::Shape::Forms& forms = slide->GetContent().GetForms();
    // Both shapes that were given a malformed colour must have survived, and GetAt(0) below needs
    // at least one.
    ASSERT_GE(forms.GetCount(), 2);
    const CZorTextObject* title = ZorMarkerText::TextAt(forms.GetAt(0).Get(), 0);
    ASSERT_NE(title, nullptr);
    // Only the seven letters of "Welcome" are compared, so the rest of the sample's title may
    // change freely.
    EXPECT_EQ(std::u16string(title->GetPlainText().GetString()).substr(0, 7), u"Welcome");
    std::filesystem::remove_all(folder);
}

} // namespace
