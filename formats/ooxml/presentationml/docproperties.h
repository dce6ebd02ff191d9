// The document properties of a package: the extended properties
// (docProps/app.xml, root Properties) and the core properties
// (docProps/core.xml, root cp:coreProperties) read into and written from the
// document's summary.
//
// Times stay in coordinated universal time from file to summary and back; a
// time the reader cannot understand fails the core-properties reader (the
// other values read stay). The application name and version written are the
// program's own, never those read.
#pragma once

#include "formats/ooxml/package/elementreaders.h"
#include "formats/ooxml/presentationml/importhelper.h"
#include "platform/base/wintypes.h"

#include <optional>
#include <string_view>

// The program's own name and version as the extended properties carry them.
inline constexpr const WCHAR* kDocumentApplicationName = u"Pellimore Viewer";
inline constexpr const WCHAR* kDocumentApplicationVersion = u"8.0";

// Properties (extended properties) into the summary's application record.
class CZORS_Properties : public CSDImportHelper<CZORS_Properties>
{
public:
    CZORS_Properties(OOXMLElement* source, CPartBase* part, DocumentSummary* target)
        : CSDImportHelper(source, part), m_target(target)
    {}
    void RegisterHandlers() override;

private:
    int ReadText(OOXMLElement* element);
    int ReadTotalTime(OOXMLElement* element);
    int ReadSharedDoc(OOXMLElement* element);

    DocumentSummary* m_target;
};

// cp:coreProperties into the summary.
class CZORS_coreProperties : public CSDImportHelper<CZORS_coreProperties>
{
public:
    CZORS_coreProperties(OOXMLElement* source, CPartBase* part, DocumentSummary* target)
        : CSDImportHelper(source, part), m_target(target)
    {}
    void RegisterHandlers() override;

private:
    int ReadText(OOXMLElement* element);
    int ReadDate(OOXMLElement* element);
    int ReadRevision(OOXMLElement* element);

    DocumentSummary* m_target;
};

// A W3C date and time ("2024-01-02T03:04:05Z", "2024-01-02T05:04:05+02:00",
// "2024-01-02", "2024") as universal time; none when the text is no such
// time or names no real day.
std::optional<SYSTEMTIME> ParseW3CDateTime(std::string_view text);
// The time as "YYYY-MM-DDThh:mm:ssZ".
std::string FormatW3CDateTime(const SYSTEMTIME& time);
// The leading decimal number of the text with an optional sign (0 without
// digits; held at the 32-bit limits).
int32_t LeadingInteger(std::u16string_view text);

// Fill the roots from the summary; 1 when written.
int ExportExtendedProperties(OOXMLElement* root, const DocumentSummary& summary);
int ExportCoreProperties(OOXMLElement* root, const DocumentSummary& summary);

// Registers the readers and writers of both parts.
void RegisterDocumentPropertyReaders();
void RegisterDocumentPropertyWriters();
