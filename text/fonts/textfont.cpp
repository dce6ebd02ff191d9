/*
 * Keeps a text font as a parameter set of keyed attributes and carries formatting between fonts
 * and a collecting info object. Copies of a font share one set until a setter goes through
 * Writable, which first gives the font a set of its own. A missing key differs from one stored as
 * 0: FillMissing takes it from a base font, and ApplyFontInfoRelative removes keys whose value the
 * base already gives. Face names are kept outside the set, in a FaceNameTable entry found by
 * index. CollectFont merges fonts into an info, and the apply methods write its settled states to
 * a font.
 */
#include "text/fonts/textfont.h"

#include "platform/base/inputlanguage.h"
#include "platform/base/locale.h"
#include "text/fonts/scriptclass.h"

#include <algorithm>
#include <clocale>
#include <cwctype>
#include <locale.h>

namespace {

using namespace ZorFontKey;

// The flags that make a font not regular when on; UpdateRegularFlag derives the Regular key from
// them. Caps and kerning do not count.
constexpr DWORD kFlagKeys[] = {Bold,      Underline, Italic,   Strikeout, Superscript,
                               Subscript, Embossed,  Flag7009, Shadow};

// Ties together the three numbers of one on/off attribute: its state index in the info, its key in
// the font's set and the bit reported when it was applied.
struct FlagAttribute
{
    int index;
    DWORD key;
    DWORD bit;
};

// The on/off attributes applied by ApplyFontInfoAttributes, in their order
// (super- and subscript are applied between the two groups).
constexpr FlagAttribute kFirstFlags[] = {
    {ZorFontAttr::Bold, Bold, ZorFontApplied::Bold},
    {ZorFontAttr::Italic, Italic, ZorFontApplied::Italic},
    {ZorFontAttr::Underline, Underline, ZorFontApplied::Underline},
    {ZorFontAttr::Strikeout, Strikeout, ZorFontApplied::Strikeout},
};
constexpr FlagAttribute kLastFlags[] = {
    {ZorFontAttr::Embossed, Embossed, ZorFontApplied::Embossed},
    {ZorFontAttr::Shadow, Shadow, ZorFontApplied::Shadow},
};

// Merges the uniform face names of the info into the map; true when at
// least one was written.
bool MergeUniformFaces(const CZorTextFontInfo& info, FaceMap& faces)
{
    // Only slots with one agreed name are written. With faces {0: A, 1: B} and an info holding C
    // for slot 1 and a differing name for slot 0, the result is {0: A, 1: C}.
    bool changed = false;
    for (const auto& [slot, entry] : info.faceNames) {
        if (entry.uniform != 1) continue;
        faces[slot] = entry.name;
        changed = true;
    }
    return changed;
}

} // namespace

CZorTextFont::CZorTextFont()
{
    m_set.Attach(CreateParameterSet(ZorTextClass::Font)); // error 2 when it fails
    // A font without a set can still be read: Has answers false and GetSize gives its default.
    if (!m_set.Get()) return;
    // The user locale is read once for both languages.
    const LCID user = QelGetUserLCID();
    ParamSetString(Writable(), Language, CurrentInputLanguage(user));
    // For an en-US user the default alternate language is en-US whatever the input language is, so
    // nothing is stored and GetAltLanguage computes it when asked.
    if (user != QEL_LCID_EN_US) ParamSetString(Writable(), AltLanguage, DefaultAltLanguage(user));
}

// Shares the set instead of copying it; the first change to either font separates them in
// Writable.
CZorTextFont::CZorTextFont(const CZorTextFont& other) : m_set(other.m_set) {}

CZorTextFont& CZorTextFont::operator=(const CZorTextFont& other)
{
    m_set = other.m_set;
    return *this;
}

// Gives the set to change. Every setter must go through here, because writing to m_set directly
// would also change the fonts that share it. The result may hold no set.
const CQelParameterSet& CZorTextFont::Writable()
{
    IQelParameterSet* set = m_set.Get();
    if (!set) return m_set;
    // The AddRef and Release pair leaves the count as it was and serves only to read it. With two
    // fonts on one set the count goes 2, 3, 2, and the returned 2 means shared.
    set->AddRef();
    if (set->Release() > 1) {
        // Another font holds the set: this font changes a copy of its own
        // (none when the copy cannot be made, as a failed copy left it).
        m_set.Attach(set->Clone());
    }
    return m_set;
}

