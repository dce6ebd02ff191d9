// The document's property parts: the extended properties (docProps/app.xml)
// and the core properties (docProps/core.xml) to and from the document
// summary. Dates are universal time in the files and local time in the
// summary. The application name and version written are this program's own,
// whatever was read.
#pragma once

#include "formats/ooxml/base/elementreaders.h"
#include "formats/ooxml/base/importhelper.h"

class DocumentSummary;

// The application name and version written into the extended properties.
extern const WCHAR* const kPropertiesApplicationName;
extern const WCHAR* const kPropertiesApplicationVersion;

class CZORS_Properties : public CSDImportHelper<CZORS_Properties>
{
public:
    CZORS_Properties(OOXMLElement* source, CPartBase* part, DocumentSummary& summary);
    void RegisterHandlers() override;

private:
    int ReadManager(OOXMLElement* e);
    int ReadCompany(OOXMLElement* e);
    int ReadTotalTime(OOXMLElement* e);
    int ReadSharedDoc(OOXMLElement* e);
    int ReadHyperlinkBase(OOXMLElement* e);
    int ReadApplication(OOXMLElement* e);
    int ReadAppVersion(OOXMLElement* e);

    DocumentSummary& m_summary;
};

class CZORS_coreProperties : public CSDImportHelper<CZORS_coreProperties>
{
public:
    CZORS_coreProperties(OOXMLElement* source, CPartBase* part, DocumentSummary& summary);
    void RegisterHandlers() override;

private:
    int ReadCategory(OOXMLElement* e);
    int ReadContentStatus(OOXMLElement* e);
    int ReadCreated(OOXMLElement* e);
    int ReadCreator(OOXMLElement* e);
    int ReadDescription(OOXMLElement* e);
    int ReadKeywords(OOXMLElement* e);
    int ReadLastModifiedBy(OOXMLElement* e);
    int ReadModified(OOXMLElement* e);
    int ReadRevision(OOXMLElement* e);
    int ReadSubject(OOXMLElement* e);
    int ReadTitle(OOXMLElement* e);

    DocumentSummary& m_summary;
};

// The leading decimal number of a text with an optional sign (0 when none).
int32_t LeadingInteger(const CQelStringW& text);

int ImportExtendedProperties(OOXMLElement* root, CPartBase& part, DocumentSummary& summary);
int ImportCoreProperties(OOXMLElement* root, CPartBase& part, DocumentSummary& summary);
int ExportExtendedProperties(OOXMLElement* root, CPartBase& part, const DocumentSummary& summary);
// The modified time written is now.
int ExportCoreProperties(OOXMLElement* root, CPartBase& part, const DocumentSummary& summary);

void RegisterPropertiesReaders(PartElementReaders& readers);
void RegisterPropertiesWriters(PartElementWriters& writers);
