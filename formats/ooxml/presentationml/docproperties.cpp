/*
 * Moves the document's properties between the two property parts and the DocumentSummary. Each
 * importer registers handlers for the child elements it knows, and a handler stores the text,
 * number or time in the summary; the export functions write the children out in a fixed sequence.
 * Core children that are recognised but not stored are kept as elements after the walk and written
 * back last. Extended children registered as ignored are dropped on reading. The registration
 * functions at the end enter the importers and exporters in the reader and writer tables.
 */
#include "formats/ooxml/presentationml/docproperties.h"

#include "formats/ooxml/drawingml/shape/keptelements.h"

#include "document/model/docsummary.h"
#include "formats/ooxml/drawingml/mediaexportcontext.h"
#include "formats/ooxml/presentationml/xmldatetime.h"
#include "ooxml/ooxmlids.h"
#include "ooxml/sdobject.h"
#include "platform/base/datetime.h"
#include "platform/win/resource.h"

#include <string>

namespace El = OOXML::El;
namespace At = OOXML::At;

// A const pointer at namespace scope is local to its source file unless declared extern first, so
// the header's declarations have to be seen before these definitions.
const WCHAR* const kPropertiesApplicationName = u"Pellimore Viewer";
// The project's version (CMakeLists.txt).
const WCHAR* const kPropertiesApplicationVersion = u"0.1";

namespace {

// The presentation format written into the extended properties.
constexpr UINT kPresentationFormatText = 17588;

} // namespace

// Skips spaces and tabs, takes one sign, then digits up to the first other character: "12.5" gives
// 12, "-7 min" gives -7, and "abc" gives 0. Numbers outside the 32-bit range end at its nearest
// limit.
int32_t LeadingInteger(const CQelStringW& text)
{
    const std::u16string s = text.GetString();
    size_t at = 0;
    while (at < s.size() && (s[at] == u' ' || s[at] == u'\t'))
        ++at;
    bool negative = false;
    if (at < s.size() && (s[at] == u'-' || s[at] == u'+')) negative = s[at++] == u'-';
    long long value = 0;
    for (; at < s.size() && s[at] >= u'0' && s[at] <= u'9'; ++at) {
        value = value * 10 + (s[at] - u'0');
        // Capping after each digit keeps a long digit run from overflowing the 64-bit value. The
        // cap is one above the largest int32_t so that -2147483648 is still reached exactly;
        // without a minus sign the later check lowers it to 2147483647.
        if (value > 2147483648LL) value = 2147483648LL;
    }
    if (negative) value = -value;
    if (value > 2147483647LL) value = 2147483647LL;
    return static_cast<int32_t>(value);
}

// ---- app.xml

CZORS_Properties::CZORS_Properties(OOXMLElement* source, CPartBase* part, DocumentSummary& summary)
    : CSDImportHelper(source, part), m_summary(summary)
{}

void CZORS_Properties::RegisterHandlers()
{
    // These children are known but not stored. Of them ExportExtendedProperties writes only the
    // presentation format, and that from the program's own text, so the other values read here do
    // not survive a save.
    for (const DWORD ignored : {El::ep_Template,
                                El::ep_Pages,
                                El::ep_Words,
                                El::ep_Characters,
                                El::ep_PresentationFormat,
                                El::ep_Lines,
                                El::ep_Paragraphs,
                                El::ep_Slides,
                                El::ep_Notes,
                                El::ep_HiddenSlides,
                                El::ep_MMClips,
                                El::ep_ScaleCrop,
                                El::ep_HeadingPairs,
                                El::ep_TitlesOfParts,
                                El::ep_LinksUpToDate,
                                El::ep_CharactersWithSpaces,
                                El::ep_HLinks,
                                El::ep_HyperlinksChanged,
                                El::ep_DigSig,
                                El::ep_DocSecurity})
        AddChildHandler(ignored, &CZORS_Properties::IgnoreChild);
    AddChildHandler(El::ep_Manager, &CZORS_Properties::ReadManager);
    AddChildHandler(El::ep_Company, &CZORS_Properties::ReadCompany);
    AddChildHandler(El::ep_TotalTime, &CZORS_Properties::ReadTotalTime);
    AddChildHandler(El::ep_SharedDoc, &CZORS_Properties::ReadSharedDoc);
    AddChildHandler(El::ep_HyperlinkBase, &CZORS_Properties::ReadHyperlinkBase);
    AddChildHandler(El::ep_Application, &CZORS_Properties::ReadApplication);
    AddChildHandler(El::ep_AppVersion, &CZORS_Properties::ReadAppVersion);
}

