// A design template saved for the screen: its encrypted package writes an
// object as a picture of itself, its plain package keeps the object.
#include "document/pages/document.h"
#include "document/pages/presentation.h"
#include "editing/marker/marker.h"
#include "formats/filter/filtermanager.h"
#include "formats/ooxml/package/encryptedpackage.h"
#include "platform/base/convert.h"
#include "tests/editing/editingview.h"
#include "tests/formats/testengine.h"
#include "tests/support/fixturedecks.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using EditingTest::MarkerPtr;

// Runs the same export twice, with and without an open password, and looks in slide 4 for the
// object's markup.
TEST(DesignTemplateSave, ForTheScreenOnlyTheEncryptedPackagePicturesItsObjects)
{
    FormatsTest::TestEngine engine;
    // Has to live through both passes, since its destructor puts back the element readers and
    // writers that opening and exporting use.
    EditingTest::DeckFilters filters;
    // The process id keeps test processes running at the same time out of each other's folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("designtemplate-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    for (const bool encrypted : {true, false}) {
        SCOPED_TRACE(encrypted);
        // A new document for each pass, so the password set in the first does not carry over to
        // the second.
        CZorDocumentPtr document = CreateDocument();
        MarkerPtr marker{CZorMarker::Create(document.get())};
        std::u16string format;
        ASSERT_TRUE(EditingTest::OpenDeck(
            *marker, std::string(QEL_TEST_DATA_DIR) + "/../../samples/fidelity.pptx", format));
        // Written from the model, not copied as read.
        document->GetPresentation()->LoadPendingSlides();
        if (encrypted) document->SetOpenPassword(u"secret");
        const std::string saved = (folder / (encrypted ? "locked.vmtp" : "plain.vmtp")).string();
        CZorFilterManager manager;
        ASSERT_EQ(manager.Export(marker.get(), QelUtf8ToUtf16(saved).c_str(), u"VMTP", u"screen"), 1);
        std::string package = saved;
        if (encrypted) {
            package = (folder / "opened.vmtp").string();
            // The entries are read as a zip, which the encrypted file is not, so it is first
            // decrypted into a second file and package is pointed at that.
            ASSERT_EQ(
                DecryptPackageFile(QelUtf8ToUtf16(saved).c_str(), QelUtf8ToUtf16(package).c_str(), u"secret"),
                kCodecOk);
        }
        std::vector<OOXMLTest::Entry> written;
        ASSERT_TRUE(OOXMLTest::ReadZip(package, written));
        std::string slide;
        for (const OOXMLTest::Entry& entry : written)
            if (entry.name == "ppt/slides/slide4.xml") slide = entry.data;
        // Without this check a missing slide would pass the encrypted case, since an empty string
        // holds no "oleObj" either.
        ASSERT_FALSE(slide.empty());
        // Both sides are true for the encrypted package (markup absent) and both false for the
        // plain one (markup present).
        EXPECT_EQ(slide.find("oleObj") == std::string::npos, encrypted);
    }
    std::filesystem::remove_all(folder);
}

} // namespace
