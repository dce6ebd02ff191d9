/*
 * Connects the hyperlink and media readers to the document engine's binary cache, the sound
 * gallery and the document's sound list. AddToBinaryCache hands out the cache id by which the file
 * path, the source name and the embedded sound are later requested. RegisterMediaServices has to
 * run first, because it makes sure the engine has a cache and installs the one service object.
 */
#include "formats/ooxml/presentationml/mediaservices.h"

#include "document/model/docengine.h"
#include "document/model/soundlist.h"
#include "document/pages/document.h"
#include "document/render/sliderender.h"
#include "document/shapes/pagetextcontext.h"
#include "formats/catalog/contentslist.h"
#include "ooxml/ooxmlpackage.h"
#include "ooxml/partname.h"
#include "platform/base/convert.h"

#include <string>

int DocumentMediaServices::FindGallerySound(const CQelStringW& name)
{
    // The leading :: picks the free function; without it the method would call itself without end.
    return ::FindGallerySound(name);
}

CQelStringW DocumentMediaServices::GetGallerySoundPath(int index)
{
    return ::GetGallerySoundPath(index);
}

bool DocumentMediaServices::HasBinaryCache()
{
    return GetBinaryCache() != nullptr;
}

int DocumentMediaServices::AddToBinaryCache(OOXML::COOXMLPart* part, bool keepAsFile)
{
    CZorBinCacheManager* cache = GetBinaryCache();
    std::string bytes;
    // A missing cache, a missing part and a failed read all give -2, so callers must treat
    // negative ids as failure.
    if (!cache || !part || FAILED(part->ReadData(bytes))) return -2;
    const int id = cache->Add(bytes.data(), bytes.size());
    if (id < 0) return id;
    const CQelStringW name = part->GetName();
    m_sources[id] = name;
    // A movie is played from a file, which the player asks the cache for
    // when it starts (every request writes a file of its own).
    (void)keepAsFile;
    return id;
}

CQelStringW DocumentMediaServices::GetCachedFilePath(int cacheId, const WCHAR* extension)
{
    CZorBinCacheManager* cache = GetBinaryCache();
    return cache ? cache->GetFilePath(cacheId, extension) : CQelStringW();
}

CQelStringW DocumentMediaServices::GetCachedSourceName(int cacheId)
{
    const auto found = m_sources.find(cacheId);
    return found == m_sources.end() ? CQelStringW() : found->second;
}

void DocumentMediaServices::RegisterEmbeddedSound(CZorDocument& document, int cacheId,
                                                  const CQelStringW& name)
{
    document.GetSoundList()->AddEmbeddedSound(cacheId, name, true);
}

CQelStringW DocumentMediaServices::GetSoundFilePath(CZorDocument& document, const CQelStringW& name)
{
    return document.GetSoundList()->GetSoundFilePath(name, GetBinaryCache());
}

void RegisterMediaServices()
{
    DocEngine* engine = DocEngineObject();
    if (engine && !engine->GetBinCacheManager()) {
        DocEngine::Initialize(*engine);
        StartPageTextServices();
        RegisterSlideImageRenderer();
    }
    // Being static, the object outlives this call, so the pointer handed over stays valid.
    static DocumentMediaServices services;
    SetHyperlinkMediaServices(&services);
}
