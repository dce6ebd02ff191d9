// Face choice: interning face names into face sets, resolving theme font
// references, and choosing the registered face that draws one character of
// a run (its own face set first, the level style's second, then faces that
// cover the character, then the fixed last resorts).
#pragma once

#include "foundation/string/qelstring.h"
#include "text/fonts/facenametable.h"

class CZorTextFont;

// The face-set index of a set made from one name (by its kind: a reference
// fills its own slot, a face the slots its charsets serve, a face that is not
// installed the Latin slot), -1 for no name.
int InternFaceName(const CQelStringW& name, FaceNameTable& table, const FaceTableKey& key);
// The same from up to four names, each kept only when it suits its slot (a
// face that is not installed suits any); -1
// when all four are empty.
int InternFaceNames(const CQelStringW& symbol, const CQelStringW& latin, const CQelStringW& eastAsian,
                    const CQelStringW& complex, FaceNameTable& table, const FaceTableKey& key);

// Replaces a theme font reference by its theme face; false (name kept) when
// it is no reference or cannot be resolved.
bool ResolveThemeFontRefInPlace(const CQelStringW& altLanguage, CQelStringW& name, const FaceNameTable& table,
                                const CQelStringW& language, WCHAR character, const FaceTableKey& key);
bool ResolveThemeFace(CQelStringW& out, const CQelStringW& altLanguage, const CQelStringW& language,
                      const FaceNameTable& table, const CQelStringW& reference, WCHAR character,
                      const FaceTableKey& key);

// The face a run's sets give a slot: the own set (a), else the style set (b,
// with the East-Asian face standing in for a missing Latin one); the merge set
// (c) records the union. Theme references come back resolved. False when a or
// c is not in the key's list (-1 for a run without faces).
bool ResolveRunFace(FaceNameTable& table, int own, int style, int merge, int slot, WCHAR character,
                    const CQelStringW& language, const CQelStringW& altLanguage, const FaceTableKey& key,
                    CQelStringW& out);
// The registry index of the face that draws the character.
int FontIndexForChar(FaceNameTable& table, int own, int style, int merge, WCHAR character,
                     const CQelStringW& language, const CQelStringW& altLanguage, const FaceTableKey& key);
// False and the run's face name when that face draws the character; true
// when it needs a fallback.
bool RunNeedsFallback(FaceNameTable& table, int own, int style, int merge, WCHAR character,
                      const CQelStringW& language, const CQelStringW& altLanguage, const FaceTableKey& key,
                      CQelStringW& out);
// What the choices for a run's characters read besides the character: the
// key, the run font's three face-set indexes and its languages. A caller that
// asks for many characters of one run builds it once (the languages are read
// from the font then) and hands it to every call.
struct FaceChoiceRun
{
    FaceChoiceRun() = default;
    FaceChoiceRun(const CZorTextFont& font, const FaceTableKey& key);

    FaceTableKey key{};
    int own = -1, style = -1, merge = -1;
    CQelStringW language, altLanguage;
    size_t hash = 0;     // of all the above
    uint64_t serial = 0; // one for each run built (copies share it); 0 for none

    bool operator==(const FaceChoiceRun& o) const
    {
        return key == o.key && own == o.own && style == o.style && merge == o.merge &&
               language == o.language && altLanguage == o.altLanguage;
    }
};
void RunFaceNameForChar(CQelStringW& out, const FaceChoiceRun& run, FaceNameTable& table, WCHAR character);
int RunFaceIndexForChar(const FaceChoiceRun& run, FaceNameTable& table, WCHAR character);
bool RunNeedsFallback(const FaceChoiceRun& run, FaceNameTable& table, WCHAR character, CQelStringW& out);
bool RunFaceWantsBoldStandIn(const FaceChoiceRun& run, FaceNameTable& table, WCHAR character,
                             const CQelStringW& drawn);
// The same choices for a run font's three face-set indexes; a font without a
// face-set index (0x700C) has no set of its own and draws in the default
// face.
void RunFaceNameForChar(CQelStringW& out, const CZorTextFont& font, FaceNameTable& table, WCHAR character,
                        const FaceTableKey& key);
int RunFaceIndexForChar(const CZorTextFont& font, FaceNameTable& table, WCHAR character,
                        const FaceTableKey& key);
bool RunNeedsFallback(const CZorTextFont& font, FaceNameTable& table, WCHAR character,
                      const FaceTableKey& key, CQelStringW& out);
// Whether the face the run names for the character is not installed and is
// drawn by another whose name gives no bold weight where its own gives one
// ("Arial Black" drawn by "Arial"): that face is drawn bold.
bool RunFaceWantsBoldStandIn(const CZorTextFont& font, FaceNameTable& table, WCHAR character,
                             const FaceTableKey& key, const CQelStringW& drawn);
// Replaces the name by one whose face draws the character when it does not.
bool ReplaceFaceForChar(WCHAR character, CQelStringW& name);
// A related registered face that draws the character, or 0.
int CoveringFaceIndex(int slot, WCHAR character, const CQelStringW& name);
int LastResortFaceIndex(int slot, int index, WCHAR character);

// value x percent / 100, rounded half away from zero.
LONG MulPercent(LONG value, LONG percent);
void ScalePointPercent(WORD percent, POINT& point);