int CZORS_Properties::ReadManager(OOXMLElement* e)
{
    m_summary.GetApplication().manager = e->GetText();
    return 1;
}
int CZORS_Properties::ReadCompany(OOXMLElement* e)
{
    m_summary.GetApplication().company = e->GetText();
    return 1;
}
// The value sits behind a pointer so that a missing element differs from a time of 0: the export
// writes p:TotalTime's counterpart only when the pointer is set.
int CZORS_Properties::ReadTotalTime(OOXMLElement* e)
{
    m_summary.GetApplication().totalTime = std::make_unique<int32_t>(LeadingInteger(e->GetText()));
    return 1;
}
// Only the exact texts "true" and "1" count as set; anything else, such as "TRUE", is stored as 0.
int CZORS_Properties::ReadSharedDoc(OOXMLElement* e)
{
    const std::string text = e->GetTextUtf8();
    m_summary.GetApplication().sharedDoc = text == "true" || text == "1" ? 1 : 0;
    return 1;
}
int CZORS_Properties::ReadHyperlinkBase(OOXMLElement* e)
{
    m_summary.GetApplication().hyperlinkBase = e->GetText();
    return 1;
}
int CZORS_Properties::ReadApplication(OOXMLElement* e)
{
    m_summary.GetApplication().application = e->GetText();
    return 1;
}
int CZORS_Properties::ReadAppVersion(OOXMLElement* e)
{
    m_summary.GetApplication().appVersion = e->GetText();
    return 1;
}

// ---- core.xml

CZORS_coreProperties::CZORS_coreProperties(OOXMLElement* source, CPartBase* part, DocumentSummary& summary)
    : CSDImportHelper(source, part), m_summary(summary)
{}

// The children ignored here are the same five that ImportCoreProperties keeps. The two lists have
// to stay in step: a child ignored but not kept is lost on save, and one both stored and kept
// would be written twice.
void CZORS_coreProperties::RegisterHandlers()
{
    AddChildHandler(El::cp_category, &CZORS_coreProperties::ReadCategory);
    AddChildHandler(El::cp_contentStatus, &CZORS_coreProperties::ReadContentStatus);
    AddChildHandler(El::cp_contentType, &CZORS_coreProperties::IgnoreChild);
    AddChildHandler(El::dcterms_created, &CZORS_coreProperties::ReadCreated);
    AddChildHandler(El::dc_creator, &CZORS_coreProperties::ReadCreator);
    AddChildHandler(El::dc_description, &CZORS_coreProperties::ReadDescription);
    AddChildHandler(El::dc_identifier, &CZORS_coreProperties::IgnoreChild);
    AddChildHandler(El::cp_keywords, &CZORS_coreProperties::ReadKeywords);
    AddChildHandler(El::dc_language, &CZORS_coreProperties::IgnoreChild);
    AddChildHandler(El::cp_lastModifiedBy, &CZORS_coreProperties::ReadLastModifiedBy);
    AddChildHandler(El::cp_lastPrinted, &CZORS_coreProperties::IgnoreChild);
    AddChildHandler(El::dcterms_modified, &CZORS_coreProperties::ReadModified);
    AddChildHandler(El::cp_revision, &CZORS_coreProperties::ReadRevision);
    AddChildHandler(El::dc_subject, &CZORS_coreProperties::ReadSubject);
    AddChildHandler(El::dc_title, &CZORS_coreProperties::ReadTitle);
    AddChildHandler(El::cp_version, &CZORS_coreProperties::IgnoreChild);
}

