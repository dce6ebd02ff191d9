// The extended and core properties come into the document summary and go
// out again: texts, revision, dates between universal and local time, and
// this program's own application name and version, and the presentation
// format of a file save.
#include "document/model/docsummary.h"
#include "formats/ooxml/base/partbase.h"
#include "formats/ooxml/drivers/exportdriver.h"
#include "formats/ooxml/presentationml/docproperties.h"
#include "ooxml/ooxmlids.h"
#include "ooxml/sdobject.h"
#include "platform/base/convert.h"
#include "tests/formats/testelements.h"

#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>

using namespace FormatsTest;
namespace El = OOXML::El;
namespace At = OOXML::At;

namespace {

// The text begins with a blank because it is put straight after the tag name. As a default
// namespace it covers the child elements, which need no prefix.
const char* const kAppNs =
    " xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\"";
const char* const kCoreNs =
    " xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
    "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
    "xmlns:dcterms=\"http://purl.org/dc/terms/\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"";

std::string DocPropsUtf8(const CQelStringW& text)
{
    return QelUtf16ToUtf8(text.GetString());
}

std::string TextOf(const OOXMLElement* root, DWORD type)
{
    const OOXMLElement* e = root ? root->GetFirstChild(type) : nullptr;
    return e ? e->GetTextUtf8() : "<none>";
}

} // namespace

TEST(DocumentProperties, ExtendedPropertiesKeepWhatIsReadAndWriteThisProgram)
{
    CPartBase part(PartKindExtendedProperties);
    DocumentSummary summary;
    ElementPtr app = Parse(El::ep_Properties, std::string("<Properties") + kAppNs +
                                                  "><Template>T</Template><Company>Acme</Company>"
                                                  "<Manager>Boss</Manager><SharedDoc>true</SharedDoc>"
                                                  "<Application>Other Office</Application><AppVersion>16.0000"
                                                  "</AppVersion><Slides>3</Slides></Properties>");
    ASSERT_TRUE(app);
    ASSERT_EQ(ImportExtendedProperties(app.get(), part, summary), 1);
    EXPECT_EQ(DocPropsUtf8(summary.GetCompany()), "Acme");
    EXPECT_EQ(DocPropsUtf8(summary.GetManager()), "Boss");
    // The model holds a number for the flag: "true" is read as 1 and written as "true" again.
    EXPECT_EQ(summary.GetApplication().sharedDoc, 1);
    // Null means the file gave no total time, which is not the same as 0; the exporter then leaves
    // the element out.
    EXPECT_EQ(summary.GetApplication().totalTime, nullptr);
    EXPECT_EQ(DocPropsUtf8(summary.GetApplication().application), "Other Office");

    ElementPtr out = Make(El::ep_Properties);
    ASSERT_EQ(ExportExtendedProperties(out.get(), part, summary), 1);
    // Template and Slides were in the source but are not written again, while HyperlinkBase is
    // written although none was read. There is no PresentationFormat, as the part has no export
    // record yet.
    EXPECT_EQ(ChildNames(out.get()), "Manager Company SharedDoc HyperlinkBase Application AppVersion");
    // The summary still holds the name that was read, but the exporter writes this program's own
    // name and version in its place.
    EXPECT_EQ(TextOf(out.get(), El::ep_Application), "Pellimore Viewer");
    EXPECT_EQ(TextOf(out.get(), El::ep_AppVersion), DocPropsUtf8(kPropertiesApplicationVersion));
    EXPECT_EQ(TextOf(out.get(), El::ep_SharedDoc), "true");

    // A file save (its export record) also names the presentation format.
    summary.GetApplication().totalTime = std::make_unique<int32_t>(42);
    MediaExportContext media(0.0f);
    // The exporter reaches the record through the part's media context, so both are set before the
    // second export.
    media.record = PackageExportRecord{kExportPresentation, CQelStringW(u"/tmp/deck.pptx")};
    part.mediaContext = &media;
    ElementPtr timed = Make(El::ep_Properties);
    ExportExtendedProperties(timed.get(), part, summary);
    EXPECT_EQ(TextOf(timed.get(), El::ep_TotalTime), "42");
    // The two new elements stand between Company and SharedDoc: the exporter keeps its own fixed
    // order.
    EXPECT_EQ(ChildNames(timed.get()),
              "Manager Company PresentationFormat TotalTime SharedDoc HyperlinkBase Application AppVersion");
    EXPECT_EQ(TextOf(timed.get(), El::ep_PresentationFormat), "On-screen Show");
}