CZorTextFont::~CZorTextFont() = default;

// Moves the two references across without changing their counts, so neither set looks shared to
// Writable because of the swap.
void CZorTextFont::Swap(CZorTextFont& other) noexcept
{
    IQelParameterSet* mine = m_set.Detach();
    m_set.Attach(other.m_set.Detach());
    other.m_set.Attach(mine);
}

bool CZorTextFont::operator==(const CZorTextFont& other) const
{
    // Two fonts without a set are equal; a font without one differs from any font that has one.
    if (!m_set.Get() || !other.m_set.Get()) return m_set.Get() == other.m_set.Get();
    return m_set->IsEqual(other.m_set.Get(), nullptr) != FALSE;
}

// Tells whether the key is stored at all, whatever its value: a flag stored as 0 is present and
// counts as the font's own choice, while a missing one is left to a base font.
bool CZorTextFont::Has(DWORD key) const
{
    return m_set.Get() && m_set->HasItem(key);
}

LONG CZorTextFont::GetInt(DWORD key) const
{
    return ParamGetInt(m_set, key);
}

void CZorTextFont::SetInt(DWORD key, LONG value, WORD type)
{
    ParamSetInt(Writable(), key, value, type);
}

void CZorTextFont::Remove(DWORD key)
{
    // The test comes first so that removing a key the font does not hold makes no copy of a shared
    // set.
    if (Has(key)) Writable()->RemoveItem(key);
}

bool CZorTextFont::Flag(DWORD key) const
{
    // Only a positive value counts as on; CollectFont reads the flags by the same rule.
    return ParamGetInt(m_set, key) > 0;
}

void CZorTextFont::SetFlag(DWORD key, bool on)
{
    ParamSetInt(Writable(), key, on ? 1 : 0, PARAM_LONG);
}

bool CZorTextFont::IsBold() const
{
    return Flag(Bold);
}
bool CZorTextFont::IsItalic() const
{
    return Flag(Italic);
}
bool CZorTextFont::IsUnderline() const
{
    return Flag(Underline);
}
bool CZorTextFont::IsStrikeout() const
{
    return Flag(Strikeout);
}
bool CZorTextFont::IsSuperscript() const
{
    return Flag(Superscript);
}
bool CZorTextFont::IsSubscript() const
{
    return Flag(Subscript);
}
bool CZorTextFont::IsEmbossed() const
{
    return Flag(Embossed);
}
bool CZorTextFont::GetFlag7009() const
{
    return Flag(Flag7009);
}
bool CZorTextFont::HasShadow() const
{
    return Flag(Shadow);
}
bool CZorTextFont::IsSizeExplicit() const
{
    return ParamGetInt(m_set, SizeExplicit) != 0;
}
LONG CZorTextFont::GetCaps() const
{
    const LONG caps = ParamGetInt(m_set, Caps);
    // A stored value other than the two known kinds reads as no caps.
    return caps == ZorCapsSmall || caps == ZorCapsAll ? caps : ZorCapsNone;
}
void CZorTextFont::SetCaps(LONG caps)
{
    ParamSetInt(Writable(), Caps, caps, PARAM_LONG);
}
LONG CZorTextFont::GetKerningFrom() const
{
    return std::max<LONG>(ParamGetInt(m_set, KerningFrom), 0);
}
bool CZorTextFont::IsKerned() const
{
    const LONG from = GetKerningFrom();
    // The threshold is in hundredths of a point and is inclusive: with 1200 stored, a size of 12
    // is kerned and 11.5 is not. A threshold of 0 turns kerning off.
    return from > 0 && GetSize() * 100.0f >= float(from);
}
void CZorTextFont::SetKerningFrom(LONG hundredthsOfPoint)
{
    ParamSetInt(Writable(), KerningFrom, std::max<LONG>(hundredthsOfPoint, 0), PARAM_LONG);
}

