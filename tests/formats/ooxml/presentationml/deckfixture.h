// An opened presentation package of three slides whose slide parts have
// been read into slide pages of a document: what the presentation element
// importers and exporters see of a package.
#pragma once

#include "document/pages/document.h"
#include "document/pages/slidepage.h"
#include "formats/ooxml/base/filterbase.h"
#include "formats/ooxml/drawingml/hyperlink.h"
#include "formats/ooxml/package/slideparts.h"
#include "ooxml/ooxmldoc.h"
#include "ooxml/ooxmlpackage.h"
#include "platform/base/convert.h"
#include "tests/formats/packagefixtures.h"

#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace FormatsTest {

class DeckFixture
{
public:
    // Opens the fixture package with the extra entries applied.
    explicit DeckFixture(std::vector<Entry> entries = PresentationOfKind(kPresentationMain, 3));

    OOXML::COOXMLPart* Part(const std::string& name);
    OOXML::CSDObject* Root(const std::string& name);
    // Slide n (from 1): its part object and page.
    CSlidePart& Slide(int n) { return *slides.at(static_cast<size_t>(n - 1)); }
    CZorSlidePage* Page(int n);
    // A slide part object reading slide n, registered with the slide pages.
    CSlidePart& Reading(int n);
    // Slide n's p:spTree replaced by the tree of the XML (in the slide's part).
    OOXML::CSDObject* ShapeTree(int n, const std::string& xml);
    // Slide n's parts known to the custom show reader and hyperlinks, all
    // but those listed.
    void Register(std::vector<int> leaveOut = {});
    // Saves the package into the fixture's folder and reads every entry
    // named .xml or .rels back with a strict XML reader: the names of those
    // it refuses (with the reason), or why the package was not saved.
    std::vector<std::string> SavedMarkupNotStrictlyXml();

    TempDir dir;
    CZorDocumentPtr document = CreateDocument();
    std::unique_ptr<OOXML::CPresentationDoc> package;
    std::vector<std::shared_ptr<CSlidePart>> slides;
    SlidePartRegistry slideParts;
    SlidePageRegistry slidePages;
};

void WriteFile(const std::string& path, const std::string& bytes);

// A gallery of one sound ("Applause") and a binary cache in memory whose
// entries are written out on request.
class FakeMediaServices final : public HyperlinkMediaServices
{
public:
    explicit FakeMediaServices(std::string folder) : m_folder(std::move(folder))
    {
        WriteFile(m_folder + "/applause.wav", "RIFF gallery");
        SetHyperlinkMediaServices(this);
    }
    // The services that were registered before come back.
    ~FakeMediaServices() override { SetHyperlinkMediaServices(m_previous); }

    int FindGallerySound(const CQelStringW& name) override
    {
        return QelUtf16ToUtf8(name.GetString()) == "Applause" ? 0 : -1;
    }
    CQelStringW GetGallerySoundPath(int index) override
    {
        return index == 0 ? CQelStringW(QelUtf8ToUtf16(m_folder + "/applause.wav").c_str()) : CQelStringW();
    }
    bool HasBinaryCache() override { return cache; }
    int AddToBinaryCache(OOXML::COOXMLPart* part, bool) override
    {
        std::string bytes;
        if (FAILED(part->ReadData(bytes))) return -2;
        entries[++m_next] = bytes;
        sources[m_next] = part->GetNameUtf8();
        return m_next;
    }
    CQelStringW GetCachedFilePath(int id, const WCHAR* extension) override
    {
        if (!entries.count(id)) return CQelStringW();
        const std::string path = m_folder + "/cache" + std::to_string(id) + "." + QelUtf16ToUtf8(extension);
        WriteFile(path, entries[id]);
        return CQelStringW(QelUtf8ToUtf16(path).c_str());
    }
    // The part's name is the name an entry was cached from.
    CQelStringW GetCachedSourceName(int id) override
    {
        return sources.count(id) ? CQelStringW(QelUtf8ToUtf16(sources[id]).c_str()) : CQelStringW();
    }
    void RegisterEmbeddedSound(CZorDocument&, int id, const CQelStringW& name) override
    {
        registered[QelUtf16ToUtf8(name.GetString())] = id;
    }
    CQelStringW GetSoundFilePath(CZorDocument&, const CQelStringW&) override { return CQelStringW(); }

    bool cache = true;
    std::map<int, std::string> entries;
    std::map<int, std::string> sources;
    std::map<std::string, int> registered;

private:
    HyperlinkMediaServices* m_previous = GetHyperlinkMediaServices();
    std::string m_folder;
    int m_next = 0;
};

} // namespace FormatsTest