namespace {

// A file's universal time as local time; null when it is no time.
std::unique_ptr<SYSTEMTIME> LocalTimeOf(const OOXMLElement* e)
{
    // The conversion runs only after a successful parse, so a half-read time never reaches the
    // summary.
    SYSTEMTIME utc{}, local{};
    if (!ParseXmlDateTime(e->GetTextUtf8(), utc) || !UniversalToLocalTime(utc, local)) return nullptr;
    return std::make_unique<SYSTEMTIME>(local);
}

} // namespace

int CZORS_coreProperties::ReadCategory(OOXMLElement* e)
{
    m_summary.category = e->GetText();
    return 1;
}
int CZORS_coreProperties::ReadContentStatus(OOXMLElement* e)
{
    m_summary.contentStatus = e->GetText();
    return 1;
}
// A text that is no time answers 0 and leaves the summary's creation time as it was;
// ExportCoreProperties then writes dcterms:created only if there is one.
int CZORS_coreProperties::ReadCreated(OOXMLElement* e)
{
    std::unique_ptr<SYSTEMTIME> time = LocalTimeOf(e);
    if (!time) return 0;
    m_summary.SetCreated(std::move(time));
    return 1;
}
int CZORS_coreProperties::ReadCreator(OOXMLElement* e)
{
    m_summary.creator = e->GetText();
    return 1;
}
int CZORS_coreProperties::ReadDescription(OOXMLElement* e)
{
    m_summary.description = e->GetText();
    return 1;
}
int CZORS_coreProperties::ReadKeywords(OOXMLElement* e)
{
    m_summary.keywords = e->GetText();
    return 1;
}
int CZORS_coreProperties::ReadLastModifiedBy(OOXMLElement* e)
{
    m_summary.lastModifiedBy = e->GetText();
    return 1;
}
// Fails like ReadCreated. The time is for the summary's users only, since ExportCoreProperties
// takes the clock instead of this value.
int CZORS_coreProperties::ReadModified(OOXMLElement* e)
{
    std::unique_ptr<SYSTEMTIME> time = LocalTimeOf(e);
    if (!time) return 0;
    m_summary.SetModifiedTime(std::move(time));
    return 1;
}
// A text without a leading number is stored as revision 0 and does not count as a failure.
int CZORS_coreProperties::ReadRevision(OOXMLElement* e)
{
    m_summary.SetRevision(std::make_unique<int32_t>(LeadingInteger(e->GetText())));
    return 1;
}
int CZORS_coreProperties::ReadSubject(OOXMLElement* e)
{
    m_summary.subject = e->GetText();
    return 1;
}
int CZORS_coreProperties::ReadTitle(OOXMLElement* e)
{
    m_summary.title = e->GetText();
    return 1;
}

int ImportExtendedProperties(OOXMLElement* root, CPartBase& part, DocumentSummary& summary)
{
    if (!root) return 0;
    CZORS_Properties importer(root, &part, summary);
    return importer.Import();
}

int ImportCoreProperties(OOXMLElement* root, CPartBase& part, DocumentSummary& summary)
{
    if (!root) return 0;
    CZORS_coreProperties importer(root, &part, summary);
    const int result = importer.Import();
    // The elements are kept whatever the walk answered, so one unreadable date does not cost the
    // file its language or identifier. The walk's result is still what the caller gets.
    auto kept = std::make_unique<Qel::Shape::OOXml::KeptElements>();
    kept->KeepChildren(
        root, {El::cp_contentType, El::dc_identifier, El::dc_language, El::cp_lastPrinted, El::cp_version});
    // The kept elements are shared together with the package part they came from, and any set from
    // an earlier import is replaced.
    summary.kept = Qel::Shape::OOXml::KeptElements::Share(std::move(kept), root->GetPart());
    return result;
}

// ---- export