// Gives the unit to draw for c under the caps setting; the text itself is not changed. For small
// caps 'a' gives 'A' with reduced true, while 'A' gives 'A' with reduced false, so only converted
// letters are marked. For all caps reduced stays false. Surrogates are returned as they are, since
// half a pair has no case of its own.
WCHAR ZorCapsShownCode(WCHAR c, LONG caps, bool* reduced)
{
    if (reduced) *reduced = false;
    if (caps != ZorCapsSmall && caps != ZorCapsAll) return c;
    if (c >= 0xD800 && c <= 0xDFFF) return c;
    // Letter cases as Unicode has them, whatever the program's locale.
    static const locale_t unicode = [] {
        locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
        // The locale is made once and kept for the whole run. If C.UTF-8 cannot be opened, the
        // plain C locale still converts a to z.
        return l ? l : newlocale(LC_CTYPE_MASK, "C", locale_t(0));
    }();
    const wint_t upper = towupper_l(wint_t(c), unicode);
    // A result that does not fit one ordinary UTF-16 unit would be damaged by the cast below, so
    // the letter is kept as it was.
    if (upper == wint_t(c) || upper > 0xFFFF || (upper >= 0xD800 && upper <= 0xDFFF)) return c;
    if (reduced) *reduced = caps == ZorCapsSmall;
    return WCHAR(upper);
}

float CZorTextFont::GetSize() const
{
    // A font without a size of its own reads as 18 points, and a stored size below 1 reads as 1.
    // SetSize stores what it is given; the lower limit applies only here.
    if (!Has(Size)) return 18.0f;
    return std::max(ParamGetFloat(m_set, Size), 1.0f);
}

SHORT CZorTextFont::GetBaselineOffset() const
{
    return SHORT(ParamGetInt(m_set, BaselineOffset));
}

LONG CZorTextFont::GetCharSpacing() const
{
    return ParamGetInt(m_set, CharSpacing);
}

WORD CZorTextFont::GetFaceIndex() const
{
    return WORD(ParamGetInt(m_set, FaceIndex));
}

WORD CZorTextFont::GetOwnFaceIndex() const
{
    // Falls back to the general face index when the font has no separate one under this key.
    return WORD(ParamGetInt(m_set, Has(OwnFaceIndex) ? OwnFaceIndex : FaceIndex));
}

WORD CZorTextFont::GetStyleFaceIndex() const
{
    return WORD(ParamGetInt(m_set, Has(StyleFaceIndex) ? StyleFaceIndex : FaceIndex));
}

CQelStringW CZorTextFont::GetLanguage() const
{
    if (const WCHAR* tag = ParamGetString(m_set, Language)) return CQelStringW(tag);
    // Without a stored tag the answer follows the input language at the time of the call, so it
    // can change while the font does not.
    return CurrentInputLanguage();
}

CQelStringW CZorTextFont::GetAltLanguage() const
{
    if (const WCHAR* tag = ParamGetString(m_set, AltLanguage)) return CQelStringW(tag);
    return DefaultAltLanguage();
}

// Packs the flags into one mask: bold, italic and superscript together give 0x1 | 0x2 | 0x100 =
// 0x103. Flag7009 and caps have no bit here.
DWORD CZorTextFont::GetStyleFlags() const
{
    DWORD flags = 0;
    if (IsBold()) flags |= 0x1;
    if (IsItalic()) flags |= 0x2;
    if (IsUnderline()) flags |= 0x4;
    if (IsStrikeout()) flags |= 0x8;
    if (IsEmbossed()) flags |= 0x400;
    if (HasShadow()) flags |= 0x1000;
    // Superscript wins when both flags are stored as on, so the mask carries at most one of the
    // two bits.
    if (IsSuperscript())
        flags |= 0x100;
    else if (IsSubscript())
        flags |= 0x200;
    return flags;
}

// Stores Regular as 1 when none of the kFlagKeys flags is on, else 0. It reads the flags as they
// stand, so it must run after the change, as in SetBold and SetItalic.
void CZorTextFont::UpdateRegularFlag()
{
    bool any = false;
    for (DWORD key : kFlagKeys)
        any = any || Flag(key);
    ParamSetInt(Writable(), Regular, any ? 0 : 1, PARAM_LONG);
}

void CZorTextFont::SetBold(bool on)
{
    SetFlag(Bold, on);
    UpdateRegularFlag();
}

void CZorTextFont::SetItalic(bool on)
{
    SetFlag(Italic, on);
    UpdateRegularFlag();
}

