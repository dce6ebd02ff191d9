#include "formats/ooxml/presentationml/docproperties.h"

#include "document/docsummary.h"
#include "ooxml/ooxmlids.h"
#include "ooxml/sdobject.h"
#include "platform/base/convert.h"
#include "platform/base/datetime.h"

#include <cstdio>
#include <ctime>
#include <memory>
#include <string>

namespace El = OOXML::El;
namespace At = OOXML::At;

// ---- values

namespace {

// Reads exactly count digits at pos.
bool Digits(std::string_view text, size_t& pos, size_t count, int& value)
{
    if (pos + count > text.size()) return false;
    value = 0;
    for (size_t i = 0; i < count; ++i) {
        const char c = text[pos + i];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    pos += count;
    return true;
}

bool Expect(std::string_view text, size_t& pos, char c)
{
    if (pos >= text.size() || text[pos] != c) return false;
    ++pos;
    return true;
}

} // namespace

std::optional<SYSTEMTIME> ParseW3CDateTime(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\n'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n'))
        text.remove_suffix(1);
    size_t pos = 0;
    int year = 0, month = 1, day = 1, hour = 0, minute = 0, second = 0, millis = 0, offset = 0;
    if (!Digits(text, pos, 4, year)) return std::nullopt;
    if (pos < text.size() && (!Expect(text, pos, '-') || !Digits(text, pos, 2, month))) return std::nullopt;
    if (pos < text.size() && (!Expect(text, pos, '-') || !Digits(text, pos, 2, day))) return std::nullopt;
    if (pos < text.size()) {
        if (!Expect(text, pos, 'T') || !Digits(text, pos, 2, hour) || !Expect(text, pos, ':') ||
            !Digits(text, pos, 2, minute))
            return std::nullopt;
        if (pos < text.size() && text[pos] == ':') {
            ++pos;
            if (!Digits(text, pos, 2, second)) return std::nullopt;
            if (pos < text.size() && text[pos] == '.') {
                ++pos;
                int scale = 100;
                const size_t start = pos;
                while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
                    millis += (text[pos] - '0') * scale;
                    scale /= 10;
                    ++pos;
                }
                if (pos == start) return std::nullopt;
            }
        }
        // The zone: Z, +hh:mm or -hh:mm; a time without one is taken as
        // universal time.
        if (pos < text.size()) {
            if (text[pos] == 'Z') {
                ++pos;
            } else if (text[pos] == '+' || text[pos] == '-') {
                const int sign = text[pos] == '-' ? -1 : 1;
                ++pos;
                int oh = 0, om = 0;
                if (!Digits(text, pos, 2, oh) || !Expect(text, pos, ':') || !Digits(text, pos, 2, om) ||
                    oh > 14 || om > 59)
                    return std::nullopt;
                offset = sign * (oh * 60 + om);
            }
        }
        if (pos != text.size()) return std::nullopt;
    }
    if (year < 1601 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 ||
        second > 60)
        return std::nullopt;
    if (second == 60) second = 59; // a leap second reads as the last second of its minute
    tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    // The day must exist (30 February does not).
    tm check = fields;
    const time_t local = timegm(&check);
    if (check.tm_mday != day || check.tm_mon != month - 1) return std::nullopt;
    const time_t universal = local - static_cast<time_t>(offset) * 60;
    tm utc{};
    if (!gmtime_r(&universal, &utc) || utc.tm_year + 1900 < 1601 || utc.tm_year + 1900 > 30827)
        return std::nullopt;
    SYSTEMTIME result{};
    result.wYear = static_cast<WORD>(utc.tm_year + 1900);
    result.wMonth = static_cast<WORD>(utc.tm_mon + 1);
    result.wDayOfWeek = static_cast<WORD>(utc.tm_wday);
    result.wDay = static_cast<WORD>(utc.tm_mday);
    result.wHour = static_cast<WORD>(utc.tm_hour);
    result.wMinute = static_cast<WORD>(utc.tm_min);
    result.wSecond = static_cast<WORD>(utc.tm_sec);
    result.wMilliseconds = static_cast<WORD>(millis);
    return result;
}

std::string FormatW3CDateTime(const SYSTEMTIME& time)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04u-%02u-%02uT%02u:%02u:%02uZ", unsigned(time.wYear) % 10000u,
                  unsigned(time.wMonth) % 100u, unsigned(time.wDay) % 100u, unsigned(time.wHour) % 100u,
                  unsigned(time.wMinute) % 100u, unsigned(time.wSecond) % 100u);
    return buffer;
}

