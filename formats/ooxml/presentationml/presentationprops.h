// The presentation properties (p:presentationPr): print settings, slide-show
// settings, the recently used colours and the program's theme-show
// extension.
//
// The theme show's sound is stored in the package with the show (its file
// goes to the document's binary cache on reading and is embedded again on
// writing), never linked to a local file. Every show type is written back,
// the kiosk type with its restart time included.
#pragma once

#include "formats/ooxml/package/elementreaders.h"
#include "formats/ooxml/presentationml/importhelper.h"

struct PrintSettings;
struct RuzuSlideSelection;
struct RuzuTypeSettings;
class RuzuSettings;

// The uri of the theme-show extension of p:presentationPr.
inline constexpr const WCHAR* kThemeRuzuExtensionUri = u"ACF4677E-8BD2-47ae-8A1F-98590045965D";

// At most this many recent colours are kept.
inline constexpr size_t kMaxRecentColors = 10;

class CZOR_PresentationProperties : public CSDImportHelper<CZOR_PresentationProperties>
{
public:
    CZOR_PresentationProperties(OOXMLElement* source, CPartBase* part, PresentationProperties& target)
        : CSDImportHelper(source, part), m_target(target)
    {}
    void RegisterHandlers() override;

private:
    int ReadPrint(OOXMLElement* element);
    int ReadShow(OOXMLElement* element);
    int ReadRecentColors(OOXMLElement* element);
    int ReadExtensions(OOXMLElement* element);

    PresentationProperties& m_target;
};

// p:showPr's children into the show settings.
class CZOR_RuzuProperties : public CSDImportHelper<CZOR_RuzuProperties>
{
public:
    CZOR_RuzuProperties(OOXMLElement* source, CPartBase* part, RuzuSettings& target);
    ~CZOR_RuzuProperties() override;
    void RegisterHandlers() override;

private:
    int ReadShowType(OOXMLElement* element);
    int ReadSelection(OOXMLElement* element);
    int ReadPenColor(OOXMLElement* element);
    RuzuTypeSettings& Type();
    RuzuSlideSelection& Selection();

    RuzuSettings& m_target;
    std::unique_ptr<RuzuTypeSettings> m_type;
    std::unique_ptr<RuzuSlideSelection> m_selection;
};

// Reads p:presentationPr into the properties; 0 when a part of it failed
// (what was read is kept).
int ImportPresentationProperties(OOXMLElement* root, CPartBase& part, PresentationProperties& properties);
// Fills p:presentationPr; 1 when everything was written.
int ExportPresentationProperties(OOXMLElement* root, CPartBase& part,
                                 const PresentationProperties& properties);

void RegisterPresentationPropertyReaders();
void RegisterPresentationPropertyWriters();