// Turning superscript on removes the subscript key, so a font set this way has just one of them.
// Turning it off removes its own key instead of storing 0 and resets the baseline offset to 0,
// whatever offset was passed.
void CZorTextFont::SetSuperscript(bool on, SHORT offset)
{
    if (on) {
        SetFlag(Superscript, true);
        Remove(Subscript);
    } else {
        Remove(Superscript);
    }
    UpdateRegularFlag();
    ParamSetInt(Writable(), BaselineOffset, on ? offset : 0, PARAM_INT16);
}

// The mirror of SetSuperscript: on removes the superscript key, off removes this one and resets
// the baseline offset.
void CZorTextFont::SetSubscript(bool on, SHORT offset)
{
    if (on) {
        SetFlag(Subscript, true);
        Remove(Superscript);
    } else {
        Remove(Subscript);
    }
    UpdateRegularFlag();
    ParamSetInt(Writable(), BaselineOffset, on ? offset : 0, PARAM_INT16);
}

void CZorTextFont::SetCharSpacing(LONG value)
{
    // Spacing is limited to -99 through 5555 before it is stored: -150 becomes -99.
    ParamSetInt(Writable(), CharSpacing, std::clamp<LONG>(value, -99, 5555), PARAM_INT32);
}

void CZorTextFont::SetSize(float points)
{
    ParamSetFloat(Writable(), Size, points);
}

void CZorTextFont::SetFaceIndex(WORD index)
{
    ParamSetInt(Writable(), FaceIndex, index, PARAM_UINT16);
}

void CZorTextFont::SetLanguage(const WCHAR* tag)
{
    ParamSetString(Writable(), Language, tag);
}

void CZorTextFont::SetAltLanguage(const WCHAR* tag)
{
    ParamSetString(Writable(), AltLanguage, tag);
}

void CZorTextFont::ClearStyleFlags()
{
    // Regular is written directly, since all the flags are about to be 0.
    ParamSetInt(Writable(), Regular, 1, PARAM_LONG);
    // Walks the key numbers from Bold to Shadow, so these must stay one range, and a key put
    // between them is cleared too. The zeros are stored rather than the keys removed, so a later
    // FillMissing does not bring the base's flags back.
    for (DWORD key = Bold; key <= Shadow; ++key)
        ParamSetInt(Writable(), key, 0, PARAM_LONG);
}

// Completes the font from a base without touching keys it already holds. Flags are written as a
// plain 0 or 1 even when the base lacks them, so afterwards the font holds each flag itself. Keys
// taken by copyFromBase stay missing when the base lacks them too.
void CZorTextFont::FillMissing(const CZorTextFont* base)
{
    if (!base || !m_set.Get()) return;
    auto copyFromBase = [&](DWORD key) {
        if (Has(key) || !base->Has(key)) return;
        ParameterItem item;
        // The item is duplicated before it is set, and the key stays missing if reading or
        // duplicating fails.
        if (base->m_set->GetItem(key, &item)) {
            ParameterItem copy;
            if (CopyParameterItem(item, copy)) (void)Writable()->SetItem(key, &copy);
        }
    };
    auto fillFlag = [&](DWORD key, bool value) {
        if (!Has(key)) SetFlag(key, value);
    };
    copyFromBase(Regular);
    fillFlag(Bold, base->IsBold());
    fillFlag(Italic, base->IsItalic());
    copyFromBase(Flag7003);
    fillFlag(Underline, base->IsUnderline());
    fillFlag(Strikeout, base->IsStrikeout());
    fillFlag(Superscript, base->IsSuperscript());
    fillFlag(Subscript, base->IsSubscript());
    fillFlag(Embossed, base->IsEmbossed());
    fillFlag(Flag7009, base->GetFlag7009());
    fillFlag(Shadow, base->HasShadow());
    copyFromBase(Caps);
    copyFromBase(KerningFrom);
    // Goes through GetSize, so a base without a size still gives 18 and the font ends up with a
    // size of its own.
    if (!Has(Size)) SetSize(base->GetSize());
    if (!Has(FaceIndex)) ParamSetInt(Writable(), FaceIndex, base->GetInt(FaceIndex), PARAM_UINT16);
    if (!Has(BaselineOffset))
        ParamSetInt(Writable(), BaselineOffset, base->GetInt(BaselineOffset), PARAM_INT16);
    if (!Has(CharSpacing)) ParamSetInt(Writable(), CharSpacing, base->GetInt(CharSpacing), PARAM_INT32);
    copyFromBase(Language);
    copyFromBase(AltLanguage);
}

