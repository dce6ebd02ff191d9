// A list style: the ten level records of a:lstStyle (level 0 a:defPPr,
// levels 1-9 a:lvl1pPr to a:lvl9pPr; the text model's outline level n is
// list level n + 1), and each level's conversion into a saved text-model
// paragraph (class 0x30CC), made on demand and kept, from which layout and
// the effective formatting take a level's paragraph data, font and brush.
#pragma once

#include "foundation/memory/shareptr.h"
#include "foundation/params/qelparameterset.h"
#include "shape/core/keptmarkup.h"

#include <map>
#include <memory>

namespace Qel::Shape {
class ImageBrush;
}
class DocTextParagraphProperties;
struct FaceTableKey;

// Converts a level record into a saved paragraph (class 0x30CC) under the
// face table key; non-zero on success. Registered by the conversions of
// document-side records into the text model.
using ListLevelConverter = int (*)(const DocTextParagraphProperties& record, CQelParameterSet& out,
                                   const FaceTableKey* key);
// Null: levels are not converted (the getters answer 0, and "text
// conversions" is reported as a missing service).
void SetListLevelConverter(ListLevelConverter converter);
ListLevelConverter GetListLevelConverter();

class CZorDocTextListStyle
{
public:
    static constexpr int kLevels = 10;

    CZorDocTextListStyle();
    // Level records copied (converted flags clear), conversions shared.
    CZorDocTextListStyle(const CZorDocTextListStyle& other);
    CZorDocTextListStyle& operator=(const CZorDocTextListStyle&) = delete;
    ~CZorDocTextListStyle();

    [[nodiscard]] std::unique_ptr<CZorDocTextListStyle> Clone() const;
    // Takes a copy of the other style's levels and conversions.
    void Assign(const CZorDocTextListStyle& other);

    // The level's record, null when absent (or out of 0-9).
    DocTextParagraphProperties* GetLevelProperties(int level) const;
    // Replaces the level's record; the level's conversion stays until it is
    // cleared or the level is prepared again.
    void SetLevelProperties(int level, std::unique_ptr<DocTextParagraphProperties> record);
    // Drops the level's conversion and clears its record's converted flag.
    void ClearLevel(int level);
    void ClearLevels();

    // Levels the style lacks are taken from the source (the very records,
    // shared); levels both have are completed from the source's. A style
    // without levels becomes a copy of the source. Returns 1.
    int InheritFrom(const CZorDocTextListStyle& source);
    // The same levels with equal records.
    bool LevelsEqual(const CZorDocTextListStyle& other) const;
    // The level's conversion: 0 for an empty style, a level without a record
    // or without a conversion.
    int FindCachedLevel(int level, CQelParameterSet& out) const;

    // The level's paragraph data (0x30CB), font (0x30CD) or brush (0x30C8)
    // of its conversion; 0 and out unchanged when there is none.
    int GetLevelParaDataSet(int level, CQelParameterSet& out) const;
    int GetLevelFontSet(int level, CQelParameterSet& out) const;
    int GetLevelBrushSet(int level, CQelParameterSet& out) const;
    // The image brush of the level's picture bullet, or null.
    Qel::Shape::ImageBrush* GetLevelBulletPicture(int level) const;
    bool IsEmpty() const { return m_levels.empty(); }
    // Converts the level when its record is not converted or has no
    // conversion; a failed conversion is tried again next time.
    void PrepareLevel(int level, const FaceTableKey* key);
    void PrepareLevels(const FaceTableKey* key);

    size_t LevelCount() const { return m_levels.size(); }

    // What the file gave the list that no level holds (its extensions),
    // written back with it; copies share it.
    const Qel::Shape::KeptMarkupPtr& GetKeptMarkup() const { return m_kept; }
    void SetKeptMarkup(Qel::Shape::KeptMarkupPtr kept) { m_kept = std::move(kept); }

private:
    int GetFormatPart(int level, DWORD key, CQelParameterSet& out) const;

    std::map<int, Qel::Memory::SharePtr<DocTextParagraphProperties>> m_levels;
    std::map<int, CQelParameterSet> m_cache;
    Qel::Shape::KeptMarkupPtr m_kept;
};
