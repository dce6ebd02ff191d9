// The text engine's font manager: the registry of the faces the engine knows
// (CZorTextFontNames: one entry per face name with the charsets it is taken
// to support and its kind), the coverage bitmaps of the faces, and the
// face-name table. One per process (TextFontManagerObject).
#pragma once

#include "foundation/string/qelstring.h"
#include "text/fonts/facenametable.h"

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

// Kinds of a registered face.
constexpr int ZorFaceInstalled = 4;
constexpr int ZorFaceOpenTypeCff = 0x10000;

// All eighteen charsets.
constexpr DWORD ZorAllCharsets = 0x3FFFF;

struct ZorFaceEntry
{
    DWORD charsets = 0;
    CQelStringW name;
    std::vector<WORD> sizes; // point sizes of a raster face
    int kind = ZorFaceInstalled;
    int isPrivate = 0;
};

class CZorTextFontNames
{
public:
    CZorTextFontNames();
    virtual ~CZorTextFontNames();
    CZorTextFontNames(const CZorTextFontNames&) = delete;
    CZorTextFontNames& operator=(const CZorTextFontNames&) = delete;

    // The position of the face in the registry (in the order of
    // registration); -1 when not registered.
    int FindFace(const WCHAR* name);
    // 1 when the face is registered (already or now); 0 when the font system
    // does not know it.
    int AddFace(const WCHAR* name);
    // The face's charset mask, registering it first; 0 when it cannot be.
    DWORD GetFaceFlags(const WCHAR* name);
    int GetFaceName(int index, CQelStringW& out) const;
    int IsPrivateFace(const WCHAR* name);
    void MeasureFace(ZorFaceEntry& entry);
    int GetFaceCount() const { return int(m_faces.size()); }

private:
    std::unordered_map<std::u16string, int> m_cache;
    std::vector<ZorFaceEntry> m_faces;
};

class CZorTextFontManager : public CZorTextFontNames
{
public:
    CZorTextFontManager();
    ~CZorTextFontManager() override;

    FaceNameTable& GetFaceNameTable() { return m_table; }
    // The coverage bitmap of a face, built on first use.
    const std::vector<BYTE>& Coverage(const CQelStringW& face);
    // FaceIndexOf's answers by name and slot: registered faces keep their
    // places, so an answer stays right for the life of the registry.
    std::map<std::pair<std::u16string, int>, int>& FaceIndexes() { return m_faceIndexes; }

private:
    std::map<CQelStringW, std::vector<BYTE>> m_coverage;
    std::map<std::pair<std::u16string, int>, int> m_faceIndexes;
    FaceNameTable m_table;
};

// The process-wide font manager (made on first use) and its release.
CZorTextFontManager* TextFontManagerObject();
void* CreateTextFontManager();
void ReleaseTextFontManager();

// The font slot of a character: 0 for the paragraph mark.
int FontSlotOfChar(WCHAR unit);

// Glyph coverage and fallback faces.
// True when the registered face at the index has a glyph for the unit (units
// of U+F020-F0FF are tested as their low byte).
bool FaceCoversChar(int index, WCHAR unit);
// The face to use for a face that may be missing: itself when installed,
// else the substitute the font rules name, else (Latin) the face the
// desktop draws for it when that is no CJK face, else "Arial", or the
// default non-Latin face; false when the fallback is the last one.
bool FaceFallbackName(int slot, const CQelStringW& name, CQelStringW& out);
// One step of the list of faces of the same class as the face.
bool NextClassFontName(int slot, const CQelStringW& name, CQelStringW& out, int& position, int& state);
// The registry index of the face (registering it), else of its fallback
// face, else 0.
int FaceIndexOf(const CQelStringW& name, int slot);