// Writes the info's settled attributes and returns a bit for each one handled. Where the base
// already has the wanted value, the font's own key is removed so that the value comes from the
// base, and the bit is still set. With bold On and a bold base, the Bold key goes and
// ZorFontApplied::Bold is reported. Mixed and unrecorded attributes leave the font as it is.
DWORD CZorTextFont::ApplyFontInfoAttributes(const CZorTextFontInfo& info, const CZorTextFont* base)
{
    DWORD applied = 0;
    if (info.GetState(ZorFontAttr::Size) == FontStateOn) {
        if (base && base->GetSize() == info.size) {
            Remove(Size);
            // The size now comes from the base, so it no longer counts as set explicitly on this
            // font.
            ParamSetInt(Writable(), SizeExplicit, 0, PARAM_LONG);
        } else {
            SetSize(info.size);
            if (info.explicitSize) ParamSetInt(Writable(), SizeExplicit, 1, PARAM_LONG);
        }
        applied |= ZorFontApplied::Size;
    }
    if (info.GetState(ZorFontAttr::CharSpacing) == FontStateOn) {
        if (base && info.charSpacing == base->GetCharSpacing())
            Remove(CharSpacing);
        else
            SetCharSpacing(info.charSpacing);
        applied |= ZorFontApplied::CharSpacing;
    }
    auto applyFlag = [&](const FlagAttribute& attr) {
        const int state = info.GetState(attr.index);
        // Lets through just the two settled states; a Mixed or unrecorded flag must not overwrite
        // what each font has.
        if (state != FontStateOff && state != FontStateOn) return;
        const bool on = state == FontStateOn;
        if (base && on == base->Flag(attr.key)) {
            Remove(attr.key);
        } else {
            SetFlag(attr.key, on);
            UpdateRegularFlag();
        }
        applied |= attr.bit;
    };
    for (const FlagAttribute& attr : kFirstFlags)
        applyFlag(attr);
    // Subscript is handled before superscript, and both use the one baselineOffset of the info. If
    // both are On and there is no base, superscript remains, because SetSuperscript removes the
    // subscript key.
    const int subscript = info.GetState(ZorFontAttr::Subscript);
    if (subscript == FontStateOff || subscript == FontStateOn) {
        const bool on = subscript == FontStateOn;
        if (base && on == base->IsSubscript()) {
            Remove(Subscript);
            // The offset belongs to the flag and goes with it, so that both come from the base.
            Remove(BaselineOffset);
        } else {
            SetSubscript(on, info.baselineOffset);
        }
        applied |= ZorFontApplied::Subscript;
    }
    const int superscript = info.GetState(ZorFontAttr::Superscript);
    if (superscript == FontStateOff || superscript == FontStateOn) {
        const bool on = superscript == FontStateOn;
        if (base && on == base->IsSuperscript()) {
            Remove(Superscript);
            Remove(BaselineOffset);
        } else {
            SetSuperscript(on, info.baselineOffset);
        }
        applied |= ZorFontApplied::Superscript;
    }
    for (const FlagAttribute& attr : kLastFlags)
        applyFlag(attr);
    // Unlike the attributes above, the languages are written even when the base has the same ones.
    if (info.GetState(ZorFontAttr::Language) == FontStateOn) {
        SetLanguage(info.language);
        applied |= ZorFontApplied::Language;
    }
    if (info.GetState(ZorFontAttr::AltLanguage) == FontStateOn) {
        SetAltLanguage(info.altLanguage);
        applied |= ZorFontApplied::AltLanguage;
    }
    return applied;
}

// Reads the font's faces from the table. False means the font's entry, or the key for a font
// without one, was not found; true with an empty map means the font simply has no faces.
bool CZorTextFont::ReadFaces(FaceNameTable& table, const FaceTableKey& key, FaceMap& out) const
{
    // A font without a face set has no faces (not those of the key's first
    // set, which some other text made); the key must be known all the same.
    if (!Has(FaceIndex)) {
        out.clear();
        return table.HasKey(key);
    }
    return table.GetEntry(GetFaceIndex(), out, key);
}

