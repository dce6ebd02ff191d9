/*
 * Keeps the registry of font faces and decides, for a face name or a character, which registered
 * face serves it and what that face covers. A face is known by its position in a vector that is
 * only appended to; FaceIndexOf hands out these positions and FaceCoversChar takes them.
 * FaceIndexOf looks the name up, then tries to register it, then asks FaceFallbackName for a
 * substitute, and remembers the outcome by name and slot. Coverage bitmaps are built on first
 * request and held by the same manager, so they end together with the registry.
 */
#include "text/fonts/fontmanager.h"

#include "platform/gdiplus/fontinfo.h"
#include "platform/gdiplus/text.h"
#include "text/fonts/glyphcoverage.h"
#include "text/fonts/privatefonts.h"
#include "text/fonts/scriptclass.h"
#include "text/fonts/textengine.h"
#include "text/fonts/textstrings.h"

#include <algorithm>

namespace {

std::u16string Key(const WCHAR* name)
{
    return name ? std::u16string(name) : std::u16string();
}

int DrawingSlot(int slot)
{
    return slot == FontSlotEastAsian ? QEL_DR_EAST_ASIAN : QEL_DR_ANY_SLOT;
}

} // namespace

// CZorTextFontNames

CZorTextFontNames::CZorTextFontNames()
{
    (void)QelDRInitFontInformationSimple();
    // The private faces come first, in the order the private fonts list them.
    for (const LOGFONTW& font : CZorPrivateFontManager::Instance()->GetLogicalFonts()) {
        // A name listed twice keeps its first position, because the lookup already sees the
        // entries pushed so far.
        if (FindFace(font.lfFaceName) >= 0) continue;
        ZorFaceEntry entry;
        entry.name = font.lfFaceName;
        // Bit 0 is set in both cases, bit 2 only for charset numbers from 128 up: ANSI (0) gives
        // 0x1, Shift-JIS (128) gives 0x5.
        entry.charsets = 0x1 | ((font.lfCharSet & 0x80) ? 0x4 : 0);
        entry.kind = ZorFaceInstalled;
        entry.isPrivate = 1;
        m_faces.push_back(std::move(entry));
    }
    for (ZorFaceEntry& entry : m_faces)
        MeasureFace(entry);
    m_cache.reserve(200);
}

CZorTextFontNames::~CZorTextFontNames()
{
    // Pairs with the initialisation in the constructor. As a base destructor it runs after the
    // derived manager's bitmaps and remembered indexes are gone.
    QelDRDestroyFontInformationSimple();
}

int CZorTextFontNames::FindFace(const WCHAR* name)
{
    const std::u16string key = Key(name);
    // Only hits are cached. A stored -1 would hide a face that AddFace registers later, while a
    // stored position cannot go stale because entries are never removed or moved.
    auto cached = m_cache.find(key);
    if (cached != m_cache.end()) return cached->second;
    for (size_t i = 0; i < m_faces.size(); ++i) {
        if (m_faces[i].name.IsEqual(key.c_str())) {
            m_cache.emplace(key, int(i));
            return int(i);
        }
    }
    return -1;
}

int CZorTextFontNames::AddFace(const WCHAR* name)
{
    if (!name || !*name) return 0;
    if (FindFace(name) >= 0) return 1;
    // Faces the drawing layer can draw: installed (OpenType faces with
    // PostScript outlines among them), mapped by the font rules, or private.
    const Qel::Gdiplus::FontFamily family(name);
    const bool isPrivate = CZorPrivateFontManager::Instance()->IsPrivateFont(name);
    // A private face is accepted even when the drawing layer reports no such family.
    if (!family.IsAvailable() && !isPrivate) return 0;
    ZorFaceEntry entry;
    // Faces registered here claim every charset, unlike the private ones from the constructor,
    // whose mask comes from their LOGFONT.
    entry.charsets = ZorAllCharsets;
    entry.name = name;
    entry.kind = ZorFaceInstalled;
    entry.isPrivate = isPrivate ? 1 : 0;
    // Appended: the position of a registered face never changes, so the
    // indexes the face choice hands out stay valid.
    MeasureFace(entry);
    m_faces.push_back(std::move(entry));
    return 1;
}

DWORD CZorTextFontNames::GetFaceFlags(const WCHAR* name)
{
    int index = FindFace(name);
    // AddFace tells only success, so the position needs a second lookup.
    if (index < 0 && AddFace(name)) index = FindFace(name);
    return index < 0 ? 0 : m_faces[size_t(index)].charsets;
}

int CZorTextFontNames::GetFaceName(int index, CQelStringW& out) const
{
    // On a bad index out keeps its old content.
    if (index < 0 || size_t(index) >= m_faces.size()) return 0;
    out = m_faces[size_t(index)].name;
    return 1;
}

int CZorTextFontNames::IsPrivateFace(const WCHAR* name)
{
    // Asks without registering, unlike GetFaceFlags, so an unregistered name answers 0.
    const int index = FindFace(name);
    return index < 0 ? 0 : m_faces[size_t(index)].isPrivate;
}