TEST(DocumentProperties, CorePropertiesRevisionAndDates)
{
    // A zone away from universal time shows that dates are converted both ways.
    const char* oldZone = std::getenv("TZ");
    // The text is copied before setenv can make the pointer stale. After that oldZone is only
    // compared with null, to know whether TZ was set at all.
    const std::string saved = oldZone ? oldZone : "";
    // Denver is seven hours behind universal time in January, so 03:04:05Z on 2 January is
    // 20:04:05 on 1 January there.
    setenv("TZ", "America/Denver", 1);
    tzset();

    CPartBase part(PartKindCoreProperties);
    DocumentSummary summary;
    ElementPtr core =
        Parse(El::cp_coreProperties,
              std::string("<cp:coreProperties") + kCoreNs +
                  "><dc:title>Deck &amp; notes</dc:title><dc:creator>Ann</dc:creator>"
                  "<cp:revision>12abc</cp:revision><dcterms:created xsi:type=\"dcterms:W3CDTF\">"
                  "2024-01-02T03:04:05Z</dcterms:created><cp:version>9</cp:version>"
                  "</cp:coreProperties>");
    ASSERT_TRUE(core);
    ASSERT_EQ(ImportCoreProperties(core.get(), part, summary), 1);
    EXPECT_EQ(DocPropsUtf8(summary.title), "Deck & notes");
    EXPECT_EQ(DocPropsUtf8(summary.creator), "Ann");
    ASSERT_NE(summary.GetRevision(), nullptr);
    // Reading stops at the first character that is no digit, so "12abc" gives 12.
    EXPECT_EQ(*summary.GetRevision(), 12);
    ASSERT_NE(summary.GetCreated(), nullptr);
    EXPECT_EQ(summary.GetCreated()->wDay, 1); // 20:04 the day before, in Denver
    EXPECT_EQ(summary.GetCreated()->wHour, 20);

    ElementPtr out = Make(El::cp_coreProperties);
    ASSERT_EQ(ExportCoreProperties(out.get(), part, summary), 1);
    // Elements the source did not have, such as category and keywords, are written as well; the
    // version stands last.
    EXPECT_EQ(ChildNames(out.get()),
              "category contentStatus created creator description keywords lastModifiedBy modified revision "
              "subject title version");
    // The version the model does not hold goes out as it came.
    EXPECT_EQ(TextOf(out.get(), El::cp_version), "9");
    // The model holds 20:04:05 local time; adding the seven hours again gives the moment that was
    // read.
    EXPECT_EQ(TextOf(out.get(), El::dcterms_created), "2024-01-02T03:04:05Z");
    // No modified date was read, yet one is written. Only its presence is checked, since the
    // source gives no value to compare it with.
    EXPECT_NE(TextOf(out.get(), El::dcterms_modified), "<none>");
    // The revision passes through the model as a number, so the letters after 12 are gone.
    EXPECT_EQ(TextOf(out.get(), El::cp_revision), "12");

    // Revision texts: leading digits with a sign; none gives 0.
    const std::pair<const char*, int> revisions[] = {{"", 0}, {"7", 7}, {"-3x", -3}, {"abc", 0}, {" 15", 15}};
    for (const auto& [text, value] : revisions)
        EXPECT_EQ(LeadingInteger(CQelStringW(QelUtf8ToUtf16(text).c_str())), value) << text;

    // A date that is no date fails the part's import; the rest stays.
    DocumentSummary broken;
    // The bad date stands before the title, so finding the title afterwards shows that reading
    // went on past the failure.
    ElementPtr bad = Parse(El::cp_coreProperties, std::string("<cp:coreProperties") + kCoreNs +
                                                      "><dcterms:modified>soon</dcterms:modified><dc:title>T"
                                                      "</dc:title></cp:coreProperties>");
    EXPECT_EQ(ImportCoreProperties(bad.get(), part, broken), 0);
    EXPECT_EQ(DocPropsUtf8(broken.title), "T");
    // The date stays unset rather than half filled.
    EXPECT_EQ(broken.GetModifiedTime(), nullptr);

    // The old zone comes back only here, after the last check that depends on Denver time; a TZ
    // that was not set is removed again.
    if (oldZone)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}