// Applies the info without a base. The faces are read first, and a failure there returns 0 before
// any attribute is written, so the font is not left half changed.
DWORD CZorTextFont::ApplyFontInfo(const CZorTextFontInfo* info, FaceNameTable& table)
{
    if (!info) return 0;
    FaceMap faces;
    if (!ReadFaces(table, info->faceTableKey, faces)) return 0;
    DWORD applied = 0;
    if (MergeUniformFaces(*info, faces)) {
        // The merged map is added to the table and the font takes the index returned; the entry it
        // was read from is not edited here, as other fonts may refer to it.
        SetFaceIndex(table.AddEntry(faces, info->faceTableKey));
        applied |= ZorFontApplied::Faces;
    }
    return applied | ApplyFontInfoAttributes(*info, nullptr);
}

// Applies the info but keeps only what differs from the base. For a font changer, face names equal
// to the base's are dropped from the font's map slot by slot; the other attributes are compared in
// ApplyFontInfoAttributes. The character and the two languages serve to resolve theme font
// references to real faces.
DWORD CZorTextFont::ApplyFontInfoRelative(const CZorTextFont* base, const CZorTextFontInfo* info,
                                          FaceNameTable& table, WCHAR character)
{
    if (!info) return 0;
    DWORD applied = 0;
    if (info->HasFaceNames()) {
        FaceMap faces;
        // A font without faces of its own starts from an empty map here, without the key check
        // that ApplyFontInfo makes.
        if (Has(FaceIndex) && !ReadFaces(table, info->faceTableKey, faces)) return 0;
        const bool changed = MergeUniformFaces(*info, faces);
        FaceMap baseFaces;
        // Without a base, without its faces, or for an info that is no font changer, no names are
        // compared and the merged map is stored whole.
        if (base && base->ReadFaces(table, info->faceTableKey, baseFaces) && info->IsFontChanger()) {
            const FaceTableKey themeKey = info->GetChangerThemeKey();
            const CQelStringW language = GetLanguage();
            const CQelStringW altLanguage = GetAltLanguage();
            auto resolve = [&](const CQelStringW& name) {
                CQelStringW face;
                if (IsThemeFontRef(name) &&
                    table.ResolveThemeFace(face, altLanguage, language, name, character, themeKey))
                    return face;
                return name;
            };
            // Covers the four font slots, 0 East Asian to 3 symbol. The lookup starts afresh for
            // each slot, so erasing an entry does not disturb the loop.
            for (int slot = 0; slot <= 3; ++slot) {
                auto mine = faces.find(slot);
                auto theirs = baseFaces.find(slot);
                if (mine == faces.end() || theirs == baseFaces.end()) continue;
                // Two theme references are compared by their own names, since different references
                // may give the same face now and another after a theme change. If at least one is
                // a plain name, the resolved faces are compared.
                const bool bothRefs = IsThemeFontRef(mine->second) && IsThemeFontRef(theirs->second);
                const bool same = bothRefs ? mine->second == theirs->second
                                           : resolve(mine->second) == resolve(theirs->second);
                if (same) faces.erase(mine);
            }
        }
        // Whether anything changed was settled before names were erased, so a map emptied by the
        // comparison is still stored and the font stops using its former entry.
        if (changed) {
            SetFaceIndex(table.AddEntry(faces, info->faceTableKey));
            applied |= ZorFontApplied::Faces;
        }
    }
    return applied | ApplyFontInfoAttributes(*info, base);
}

int CZorTextFont::Save(CQelParameterSet& holder)
{
    return SaveOwnSet(holder, ZorTextClass::Font, m_set) ? 1 : 0;
}

int CZorTextFont::Load(const CQelParameterSet& holder)
{
    // Makes the set this font's own before loading into it, so fonts that shared it keep their
    // values.
    Writable();
    return LoadOwnSet(holder, ZorTextClass::Font, m_set) ? 1 : 0;
}

// CZorTextFontInfo

CZorTextFontInfo::CZorTextFontInfo(const FaceTableKey& key) : faceTableKey(key) {}

CZorTextFontInfo::~CZorTextFontInfo() = default;

