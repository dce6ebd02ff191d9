// The document properties: what app.xml and core.xml give the summary, what
// is written back, and times that stay in universal time whatever the
// machine's time zone.
#include "document/docsummary.h"
#include "formats/ooxml/package/partbase.h"
#include "formats/ooxml/presentationml/docproperties.h"
#include "formats/ooxml/presentationml/elementreaderssetup.h"
#include "ooxml/elementaccess.h"
#include "ooxml/ooxmlids.h"
#include "platform/base/convert.h"
#include "platform/base/datetime.h"
#include "tests/formats/testelements.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

using namespace FormatsTest;
namespace El = OOXML::El;

namespace {

std::string U8(const CQelStringW& s)
{
    return QelUtf16ToUtf8(std::u16string_view(s.GetString(), s.GetLength()));
}

std::string ChildText(const OOXML::CSDObject* root, DWORD type)
{
    const OOXML::CSDObject* child = root ? root->GetFirstChild(type) : nullptr;
    return child ? child->GetTextUtf8() : "<none>";
}

const char* const kApp =
    "<Properties "
    "xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\">";
const char* const kCore =
    "<cp:coreProperties "
    "xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
    "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">";

// Runs the test with the machine's zone set far from universal time.
class ZoneGuard
{
public:
    explicit ZoneGuard(const char* zone)
    {
        if (const char* old = std::getenv("TZ")) m_old = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ZoneGuard()
    {
        if (m_old)
            setenv("TZ", m_old->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> m_old;
};

} // namespace

TEST(DocumentProperties, ExtendedPropertiesKeepTheRecordAndWriteTheProgramsOwnName)
{
    RegisterPresentationElementReaders();
    RegisterPresentationElementWriters();
    ElementPtr root = Parse(
        El::ep_Properties,
        std::string(kApp) + "<Template/><TotalTime>42</TotalTime><Words>7</Words>"
                            "<PresentationFormat>On-screen</PresentationFormat><Company>Acme</Company>"
                            "<Manager>Mo</Manager><SharedDoc>true</SharedDoc>"
                            "<HyperlinkBase>http://x/</HyperlinkBase><Application>Other Suite</Application>"
                            "<AppVersion>16.0000</AppVersion></Properties>");
    ASSERT_TRUE(root);
    CPartBase part(PartKindExtendedProperties);
    DocumentSummary summary;
    ASSERT_EQ(GetPartElementReaders().extendedProperties(root.get(), part, summary), 1);
    const DocumentAppInfo& app = summary.GetApplication();
    EXPECT_EQ(U8(app.manager), "Mo");
    EXPECT_EQ(U8(app.company), "Acme");
    ASSERT_NE(app.totalTime, nullptr);
    EXPECT_EQ(*app.totalTime, 42);
    EXPECT_EQ(app.sharedDoc, 1);
    EXPECT_EQ(U8(app.hyperlinkBase), "http://x/");
    EXPECT_EQ(U8(app.application), "Other Suite");
    EXPECT_EQ(U8(app.appVersion), "16.0000");

    ElementPtr out = Make(El::ep_Properties);
    ASSERT_EQ(GetPartElementWriters().extendedProperties(out.get(), part, summary), 1);
    EXPECT_EQ(ChildNames(out.get()),
              "Manager Company TotalTime SharedDoc HyperlinkBase Application AppVersion");
    EXPECT_EQ(ChildText(out.get(), El::ep_TotalTime), "42");
    EXPECT_EQ(ChildText(out.get(), El::ep_SharedDoc), "true");
    EXPECT_EQ(ChildText(out.get(), El::ep_Application), "Pellimore Viewer");
    EXPECT_EQ(ChildText(out.get(), El::ep_AppVersion), "8.0");

    // Without a total time none is read and none is written; a part of
    // another kind is not read.
    DocumentSummary plain;
    ElementPtr bare = Parse(El::ep_Properties, std::string(kApp) + "<Company/></Properties>");
    ASSERT_EQ(GetPartElementReaders().extendedProperties(bare.get(), part, plain), 1);
    EXPECT_EQ(plain.GetApplication().totalTime, nullptr);
    ElementPtr plainOut = Make(El::ep_Properties);
    ASSERT_EQ(GetPartElementWriters().extendedProperties(plainOut.get(), part, plain), 1);
    EXPECT_EQ(ChildNames(plainOut.get()), "Manager Company SharedDoc HyperlinkBase Application AppVersion");
    ElementPtr other = Make(El::cp_coreProperties);
    EXPECT_EQ(GetPartElementReaders().extendedProperties(other.get(), part, plain), 0);
}

TEST(DocumentProperties, CorePropertiesRoundTripInUniversalTime)
{
    ZoneGuard zone("America/New_York");
    RegisterPresentationElementReaders();
    RegisterPresentationElementWriters();
    ElementPtr root = Parse(El::cp_coreProperties,
                            std::string(kCore) +
                                "<dc:title>Deck &amp; co</dc:title><dc:subject>S</dc:subject>"
                                "<dc:creator>Ann</dc:creator><cp:keywords>k1 k2</cp:keywords>"
                                "<dc:description>D</dc:description><cp:lastModifiedBy>Bo</cp:lastModifiedBy>"
                                "<cp:revision>12abc</cp:revision><cp:category>C</cp:category>"
                                "<cp:contentStatus>Final</cp:contentStatus><dc:language>en</dc:language>"
                                "<dcterms:created xsi:type=\"dcterms:W3CDTF\">2024-01-02T05:04:05+02:00"
                                "</dcterms:created>"
                                "<dcterms:modified xsi:type=\"dcterms:W3CDTF\">2024-06-30T23:59:59Z"
                                "</dcterms:modified></cp:coreProperties>");
    ASSERT_TRUE(root);
    CPartBase part(PartKindCoreProperties);
    DocumentSummary summary;
    ASSERT_EQ(GetPartElementReaders().coreProperties(root.get(), part, summary), 1);
    EXPECT_EQ(U8(summary.title), "Deck & co");
    EXPECT_EQ(U8(summary.creator), "Ann");
    EXPECT_EQ(U8(summary.contentStatus), "Final");
    ASSERT_NE(summary.GetRevision(), nullptr);
    EXPECT_EQ(*summary.GetRevision(), 12);
    // The summary keeps universal time: no shift by the machine's zone.
    ASSERT_NE(summary.GetCreated(), nullptr);
    EXPECT_EQ(FormatW3CDateTime(*summary.GetCreated()), "2024-01-02T03:04:05Z");
    ASSERT_NE(summary.GetModifiedTime(), nullptr);
    EXPECT_EQ(FormatW3CDateTime(*summary.GetModifiedTime()), "2024-06-30T23:59:59Z");

    SYSTEMTIME before{};
    GetSystemTime(&before);
    ElementPtr out = Make(El::cp_coreProperties);
    ASSERT_EQ(GetPartElementWriters().coreProperties(out.get(), part, summary), 1);
    EXPECT_EQ(ChildNames(out.get()),
              "category contentStatus created creator description keywords lastModifiedBy modified revision "
              "subject title");
    EXPECT_EQ(ChildText(out.get(), El::dcterms_created), "2024-01-02T03:04:05Z");
    EXPECT_EQ(ChildText(out.get(), El::cp_revision), "12");
    // The modified time written is this save's, in universal time.
    const std::optional<SYSTEMTIME> modified = ParseW3CDateTime(ChildText(out.get(), El::dcterms_modified));
    ASSERT_TRUE(modified);
    EXPECT_EQ(modified->wYear, before.wYear);
    EXPECT_EQ(modified->wDay, before.wDay);
    EXPECT_EQ(modified->wHour, before.wHour);
    const std::string xml = OOXML::SerializeElementTree(out.get());
    EXPECT_NE(xml.find("xsi:type=\"dcterms:W3CDTF\""), std::string::npos) << xml;

    // Read again: the same created time.
    DocumentSummary again;
    ASSERT_EQ(GetPartElementReaders().coreProperties(out.get(), part, again), 1);
    ASSERT_NE(again.GetCreated(), nullptr);
    EXPECT_EQ(FormatW3CDateTime(*again.GetCreated()), "2024-01-02T03:04:05Z");
    EXPECT_EQ(U8(again.title), "Deck & co");

    // A time that is no time fails the reader; what was read stays.
    ElementPtr bad =
        Parse(El::cp_coreProperties, std::string(kCore) + "<dc:title>T</dc:title><dcterms:created>yesterday"
                                                          "</dcterms:created></cp:coreProperties>");
    DocumentSummary partial;
    EXPECT_EQ(GetPartElementReaders().coreProperties(bad.get(), part, partial), 0);
    EXPECT_EQ(U8(partial.title), "T");
    EXPECT_EQ(partial.GetCreated(), nullptr);
}

TEST(DocumentProperties, TimesAndNumbersAsTheFilesWriteThem)
{
    struct Case
    {
        const char* text;
        const char* utc; // null: refused
    };
    for (const Case c :
         {Case{"2024-01-02T03:04:05Z", "2024-01-02T03:04:05Z"},
          Case{"2024-01-02T03:04:05.250Z", "2024-01-02T03:04:05Z"},
          Case{"2024-01-01T01:00:00+02:00", "2023-12-31T23:00:00Z"},
          Case{"2024-12-31T22:30-01:30", "2025-01-01T00:00:00Z"},
          Case{"2024-01-02T03:04:05", "2024-01-02T03:04:05Z"}, Case{"2024-02-29", "2024-02-29T00:00:00Z"},
          Case{"2024", "2024-01-01T00:00:00Z"}, Case{" 2024-01-02T03:04:05Z\n", "2024-01-02T03:04:05Z"},
          Case{"2023-02-29", nullptr}, Case{"2024-13-01", nullptr}, Case{"2024-01-02T25:00:00Z", nullptr},
          Case{"2024-01-02 03:04:05", nullptr}, Case{"", nullptr}, Case{"1200-01-01", nullptr},
          Case{"2024-01-02T03:04:05Zjunk", nullptr}}) {
        const std::optional<SYSTEMTIME> time = ParseW3CDateTime(c.text);
        if (!c.utc) {
            EXPECT_FALSE(time) << c.text;
            continue;
        }
        ASSERT_TRUE(time) << c.text;
        EXPECT_EQ(FormatW3CDateTime(*time), c.utc) << c.text;
    }
    for (const auto& [text, value] :
         {std::pair{u"12abc", 12}, std::pair{u"", 0}, std::pair{u"-3", -3}, std::pair{u"+7x", 7},
          std::pair{u"abc", 0}, std::pair{u"99999999999", INT32_MAX}, std::pair{u"-99999999999", INT32_MIN}})
        EXPECT_EQ(LeadingInteger(text), value) << QelUtf16ToUtf8(text);
}
