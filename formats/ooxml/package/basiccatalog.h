// The built-in default catalogue: the parts a document gets when no file
// brings them. A new presentation takes the default slide master with its
// twelve layouts and its theme; a document without notes or handout masters
// borrows the default ones when its notes pages or handouts are printed.
//
// The content is program data ("catalog/default/" of the data folder, one
// file per part, written by scripts/make-default-catalog.py). Texts a user
// sees (placeholder names, prompts, layout names, the theme's typeface) are
// written there as "{{res:N}}" and come from the program's string table when
// a part is made; a text the table lacks becomes empty. The parts are built
// in memory with the object model, exactly as if read from a package, so the
// ordinary part import turns them into document objects.
#pragma once

#include "platform/base/wintypes.h"

#include <memory>
#include <string>

#include "ooxml/sdobjectptr.h"

namespace OOXML {
class CThemeDoc;
} // namespace OOXML

class CZOR_BasicCatalogManager
{
public:
    // The process-wide manager, made on first use and kept until exit. Its
    // factories need no instance; it only marks that the catalogue is in use.
    static CZOR_BasicCatalogManager* Instance();
    virtual ~CZOR_BasicCatalogManager() = default;

    // A new theme package in memory: theme manager, presentation, one slide
    // master with twelve layouts and the master's theme. Null when a part of
    // the catalogue cannot be read (missing or damaged data).
    static std::unique_ptr<OOXML::CThemeDoc> CreateMasterDocument();
    // A free-standing p:handoutMaster, p:notesMaster or a:theme; null when its
    // data cannot be read. The stand-alone theme's four names are the
    // display names the theme name mapping gives.
    static OOXML::CSDObjectPtr CreateHandoutMaster();
    static OOXML::CSDObjectPtr CreateNotesMaster();
    static OOXML::CSDObjectPtr CreateTheme();

    // The XML of a catalogue file ("slideMaster.xml") with its texts put in;
    // empty when the file cannot be read.
    static std::string LoadPartXml(const char* file);
    // Puts the string table's texts in place of "{{res:N}}", escaped for XML.
    static std::string ResolveTexts(const std::string& xml);

private:
    CZOR_BasicCatalogManager() = default;
};