// Forgets what was collected and starts collecting again. The spacing and the languages keep their
// old values, which no longer count once their states are gone. The face table key stays.
void CZorTextFontInfo::Reset()
{
    states.clear();
    faceNames.clear();
    size = 10.0f;
    collecting = 1;
    baselineOffset = 0;
    explicitSize = 0;
}

int CZorTextFontInfo::GetState(int index) const
{
    auto it = states.find(index);
    return it == states.end() ? FontStateNone : it->second;
}

// A slot whose fonts disagreed does not count, as MergeUniformFaces would write nothing for it.
bool CZorTextFontInfo::HasFaceNames() const
{
    for (const auto& entry : faceNames)
        if (entry.second.uniform == 1) return true;
    return false;
}

// Records a slot's face name. While collecting, a differing name clears uniform, and nothing sets
// it again: A, B, B ends with name B and uniform 0. When not collecting, the name simply replaces
// the entry.
void CZorTextFontInfo::SetFaceName(int slot, const CQelStringW& name)
{
    auto it = faceNames.find(slot);
    if (it == faceNames.end() || !collecting) {
        faceNames[slot] = FaceEntry{name, 1};
        return;
    }
    if (it->second.name == name) return;
    it->second.uniform = 0;
    it->second.name = name;
}

// Collecting 12, 10 and 14 ends as Mixed with size 10. When not collecting, the new size replaces
// the old one and the state is On.
void CZorTextFontInfo::SetSize(float points)
{
    const int state = GetState(ZorFontAttr::Size);
    if (collecting && (state == FontStateOn || state == FontStateMixed)) {
        // Equal sizes stay set; a differing one makes the size mixed, and a
        // mixed size stays mixed. The smaller size is kept.
        if (points != size) {
            states[ZorFontAttr::Size] = FontStateMixed;
            size = std::min(size, points);
        }
        return;
    }
    states[ZorFontAttr::Size] = FontStateOn;
    size = points;
}

void CZorTextFontInfo::SetCharSpacing(LONG value)
{
    const int state = GetState(ZorFontAttr::CharSpacing);
    // A mixed spacing stays mixed while runs are collected, as the size does.
    if (collecting && state == FontStateMixed) return;
    if (collecting && state == FontStateOn) {
        value = std::clamp<LONG>(value, -99, 5555);
        if (value == charSpacing) return;
        // A second, differing value is kept along with the Mixed state, and later ones are
        // ignored: 0, 20, 50 ends as Mixed with 20.
        states[ZorFontAttr::CharSpacing] = FontStateMixed;
        charSpacing = value;
        return;
    }
    states[ZorFontAttr::CharSpacing] = FontStateOn;
    charSpacing = value;
}

// Records an on/off state. Most flags stand alone: the first call sets On or Off, a contrary one
// makes it Mixed, and Mixed stays while collecting. Superscript and subscript are recorded as a
// pair, because turning one on excludes the other.
void CZorTextFontInfo::SetFlag(bool on, int index)
{
    if (index != ZorFontAttr::Superscript && index != ZorFontAttr::Subscript) {
        const int state = GetState(index);
        if (collecting && state != FontStateNone) {
            if ((state == FontStateOff && on) || (state == FontStateOn && !on))
                states[index] = FontStateMixed;
            return;
        }
        states[index] = on ? FontStateOn : FontStateOff;
        return;
    }
    const int other = index == ZorFontAttr::Superscript ? ZorFontAttr::Subscript : ZorFontAttr::Superscript;
    if (!collecting) {
        if (on) {
            states[index] = FontStateOn;
            // Drops the other flag's state so that applying the info handles just this one. A
            // superscript left Off beside a subscript On would reset the baseline offset that
            // SetSubscript had just written.
            states.erase(other);
        } else {
            states[index] = FontStateOff;
        }
        return;
    }
    const bool mineRecorded = GetState(index) != FontStateNone;
    const bool otherRecorded = GetState(other) != FontStateNone;
    auto bothMixed = [&] {
        states[index] = FontStateMixed;
        states[other] = FontStateMixed;
    };
    if (!mineRecorded && !otherRecorded) {
        states[index] = on ? FontStateOn : FontStateOff;
    } else if (mineRecorded && otherRecorded) {
        // Once both are recorded, the pair stays settled only if both are Off and the new value is
        // off too; anything else makes both Mixed.
        if (!(GetState(index) == FontStateOff && GetState(other) == FontStateOff && !on)) bothMixed();
    } else {
        // k is the one flag of the pair recorded so far. If it is Off, another off just records
        // this flag as Off, while an on makes both Mixed. If superscript is On, only a further
        // superscript on agrees; superscript off or any call for subscript makes both Mixed.
        const int k = mineRecorded ? index : other;
        const int s = GetState(k);
        if (s == FontStateOff) {
            if (on)
                bothMixed();
            else
                states[index] = FontStateOff;
        } else if (!(on && index == k)) {
            bothMixed();
        }
    }
}

