/*
 * Builds presentation parts in memory from XML files in the program data folder. Each file is read
 * whole, its text marks are replaced from the string table, and the result is parsed into an
 * element made beforehand. CreateMasterDocument makes parts and relationships, fills the parts,
 * and rewrites the r:id values last, when both the lists and the relationships exist. The
 * free-standing masters and theme go through the same reading and parsing without a package around
 * them.
 */
#include "formats/ooxml/package/basiccatalog.h"

#include "formats/catalog/themecatalog.h"
#include "foundation/string/qelstring.h"
#include "foundation/text/xmlescape.h"
#include "ooxml/ooxmlcreate.h"
#include "ooxml/ooxmldoc.h"
#include "ooxml/ooxmlids.h"
#include "ooxml/ooxmlpackage.h"
#include "ooxml/ooxmlutil.h"
#include "ooxml/saxreader.h"
#include "ooxml/sdobject.h"
#include "platform/base/convert.h"
#include "platform/base/paths.h"
#include "platform/base/readfile.h"
#include "platform/win/resource.h"

#include <cstdlib>
#include <vector>

using namespace OOXML;

namespace {

// The catalogue's files are small; anything larger is not ours.
constexpr size_t kBasicCatalogMaxFile = 1u << 20;
// This also bounds the file numbers: slideLayout1.xml to slideLayout12.xml must all load, since
// one failure makes CreateMasterDocument return null.
constexpr int kBasicCatalogLayouts = 12;

// Parses catalogue XML into a free-standing element of a kind.
OOXML::CSDObjectPtr BasicCatalogParse(const std::string& xml, DWORD type)
{
    // LoadPartXml reports a failure as an empty string, so an unreadable file becomes a null
    // element here.
    if (xml.empty()) return {};
    CSDObjectPtr element = CSDObject::Create(type);
    COOXMLSaxReader reader;
    if (!element || !reader.ParseMemory(xml.data(), xml.size(), element.get())) return {};
    return element;
}

// Fills a part of the theme package with a catalogue file; false when the
// file cannot be read or is not the part's kind.
bool BasicCatalogFill(COOXMLPart* part, const char* file)
{
    // The null test lets a caller pass on the result of CreateRelatedPart untested, as
    // CreateMasterDocument does for the theme.
    if (!part) return false;
    CSDObject* root = part->GetRootElement();
    const std::string xml = CZOR_BasicCatalogManager::LoadPartXml(file);
    if (!root || xml.empty()) return false;
    COOXMLSaxReader reader;
    if (!reader.ParseMemory(xml.data(), xml.size(), root)) return false;
    // Reached only after a complete parse; on any failure CreateMasterDocument drops the whole
    // package, half-filled parts included.
    part->MarkModified();
    return true;
}

// Points the r:id of every entry of a list at the relationship the package
// actually has for the part made for it, in order.
void BasicCatalogRelink(CSDObject* list, DWORD entryType, COOXMLPart* from,
                        const std::vector<COOXMLPart*>& targets)
{
    if (!list) return;
    CSDObjectList entries;
    list->GetChildren(entryType, entries);
    // Entries and parts are paired by position, and a surplus on either side is left alone: with
    // 11 entries and 12 layouts, the twelfth layout gets no entry.
    for (size_t i = 0; i < entries.size() && i < targets.size(); ++i) {
        const CQelStringW id = from->GetRelationshipID(targets[i]);
        entries[i]->SetString(At::r_id, id.GetString());
    }
}

} // namespace

CZOR_BasicCatalogManager* CZOR_BasicCatalogManager::Instance()
{
    static CZOR_BasicCatalogManager manager;
    return &manager;
}

// Goes through the input once from left to right. An inserted text goes straight to the output and
// is not searched again, so marks inside table texts are not resolved.
std::string CZOR_BasicCatalogManager::ResolveTexts(const std::string& xml)
{
    static const std::string kOpen = "{{res:";
    std::string out;
    out.reserve(xml.size());
    size_t at = 0;
    for (;;) {
        const size_t start = xml.find(kOpen, at);
        // With no opening mark, close becomes npos as well, so one test ends the loop both for "no
        // more marks" and for a mark that is never closed.
        const size_t close = start == std::string::npos ? start : xml.find("}}", start);
        if (close == std::string::npos) break;
        out.append(xml, at, start - at);
        // For "{{res:123}}" at position 0, close is 9 and the opening is 6 long, so substr(6, 3)
        // gives "123" and the search goes on at 11.
        const std::string digits = xml.substr(start + kOpen.size(), close - start - kOpen.size());
        // Six digits at most keep the value within 999999, so atoi cannot overflow.
        bool number = !digits.empty() && digits.size() <= 6;
        for (char c : digits)
            number = number && c >= '0' && c <= '9';
        if (number) {
            CQelStringW text;
            text.LoadString(QelProgramStringModule(), static_cast<UINT>(std::atoi(digits.c_str())));
            // Quotes and apostrophes are escaped too, because a mark may stand inside an attribute
            // value.
            AppendXmlEscaped(out, QelUtf16ToUtf8(std::u16string_view(text.GetString(), text.GetLength())),
                             kXmlEscapeQuote | kXmlEscapeApostrophe);
        } else {
            // A mark whose content is not a number is copied unchanged, braces included.
            out.append(xml, start, close + 2 - start);
        }
        at = close + 2;
    }
    out.append(xml, at, std::string::npos);
    return out;
}

