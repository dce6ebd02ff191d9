// DocumentSoundList: the sounds a document refers to by name (transitions,
// hyperlinks, theme shows and animations register theirs here and find them
// again when they play): sounds kept in the document's binary cache and
// sounds linked by file path. Entries keep their insertion order and are
// never removed.
#pragma once

#include "foundation/string/qelstring.h"

#include <vector>

class CZorBinCacheManager;

struct DocumentSound
{
    CQelStringW path; // the file of a linked sound, empty for an embedded one
    CQelStringW name; // the key the sound is found by
    int32_t cacheId = -1;
    int32_t embedded = 0;
};

class DocumentSoundList
{
public:
    // The first entry of exactly that name (unit by unit); -1 when none.
    int FindSound(const CQelStringW& name) const;
    bool ContainsSound(const CQelStringW& name) const { return FindSound(name) != -1; }
    // The entry named after the path's file name becomes (or is made as) a
    // linked sound of the path, inserted first or appended.
    void AddLinkedSound(const CQelStringW& path, bool insertFirst);
    // The entry of the name becomes (or is made as) an embedded sound of the
    // cache id, inserted first or appended.
    void AddEmbeddedSound(int32_t cacheId, const CQelStringW& name, bool insertFirst);
    // The file of a sound: a linked sound's path, or for an embedded one the
    // file the binary cache writes for its cache id with the extension of
    // its name. Empty for an unknown name (or no cache).
    CQelStringW GetSoundFilePath(const CQelStringW& name, CZorBinCacheManager* cache) const;
    // The same with the document engine's binary cache.
    CQelStringW GetSoundFilePath(const CQelStringW& name) const;

    const std::vector<DocumentSound>& GetSounds() const { return m_sounds; }

private:
    // "sound<n>.wav" for the first n from the entry count up that no entry
    // is named.
    CQelStringW NewSoundName() const;
    void Insert(DocumentSound sound, bool insertFirst);

    std::vector<DocumentSound> m_sounds;
};