void CZorTextFontInfo::SetSuperscript(bool on, SHORT offset)
{
    SetFlag(on, ZorFontAttr::Superscript);
    // Off leaves the offset alone, so it is that of the last superscript or subscript found on,
    // even when the state is Mixed.
    if (on) baselineOffset = offset;
}

void CZorTextFontInfo::SetLanguage(const CQelStringW& tag)
{
    const int state = GetState(ZorFontAttr::Language);
    if (collecting && state == FontStateMixed) return;
    if (collecting && state == FontStateOn) {
        if (language == tag) return;
        // Keeps the second tag with the Mixed state, as the spacing does; further tags are then
        // ignored until Reset or until collecting ends.
        states[ZorFontAttr::Language] = FontStateMixed;
        language = tag;
        return;
    }
    states[ZorFontAttr::Language] = FontStateOn;
    language = tag;
}

void CZorTextFontInfo::SetAltLanguage(const CQelStringW& tag)
{
    const int state = GetState(ZorFontAttr::AltLanguage);
    if (collecting && state == FontStateMixed) return;
    if (collecting && state == FontStateOn) {
        if (altLanguage == tag) return;
        states[ZorFontAttr::AltLanguage] = FontStateMixed;
        altLanguage = tag;
        return;
    }
    states[ZorFontAttr::AltLanguage] = FontStateOn;
    altLanguage = tag;
}

// Adds one font to the info; called for several fonts while collecting is set, it leaves On or Off
// where they agree and Mixed where they differ. Only keys a font holds are counted, so a missing
// flag is not taken as Off. Returns 0, with nothing recorded from this font, when its face entry
// is not found.
int CZorTextFontInfo::CollectFont(const CZorTextFont& font, FaceNameTable& table)
{
    if (font.Has(FaceIndex)) {
        FaceMap faces;
        if (!table.GetEntry(font.GetFaceIndex(), faces, faceTableKey)) return 0;
        for (const auto& [slot, name] : faces)
            SetFaceName(slot, name);
    }
    // The fraction is cut off before sizes are compared, so 10.5 and 10 both count as 10 and do
    // not make the size Mixed.
    if (font.Has(Size)) SetSize(float(WORD(LONG(font.GetSize()))));
    if (font.Has(CharSpacing)) SetCharSpacing(font.GetCharSpacing());
    auto collectFlag = [&](DWORD key, int index) {
        if (font.Has(key)) SetFlag(font.GetInt(key) > 0, index);
    };
    collectFlag(Bold, ZorFontAttr::Bold);
    collectFlag(Italic, ZorFontAttr::Italic);
    collectFlag(Underline, ZorFontAttr::Underline);
    collectFlag(Strikeout, ZorFontAttr::Strikeout);
    if (font.Has(Subscript)) {
        const bool on = font.GetInt(Subscript) > 0;
        SetFlag(on, ZorFontAttr::Subscript);
        // The offset is taken only from a font whose subscript is on, the same rule SetSuperscript
        // follows.
        if (on) baselineOffset = font.GetBaselineOffset();
    }
    if (font.Has(Superscript)) SetSuperscript(font.GetInt(Superscript) > 0, font.GetBaselineOffset());
    collectFlag(Embossed, ZorFontAttr::Embossed);
    collectFlag(Flag7009, ZorFontAttr::Flag7009);
    collectFlag(Shadow, ZorFontAttr::Shadow);
    if (font.Has(Language)) SetLanguage(font.GetLanguage());
    if (font.Has(AltLanguage)) SetAltLanguage(font.GetAltLanguage());
    return 1;
}