std::string CZOR_BasicCatalogManager::LoadPartXml(const char* file)
{
    const std::string folder = QelProgramDataFolder();
    if (folder.empty() || !file) return {};
    std::vector<BYTE> bytes;
    if (FAILED(QelReadRegularFile(folder + "/catalog/default/" + file, kBasicCatalogMaxFile, bytes)))
        return {};
    // The bytes are not converted, while inserted texts are UTF-8, so the catalogue files have to
    // be UTF-8 as well.
    return ResolveTexts(std::string(bytes.begin(), bytes.end()));
}

std::unique_ptr<CThemeDoc> CZOR_BasicCatalogManager::CreateMasterDocument()
{
    Instance();
    auto document = std::make_unique<CThemeDoc>();
    COOXMLPart* main = document->CreateMainPart();
    COOXMLPart* presentation =
        CreateRelatedPart(main, OOX_RELATIONSHIP_OFFICEDOCUMENT, OOX_CONTENTTYPE_PRESENTATION);
    COOXMLPart* master =
        CreateRelatedPart(presentation, OOX_RELATIONSHIP_SLIDEMASTER, OOX_CONTENTTYPE_SLIDEMASTER);
    if (!master) return nullptr;
    // The master, then its layouts (each linked back to it), then its theme.
    std::vector<COOXMLPart*> layouts;
    // The order of creation matters: layout n lands at index n - 1, and BasicCatalogRelink matches
    // it with the list entry at that index.
    for (int n = 1; n <= kBasicCatalogLayouts; ++n) {
        COOXMLPart* layout =
            CreateRelatedPart(master, OOX_RELATIONSHIP_SLIDELAYOUT, OOX_CONTENTTYPE_SLIDELAYOUT);
        const std::string file = "slideLayout" + std::to_string(n) + ".xml";
        if (!layout || AddPart(layout, OOX_RELATIONSHIP_SLIDEMASTER, master).IsEmpty() ||
            !BasicCatalogFill(layout, file.c_str()))
            return nullptr;
        layouts.push_back(layout);
    }
    COOXMLPart* theme = CreateRelatedPart(master, OOX_RELATIONSHIP_THEME, OOX_CONTENTTYPE_THEME);
    if (!BasicCatalogFill(master, "slideMaster.xml") || !BasicCatalogFill(theme, "theme.xml") ||
        !BasicCatalogFill(presentation, "presentation.xml"))
        return nullptr;
    // Relinking has to follow the filling, which brings in the lists together with whatever ids
    // the files contain.
    BasicCatalogRelink(master->GetRootElement()->GetFirstChild(El::p_sldLayoutIdLst), El::p_sldLayoutId,
                       master, layouts);
    BasicCatalogRelink(presentation->GetRootElement()->GetFirstChild(El::p_sldMasterIdLst), El::p_sldMasterId,
                       presentation, {master});
    return document;
}

OOXML::CSDObjectPtr CZOR_BasicCatalogManager::CreateHandoutMaster()
{
    Instance();
    return BasicCatalogParse(LoadPartXml("handoutMaster.xml"), El::p_handoutMaster);
}

OOXML::CSDObjectPtr CZOR_BasicCatalogManager::CreateNotesMaster()
{
    Instance();
    return BasicCatalogParse(LoadPartXml("notesMaster.xml"), El::p_notesMaster);
}

OOXML::CSDObjectPtr CZOR_BasicCatalogManager::CreateTheme()
{
    Instance();
    OOXML::CSDObjectPtr theme = BasicCatalogParse(LoadPartXml("theme.xml"), El::a_theme);
    if (!theme) return theme;
    // The stand-alone theme carries the display names of its theme and schemes.
    auto mapName = [](CSDObject* element) {
        // A missing scheme is skipped and does not fail the theme. The theme made in
        // CreateMasterDocument does not pass through this mapping and keeps the names from the
        // file.
        if (element) element->SetString(At::name, MapThemeName(element->GetString(At::name)).GetString());
    };
    mapName(theme.get());
    if (CSDObject* elements = theme->GetFirstChild(El::a_themeElements)) {
        mapName(elements->GetFirstChild(El::a_clrScheme));
        mapName(elements->GetFirstChild(El::a_fontScheme));
        mapName(elements->GetFirstChild(El::a_fmtScheme));
    }
    return theme;
}
