/*
 * Keeps an ordered list of sounds keyed by name and turns a name into a file path. Both Add
 * methods look the name up first and rewrite an existing entry in place, changing it between
 * linked and embedded as needed, so insertFirst matters only for a new entry.
 */
#include "document/model/soundlist.h"

#include "document/model/docengine.h"

int DocumentSoundList::FindSound(const CQelStringW& name) const
{
    for (size_t i = 0; i < m_sounds.size(); ++i)
        if (m_sounds[i].name == name) return static_cast<int>(i);
    return -1;
}

CQelStringW DocumentSoundList::NewSoundName() const
{
    CQelStringW name;
    // Ends after at most one more try than there are entries, since they cannot occupy all those
    // names. With two entries, one of them "sound2.wav", the first try is taken and "sound3.wav"
    // is returned.
    for (size_t n = m_sounds.size();; ++n) {
        name.Format(u"sound%d.wav", static_cast<int>(n));
        if (!ContainsSound(name)) return name;
    }
}

void DocumentSoundList::Insert(DocumentSound sound, bool insertFirst)
{
    if (insertFirst)
        m_sounds.insert(m_sounds.begin(), std::move(sound));
    else
        m_sounds.push_back(std::move(sound));
}

void DocumentSoundList::AddLinkedSound(const CQelStringW& path, bool insertFirst)
{
    const WCHAR* text = path.GetString();
    int start = 0;
    // Both separators count, and the last one wins: "a/b\c.wav" gives "c.wav". A path that ends in
    // a separator leaves an empty file name, which is replaced by a generated one on insertion.
    for (int i = 0; i < path.GetLength(); ++i)
        if (text[i] == u'\\' || text[i] == u'/') start = i + 1;
    const CQelStringW fileName = path.Mid(start);
    if (const int index = FindSound(fileName); index != -1) {
        DocumentSound& sound = m_sounds[static_cast<size_t>(index)];
        // The three fields change together, because GetSoundFilePath picks the path or the cache
        // id by the embedded flag.
        sound.cacheId = -1;
        sound.embedded = 0;
        sound.path = path;
        return;
    }
    Insert({path, fileName.IsEmpty() ? NewSoundName() : fileName, -1, 0}, insertFirst);
}

void DocumentSoundList::AddEmbeddedSound(int32_t cacheId, const CQelStringW& name, bool insertFirst)
{
    if (const int index = FindSound(name); index != -1) {
        DocumentSound& sound = m_sounds[static_cast<size_t>(index)];
        sound.cacheId = cacheId;
        sound.embedded = 1;
        sound.path = CQelStringW();
        return;
    }
    Insert({CQelStringW(), name.IsEmpty() ? NewSoundName() : name, cacheId, 1}, insertFirst);
}

CQelStringW DocumentSoundList::GetSoundFilePath(const CQelStringW& name, CZorBinCacheManager* cache) const
{
    const int index = FindSound(name);
    if (index == -1) return CQelStringW();
    const DocumentSound& sound = m_sounds[static_cast<size_t>(index)];
    if (!sound.embedded) return sound.path;
    if (!cache) return CQelStringW();
    // The extension is the text after the name's last dot; the cache keeps
    // only its letters and digits, so a name cannot steer the file elsewhere.
    const WCHAR* text = sound.name.GetString();
    // A separator forgets the dots before it, so "a.b/c" has no extension, while "a.b.wav" gives
    // "wav".
    int dot = -1;
    for (int i = 0; i < sound.name.GetLength(); ++i)
        if (text[i] == u'.')
            dot = i;
        else if (text[i] == u'/' || text[i] == u'\\')
            dot = -1;
    const CQelStringW extension = dot >= 0 ? sound.name.Mid(dot + 1) : CQelStringW();
    return cache->GetFilePath(sound.cacheId, extension.GetString());
}

CQelStringW DocumentSoundList::GetSoundFilePath(const CQelStringW& name) const
{
    // Without a document engine the cache is null: linked sounds still resolve, embedded ones give
    // an empty path.
    DocEngine* engine = DocEngineObject();
    return GetSoundFilePath(name, engine ? engine->GetBinCacheManager() : nullptr);
}
