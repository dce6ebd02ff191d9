// The program's media services for hyperlink sounds, transition sounds and
// shape media: stored sounds and movies go into the document engine's binary
// cache and are written out through its private unique files; named sounds
// are kept in the document's sound list. Built-in sounds are looked up in the
// program's sound gallery by name; one the gallery lacks is read from the
// bytes the file stores with it.
#pragma once

#include "formats/ooxml/drawingml/hyperlink.h"

#include <map>

class DocumentMediaServices final : public HyperlinkMediaServices
{
public:
    int FindGallerySound(const CQelStringW& name) override;
    CQelStringW GetGallerySoundPath(int index) override;
    bool HasBinaryCache() override;
    int AddToBinaryCache(OOXML::COOXMLPart* part, bool keepAsFile) override;
    CQelStringW GetCachedFilePath(int cacheId, const WCHAR* extension) override;
    CQelStringW GetCachedSourceName(int cacheId) override;
    void RegisterEmbeddedSound(CZorDocument& document, int cacheId, const CQelStringW& name) override;
    CQelStringW GetSoundFilePath(CZorDocument& document, const CQelStringW& name) override;

private:
    // The package part each cache entry was read from.
    std::map<int, CQelStringW> m_sources;
};

// Gives the document engine its binary cache (initialising the engine when
// nobody has) and makes the program's media services the process-wide ones.
void RegisterMediaServices();