void CZorTextFontNames::MeasureFace(ZorFaceEntry& entry)
{
    WORD sizes[64];
    const int count = QelDRGetRasterSizesSimple(entry.name, sizes, 64);
    entry.sizes.assign(sizes, sizes + count);
}

// CZorTextFontManager

CZorTextFontManager::CZorTextFontManager() = default;
CZorTextFontManager::~CZorTextFontManager() = default;

const std::vector<BYTE>& CZorTextFontManager::Coverage(const CQelStringW& face)
{
    // Map nodes do not move, so the returned reference stays valid while other faces are added. A
    // face that covers nothing gets its all-zero bitmap stored too and is not read again.
    auto it = m_coverage.find(face);
    if (it == m_coverage.end()) {
        std::vector<BYTE> bitmap;
        BuildCoverage(face, bitmap);
        it = m_coverage.emplace(face, std::move(bitmap)).first;
    }
    return it->second;
}

void* CreateTextFontManager()
{
    return QelNewProcessObject<CZorTextFontManager>();
}

CZorTextFontManager* TextFontManagerObject()
{
    return TextEngineInstance<CZorTextFontManager>(&CreateTextFontManager);
}

void ReleaseTextFontManager()
{
    ReleaseTextEngineObject<CZorTextFontManager>(&CreateTextFontManager);
}

int FontSlotOfChar(WCHAR unit)
{
    return unit == 0xFFFF ? FontSlotEastAsian : TextFontSlotOf(unit);
}

// Coverage and fallbacks

bool FaceCoversChar(int index, WCHAR unit)
{
    CZorTextFontManager& manager = *TextFontManagerObject();
    CQelStringW name;
    if (!manager.GetFaceName(index, name)) return false;
    const std::vector<BYTE>& bitmap = manager.Coverage(name);
    // For example U+F041 becomes 0x41 (65), which is byte 8, mask 0x40.
    const unsigned u = unit >= 0xF020 && unit <= 0xF0FF ? unsigned(unit & 0xFF) : unsigned(unit);
    return (bitmap[u / 8] & (0x80u >> (u % 8))) != 0;
}

bool FaceFallbackName(int slot, const CQelStringW& name, CQelStringW& out)
{
    if (QelDRFontExistSimple(DrawingSlot(slot), name)) {
        out = name;
        return true;
    }
    WCHAR buffer[QEL_DR_FACE_BUFFER];
    // An empty answer from the rules ends the search with false and an empty out, which
    // FaceIndexOf checks for.
    if (QelDRGetFontNameSimple(DrawingSlot(slot), name, buffer)) {
        out = buffer;
        return !out.IsEmpty();
    }
    if (slot == FontSlotLatin) {
        // The face the desktop itself draws for it (its widths are usually
        // closer than a fixed face's), never one made for CJK text.
        if (QelDRGetMatchFontNameSimple(name, buffer)) {
            out = buffer;
            return true;
        }
        // Arial is offered only to other names; offering it for itself would name the missing face
        // again.
        if (!name.IsEqual(u"Arial")) {
            out = u"Arial";
            return true;
        }
        static const CQelStringW lastLatin = TextEngineString(IDS_TEXT_FACE_LAST_RESORT_LATIN);
        out = lastLatin;
        return false;
    }
    static const CQelStringW nonLatin = TextEngineString(IDS_TEXT_FACE_NON_LATIN);
    out = nonLatin;
    // False when the missing face is already the default, so a caller that follows fallbacks knows
    // to stop.
    return !(name == nonLatin);
}

bool NextClassFontName(int slot, const CQelStringW& name, CQelStringW& out, int& position, int& state)
{
    WCHAR buffer[QEL_DR_FACE_BUFFER];
    // Position and state carry the walk between calls, so the caller keeps both and passes them
    // back unchanged.
    if (!QelDRGetClassFontNameSimple(DrawingSlot(slot), name, buffer, &position, &state) || !buffer[0])
        return false;
    out = buffer;
    return true;
}

int FaceIndexOf(const CQelStringW& name, int slot)
{
    CZorTextFontManager& manager = *TextFontManagerObject();
    // The registry is asked before the remembered answers, so a face registered meanwhile under
    // its own name wins over a fallback stored for it.
    int index = manager.FindFace(name);
    if (index >= 0) return index;
    // A face that is not installed is looked for once: asking the system for
    // it and its fallback again for every character made text slow.
    const std::pair<std::u16string, int> key(name.GetString(), slot);
    const auto known = manager.FaceIndexes().find(key);
    if (known != manager.FaceIndexes().end()) return known->second;
    if (manager.AddFace(name)) index = manager.FindFace(name);
    if (index < 0) {
        CQelStringW fallback;
        FaceFallbackName(slot, name, fallback);
        // A fallback equal to the name is pointless here, as AddFace has just refused it.
        if (!fallback.IsEmpty() && fallback != name) {
            index = manager.FindFace(fallback);
            if (index < 0 && manager.AddFace(fallback)) index = manager.FindFace(fallback);
        }
    }
    // With no face found, index 0 is used. If the registry is empty, GetFaceName refuses that
    // index and FaceCoversChar answers false.
    index = std::max(index, 0);
    manager.FaceIndexes()[key] = index;
    return index;
}
