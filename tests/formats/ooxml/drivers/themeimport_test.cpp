/*
 * Imports theme packages built in memory and written to a temporary zip, each into a fresh
 * document, and checks both the returned flag and the number of masters that arrive. The import
 * counts as a success only when a master comes in.
 */
#include "formats/ooxml/drivers/themeimport.h"

#include "document/pages/document.h"
#include "document/pages/presentation.h"
#include "document/pages/slidemaster.h"
#include "platform/base/convert.h"
#include "tests/formats/ooxml/package/testdeck.h"
#include "tests/formats/ooxml/package/testreaders.h"

#include <gtest/gtest.h>

namespace {

using namespace FormatsTest;

TEST(ThemeImportTest, ATemplateOfMastersImportsAndAPackageWithoutThemReportsFailure)
{
    OOXMLTest::TempDir dir;
    TestReaders readers;
    struct Case
    {
        std::vector<Entry> entries;
        bool result;
        UINT masters;
    };
    std::vector<Entry> noMasters = ThemeManagerPackage(true);
    // Drops only the master's entry from the presentation part, so this case fails through an
    // empty master list rather than through a missing presentation.
    ReplaceInEntry(noMasters, "ppt/presentation.xml", "<p:sldMasterId id=\"2147483648\" r:id=\"rId1\"/>", "");
    const std::vector<Case> cases = {
        {ThemeManagerPackage(true), true, 1}, {ThemeManagerPackage(false), false, 0}, {noMasters, false, 0}};
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string path = dir.File("theme" + std::to_string(i) + ".thmx");
        ASSERT_TRUE(OOXMLTest::WriteZip(path, cases[i].entries));
        CZorDocumentPtr document = CreateDocument();
        EXPECT_EQ(ImportThemePackage(QelUtf8ToUtf16(path).c_str(), document.get()), cases[i].result) << i;
        const PresentationModel* presentation = document->GetPresentation();
        // A document without a presentation counts as zero masters, so a failed import may leave
        // either none or an empty one.
        EXPECT_EQ(presentation ? const_cast<PresentationModel*>(presentation)->GetMasters().GetCount() : 0u,
                  cases[i].masters)
            << i;
    }
}

} // namespace
