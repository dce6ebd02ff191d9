// p:presentationPr: the print settings, the show settings (kind of show,
// slides shown, pen colour), the recently used colours and the program's
// theme-show extension, to and from the document's PresentationProperties.
// The theme show's sound is stored in the package (never linked to a local
// file); its skin picture too.
#pragma once

#include "formats/ooxml/base/elementreaders.h"
#include "formats/ooxml/base/importhelper.h"

struct RuzuSlideSelection;
struct RuzuTypeSettings;
class RuzuSettings;

// The uri of the theme-show extension.
extern const WCHAR* const kThemeRuzuExtensionUri;

class CZOR_PresentationProperties : public CSDImportHelper<CZOR_PresentationProperties>
{
public:
    CZOR_PresentationProperties(OOXMLElement* source, CPartBase* part, PresentationProperties& target);
    void RegisterHandlers() override;

private:
    int ReadPrint(OOXMLElement* e);
    int ReadRuzu(OOXMLElement* e);
    int ReadRecentColors(OOXMLElement* e);
    int ReadExtensions(OOXMLElement* e);

    PresentationProperties& m_target;
};

class CZOR_RuzuProperties : public CSDImportHelper<CZOR_RuzuProperties>
{
public:
    CZOR_RuzuProperties(OOXMLElement* source, CPartBase* part, RuzuSettings& target);
    ~CZOR_RuzuProperties() override;
    void RegisterHandlers() override;
    int ImportWithAttributes();

private:
    int ReadPresent(OOXMLElement* e);
    int ReadBrowse(OOXMLElement* e);
    int ReadKiosk(OOXMLElement* e);
    int ReadAll(OOXMLElement* e);
    int ReadRange(OOXMLElement* e);
    int ReadCustom(OOXMLElement* e);
    int ReadPen(OOXMLElement* e);
    RuzuTypeSettings& Type();
    RuzuSlideSelection& Selection();

    RuzuSettings& m_target;
    std::unique_ptr<RuzuTypeSettings> m_type;
    std::unique_ptr<RuzuSlideSelection> m_selection;
};

int ImportPresentationProperties(OOXMLElement* root, CPartBase& part, PresentationProperties& properties);
int ExportPresentationProperties(OOXMLElement* root, CPartBase& part,
                                 const PresentationProperties& properties);

void RegisterPresentationPropertiesReaders(PartElementReaders& readers);
void RegisterPresentationPropertiesWriters(PartElementWriters& writers);