int32_t LeadingInteger(std::u16string_view text)
{
    size_t pos = 0;
    bool negative = false;
    if (pos < text.size() && (text[pos] == u'-' || text[pos] == u'+')) negative = text[pos++] == u'-';
    int64_t value = 0;
    for (; pos < text.size() && text[pos] >= u'0' && text[pos] <= u'9'; ++pos) {
        value = value * 10 + (text[pos] - u'0');
        if (value > int64_t(INT32_MAX) + 1) value = int64_t(INT32_MAX) + 1;
    }
    if (negative) return static_cast<int32_t>(-value);
    return value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(value);
}

// ---- import

void CZORS_Properties::RegisterHandlers()
{
    // Every child of the standard is known; seven are kept.
    for (const DWORD type : {El::ep_Template,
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
        AddChildHandler(type, &CZORS_Properties::IgnoreChild);
    for (const DWORD type :
         {El::ep_Manager, El::ep_Company, El::ep_HyperlinkBase, El::ep_Application, El::ep_AppVersion})
        AddChildHandler(type, &CZORS_Properties::ReadText);
    AddChildHandler(El::ep_TotalTime, &CZORS_Properties::ReadTotalTime);
    AddChildHandler(El::ep_SharedDoc, &CZORS_Properties::ReadSharedDoc);
}

int CZORS_Properties::ReadText(OOXMLElement* element)
{
    if (!element) return 0;
    if (!m_target) return 1;
    DocumentAppInfo& app = m_target->GetApplication();
    CQelStringW* field = nullptr;
    switch (element->GetType()) {
    case El::ep_Manager:
        field = &app.manager;
        break;
    case El::ep_Company:
        field = &app.company;
        break;
    case El::ep_HyperlinkBase:
        field = &app.hyperlinkBase;
        break;
    case El::ep_Application:
        field = &app.application;
        break;
    case El::ep_AppVersion:
        field = &app.appVersion;
        break;
    default:
        return 1;
    }
    *field = element->GetText();
    return 1;
}

int CZORS_Properties::ReadTotalTime(OOXMLElement* element)
{
    if (!element) return 0;
    if (m_target) {
        const CQelStringW text = element->GetText();
        m_target->GetApplication().totalTime = std::make_unique<int32_t>(
            LeadingInteger(std::u16string_view(text.GetString(), text.GetLength())));
    }
    return 1;
}

int CZORS_Properties::ReadSharedDoc(OOXMLElement* element)
{
    if (!element) return 0;
    if (m_target) {
        std::string text = element->GetTextUtf8();
        while (!text.empty() && (text.back() == ' ' || text.back() == '\n'))
            text.pop_back();
        m_target->GetApplication().sharedDoc = text == "true" || text == "1" ? 1 : 0;
    }
    return 1;
}

void CZORS_coreProperties::RegisterHandlers()
{
    for (const DWORD type :
         {El::cp_contentType, El::dc_identifier, El::dc_language, El::cp_lastPrinted, El::cp_version})
        AddChildHandler(type, &CZORS_coreProperties::IgnoreChild);
    for (const DWORD type : {El::cp_category, El::cp_contentStatus, El::dc_creator, El::dc_description,
                             El::cp_keywords, El::cp_lastModifiedBy, El::dc_subject, El::dc_title})
        AddChildHandler(type, &CZORS_coreProperties::ReadText);
    AddChildHandler(El::dcterms_created, &CZORS_coreProperties::ReadDate);
    AddChildHandler(El::dcterms_modified, &CZORS_coreProperties::ReadDate);
    AddChildHandler(El::cp_revision, &CZORS_coreProperties::ReadRevision);
}

int CZORS_coreProperties::ReadText(OOXMLElement* element)
{
    if (!element) return 0;
    if (!m_target) return 1;
    CQelStringW* field = nullptr;
    switch (element->GetType()) {
    case El::cp_category:
        field = &m_target->category;
        break;
    case El::cp_contentStatus:
        field = &m_target->contentStatus;
        break;
    case El::dc_creator:
        field = &m_target->creator;
        break;
    case El::dc_description:
        field = &m_target->description;
        break;
    case El::cp_keywords:
        field = &m_target->keywords;
        break;
    case El::cp_lastModifiedBy:
        field = &m_target->lastModifiedBy;
        break;
    case El::dc_subject:
        field = &m_target->subject;
        break;
    case El::dc_title:
        field = &m_target->title;
        break;
    default:
        return 1;
    }
    *field = element->GetText();
    return 1;
}

int CZORS_coreProperties::ReadDate(OOXMLElement* element)
{
    if (!element) return 0;
    const std::optional<SYSTEMTIME> time = ParseW3CDateTime(element->GetTextUtf8());
    if (!time) return 0;
    if (!m_target) return 1;
    // The file's universal time is kept as it is.
    if (element->GetType() == El::dcterms_created)
        m_target->SetCreated(std::make_unique<SYSTEMTIME>(*time));
    else
        m_target->SetModifiedTime(std::make_unique<SYSTEMTIME>(*time));
    return 1;
}

int CZORS_coreProperties::ReadRevision(OOXMLElement* element)
{
    if (!element) return 0;
    if (m_target) {
        const CQelStringW text = element->GetText();
        m_target->SetRevision(std::make_unique<int32_t>(
            LeadingInteger(std::u16string_view(text.GetString(), text.GetLength()))));
    }
    return 1;
}

// ---- export

namespace {

bool WriteText(OOXMLElement* root, DWORD type, const CQelStringW& text)
{
    OOXMLElement* element = root->AddChild(type);
    return element && element->SetText(text.GetString());
}

bool WriteDate(OOXMLElement* root, DWORD type, const SYSTEMTIME& time)
{
    OOXMLElement* element = root->AddChild(type);
    if (!element) return false;
    element->SetString(At::xsi_type, u"dcterms:W3CDTF");
    return element->SetTextUtf8(FormatW3CDateTime(time));
}

} // namespace

int ExportExtendedProperties(OOXMLElement* root, const DocumentSummary& summary)
{
    if (!root) return 0;
    const DocumentAppInfo& app = summary.GetApplication();
    bool ok = WriteText(root, El::ep_Manager, app.manager) && WriteText(root, El::ep_Company, app.company);
    if (app.totalTime)
        ok = WriteText(root, El::ep_TotalTime,
                       CQelStringW(QelUtf8ToUtf16(std::to_string(*app.totalTime)).c_str())) &&
             ok;
    ok = WriteText(root, El::ep_SharedDoc, CQelStringW(app.sharedDoc ? u"true" : u"false")) && ok;
    ok = WriteText(root, El::ep_HyperlinkBase, app.hyperlinkBase) && ok;
    ok = WriteText(root, El::ep_Application, CQelStringW(kDocumentApplicationName)) && ok;
    ok = WriteText(root, El::ep_AppVersion, CQelStringW(kDocumentApplicationVersion)) && ok;
    return ok ? 1 : 0;
}

int ExportCoreProperties(OOXMLElement* root, const DocumentSummary& summary)
{
    if (!root) return 0;
    bool ok = WriteText(root, El::cp_category, summary.category);
    ok = WriteText(root, El::cp_contentStatus, summary.contentStatus) && ok;
    if (const SYSTEMTIME* created = summary.GetCreated())
        ok = WriteDate(root, El::dcterms_created, *created) && ok;
    ok = WriteText(root, El::dc_creator, summary.creator) && ok;
    ok = WriteText(root, El::dc_description, summary.description) && ok;
    ok = WriteText(root, El::cp_keywords, summary.keywords) && ok;
    ok = WriteText(root, El::cp_lastModifiedBy, summary.lastModifiedBy) && ok;
    // The modified time is the time of this save.
    SYSTEMTIME now{};
    GetSystemTime(&now);
    ok = WriteDate(root, El::dcterms_modified, now) && ok;
    const int32_t revision = summary.GetRevision() ? *summary.GetRevision() : 0;
    ok =
        WriteText(root, El::cp_revision, CQelStringW(QelUtf8ToUtf16(std::to_string(revision)).c_str())) && ok;
    ok = WriteText(root, El::dc_subject, summary.subject) && ok;
    ok = WriteText(root, El::dc_title, summary.title) && ok;
    return ok ? 1 : 0;
}

// ---- registration

void RegisterDocumentPropertyReaders()
{
    PartElementReaders& readers = GetPartElementReaders();
    readers.extendedProperties = [](OOXMLElement* root, CPartBase& part, DocumentSummary& summary) {
        if (!root || root->GetType() != El::ep_Properties) return 0;
        CZORS_Properties importer(root, &part, &summary);
        return importer.Import();
    };
    readers.coreProperties = [](OOXMLElement* root, CPartBase& part, DocumentSummary& summary) {
        if (!root || root->GetType() != El::cp_coreProperties) return 0;
        CZORS_coreProperties importer(root, &part, &summary);
        return importer.Import();
    };
}

void RegisterDocumentPropertyWriters()
{
    PartElementWriters& writers = GetPartElementWriters();
    writers.extendedProperties = [](OOXMLElement* root, CPartBase&, const DocumentSummary& summary) {
        return ExportExtendedProperties(root, summary);
    };
    writers.coreProperties = [](OOXMLElement* root, CPartBase&, const DocumentSummary& summary) {
        return ExportCoreProperties(root, summary);
    };
}
