#include "formats/ooxml/drivers/themeimport.h"

#include "document/document.h"
#include "document/presentation.h"
#include "document/slidemaster.h"
#include "platform/base/convert.h"
#include "tests/formats/ooxml/package/testdeck.h"
#include "tests/formats/ooxml/package/testreaders.h"

#include <gtest/gtest.h>

namespace {

using namespace FormatsTest;

// A theme package: a theme manager main part that relates the fixture's
// presentation (one master with its layout and theme, no slides).
std::vector<Entry> ThemeDeck(bool relatesPresentation)
{
    std::vector<Entry> e = PresentationOfKind(kPresentationMain, 0);
    AddPart(e, "theme/theme/themeManager.xml",
            "application/vnd.openxmlformats-officedocument.themeManager+xml",
            std::string(kXmlDecl) +
                "<a:themeManager xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"/>");
    std::erase_if(e, [](const Entry& entry) { return entry.name == "_rels/.rels"; });
    AddRelationship(e, "", "rId1", "officeDocument", "theme/theme/themeManager.xml");
    if (relatesPresentation)
        AddRelationship(e, "theme/theme/themeManager.xml", "rId1", "officeDocument",
                        "../../ppt/presentation.xml");
    return e;
}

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
    std::vector<Entry> noMasters = ThemeDeck(true);
    ReplaceInEntry(noMasters, "ppt/presentation.xml", "<p:sldMasterId id=\"2147483648\" r:id=\"rId1\"/>", "");
    const std::vector<Case> cases = {
        {ThemeDeck(true), true, 1}, {ThemeDeck(false), false, 0}, {noMasters, false, 0}};
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string path = dir.File("theme" + std::to_string(i) + ".thmx");
        ASSERT_TRUE(OOXMLTest::WriteZip(path, cases[i].entries));
        CZorDocumentPtr document = CreateDocument();
        EXPECT_EQ(ImportThemePackage(QelUtf8ToUtf16(path).c_str(), document.get()), cases[i].result) << i;
        const PresentationModel* presentation = document->GetPresentation();
        EXPECT_EQ(presentation ? const_cast<PresentationModel*>(presentation)->GetMasters().GetCount() : 0u,
                  cases[i].masters)
            << i;
    }
}

} // namespace