namespace {

// An empty text still produces its element, so a property without a value is written as an empty
// child.
void Text(OOXMLElement* root, DWORD type, const CQelStringW& text)
{
    if (OOXMLElement* e = root->AddChild(type)) e->SetText(text.GetString());
}

// Writes a local time as universal time; nothing when it cannot be converted.
void Date(OOXMLElement* root, DWORD type, const SYSTEMTIME& local)
{
    SYSTEMTIME utc{};
    // Converting before adding the child means a failed conversion leaves no empty date element
    // behind.
    if (!LocalToUniversalTime(local, utc)) return;
    if (OOXMLElement* e = root->AddChild(type)) {
        e->SetTextUtf8(FormatXmlDateTime(utc));
        // The core properties standard requires this type attribute on the created and modified
        // dates.
        e->SetAttributeText(At::xsi_type, "dcterms:W3CDTF");
    }
}

} // namespace

// The part matters only for its export record; without one the presentation format is left out and
// everything else is written the same. A missing root is the one case that answers 0.
int ExportExtendedProperties(OOXMLElement* root, CPartBase& part, const DocumentSummary& summary)
{
    if (!root) return 0;
    const DocumentAppInfo& app = summary.GetApplication();
    Text(root, El::ep_Manager, app.manager);
    Text(root, El::ep_Company, app.company);
    // A file save (the caller's export record) names the presentation format.
    if (part.mediaContext && part.mediaContext->record) {
        CQelStringW format;
        format.LoadShortString(QelProgramStringModule(), kPresentationFormatText);
        // The text comes from the program's string resources; when that gives nothing, no element
        // is written.
        if (!format.IsEmpty()) Text(root, El::ep_PresentationFormat, format);
    }
    if (app.totalTime)
        if (OOXMLElement* e = root->AddChild(El::ep_TotalTime))
            e->SetTextUtf8(std::to_string(*app.totalTime));
    // Unlike the total time, this element is written even when the file read had none, then with
    // the summary's current flag.
    if (OOXMLElement* shared = root->AddChild(El::ep_SharedDoc))
        shared->SetTextUtf8(app.sharedDoc ? "true" : "false");
    Text(root, El::ep_HyperlinkBase, app.hyperlinkBase);
    Text(root, El::ep_Application, CQelStringW(kPropertiesApplicationName));
    Text(root, El::ep_AppVersion, CQelStringW(kPropertiesApplicationVersion));
    return 1;
}

int ExportCoreProperties(OOXMLElement* root, CPartBase&, const DocumentSummary& summary)
{
    if (!root) return 0;
    Text(root, El::cp_category, summary.category);
    Text(root, El::cp_contentStatus, summary.contentStatus);
    if (const SYSTEMTIME* created = summary.GetCreated()) Date(root, El::dcterms_created, *created);
    Text(root, El::dc_creator, summary.creator);
    Text(root, El::dc_description, summary.description);
    Text(root, El::cp_keywords, summary.keywords);
    Text(root, El::cp_lastModifiedBy, summary.lastModifiedBy);
    SYSTEMTIME now{};
    GetLocalTime(&now);
    // Fractions of a second are cleared, so the time written is a whole second.
    now.wMilliseconds = 0;
    Date(root, El::dcterms_modified, now);
    // The revision is written as it stands, not counted up by a save, and a summary without one
    // gives 0.
    const int32_t* revision = summary.GetRevision();
    if (OOXMLElement* e = root->AddChild(El::cp_revision))
        e->SetTextUtf8(std::to_string(revision ? *revision : 0));
    Text(root, El::dc_subject, summary.subject);
    Text(root, El::dc_title, summary.title);
    // Puts back the elements ImportCoreProperties set aside, after the ones made from the summary.
    Qel::Shape::OOXml::WriteKeptElements(summary.kept, root);
    return 1;
}

// Both parts are set together, replacing whatever readers the table held for them.
void RegisterPropertiesReaders(PartElementReaders& readers)
{
    readers.extendedProperties = &ImportExtendedProperties;
    readers.coreProperties = &ImportCoreProperties;
}

// The counterpart of RegisterPropertiesReaders; the two tables are separate, so reading and
// writing can be set up independently.
void RegisterPropertiesWriters(PartElementWriters& writers)
{
    writers.extendedProperties = &ExportExtendedProperties;
    writers.coreProperties = &ExportCoreProperties;
}
