/*
 * Opens and saves decks for the editing tests through CZorFilterManager, and restores the shared
 * element reader and writer tables when a test is done. OpenDeck fills a marker's document from a
 * file; SaveDeckParts exports that document, then walks the written package to collect its XML. A
 * DeckFilters should be alive around both.
 */
#include "tests/editing/editingview.h"

#include "app/startup/engines.h"
#include "document/pages/document.h"
#include "formats/filter/filtermanager.h"
#include "formats/ooxml/base/elementreaders.h"
#include "formats/ooxml/presentationml/elementreaderssetup.h"
#include "ooxml/ooxmlpackage.h"
#include "platform/base/convert.h"

#include <set>

namespace EditingTest {

// The member initializers copy the tables at the moment a Saved is made. That happens before the
// constructor body of DeckFilters starts the engines, so the copies hold the earlier state.
struct DeckFilters::Saved
{
    PartElementReaders readers = GetPartElementReaders();
    PartElementWriters writers = GetPartElementWriters();
};

DeckFilters::DeckFilters() : m_saved(std::make_unique<Saved>())
{
    StartDeckEngines();
}

DeckFilters::~DeckFilters()
{
    GetPartElementReaders() = m_saved->readers;
    GetPartElementWriters() = m_saved->writers;
}

bool OpenDeck(CZorMarker& marker, const std::string& path, std::u16string& detected)
{
    CZorFilterManager filters;
    const std::u16string wide = QelUtf8ToUtf16(path);
    WCHAR format[32] = {};
    if (!filters.DetectFormatEx(wide.c_str(), format, 32)) return false;
    // Set as soon as the format is recognised, so the caller has it even when the import then
    // fails.
    detected = format;
    if (!filters.ImportEx(&marker, wide.c_str(), format, u"", 260)) return false;
    if (!marker.GetDocument() || !marker.GetDocument()->GetPresentation()) return false;
    marker.AttachDocument(marker.GetDocument());
    return true;
}

std::map<std::string, std::string> SaveDeckParts(CZorMarker& marker, const std::string& path,
                                                 const std::u16string& format)
{
    std::map<std::string, std::string> parts;
    CZorFilterManager filters;
    if (!filters.Export(&marker, QelUtf8ToUtf16(path).c_str(), format.c_str(), nullptr)) return parts;
    OOXML::COOXMLPackage package;
    if (FAILED(package.OpenUtf8(path))) return parts;
    // Parts can refer back to one another, so each is marked as seen when queued; otherwise a
    // cycle would never end. The root is marked from the start.
    std::set<OOXML::COOXMLPart*> seen{package.GetRootPart()};
    std::vector<OOXML::COOXMLPart*> queue{package.GetRootPart()};
    while (!queue.empty()) {
        OOXML::COOXMLPart* part = queue.back();
        queue.pop_back();
        const std::string& name = part->GetNameUtf8();
        const std::string& type = part->GetContentTypeUtf8();
        // Parts left out of the result still have their relationships followed below, so XML
        // reached only through them is found.
        if (type.find("xml") != std::string::npos && name.find("docProps") == std::string::npos)
            (void)part->ReadData(parts[name]);
        for (int i = 0; i < part->GetRelationshipCount(); ++i) {
            OOXML::COOXMLRelationship rel;
            if (!part->GetRelationshipAt(i, &rel)) continue;
            OOXML::COOXMLPart* target = part->GetPartByID(rel.id.GetString());
            if (target && seen.insert(target).second) queue.push_back(target);
        }
    }
    return parts;
}

} // namespace EditingTest
