/*
 * Keeps paragraph formatting in keyed parameter sets and resolves it by laying a paragraph's own
 * values over those of a base. The paragraph data holds one set itself and owns a bullet record
 * and a spacing record, whose sets its bullet and spacing accessors read and write. Several
 * getters test for a key before reading it, so that an absent key gives a default and a stored 0
 * stays a 0. Copies clone the sets instead of sharing them, and assignment builds a copy and swaps
 * it in. The computed positions stand outside the sets and change only when ComputeIndents runs or
 * a caller writes them.
 */
#include "text/model/textparadata.h"

#include "shape/core/emu.h"
#include "shape/core/units.h"
#include "shape/style/brush.h"

#include <algorithm>
#include <cmath>

namespace {

CQelParameterSet NewSet(DWORD classId)
{
    CQelParameterSet set;
    set.Attach(CreateParameterSet(classId)); // error 2 when it fails
    return set;
}

CQelParameterSet ParaDataCloneSet(const CQelParameterSet& set)
{
    // An empty handle gives an empty handle back, so an object without a set can still be copied.
    CQelParameterSet copy;
    if (set.Get()) copy.Attach(set->Clone());
    return copy;
}

LONG IntOr(const CQelParameterSet& set, DWORD key, LONG fallback)
{
    // Testing for the key keeps a stored 0 apart from an absent key: FaceFollowsText stored as 0
    // gives 0, but when absent it gives the caller's fallback of 1.
    return set.Get() && set->HasItem(key) ? ParamGetInt(set, key) : fallback;
}

float FloatOr(const CQelParameterSet& set, DWORD key, float fallback)
{
    return set.Get() && set->HasItem(key) ? ParamGetFloat(set, key) : fallback;
}

// Own values over the base's: the base merged in, then the own values again.
BOOL InheritSet(CQelParameterSet& own, const CQelParameterSet& base)
{
    if (!own.Get() || !base.Get()) return FALSE;
    // The clone has to be taken before the first merge, because the base's values land in own
    // itself. With own alignment 4 over a base of alignment 1 and level 2, the first merge leaves
    // 1 and 2; the second puts the 4 back and keeps the inherited level 2.
    const CQelParameterSet kept = ParaDataCloneSet(own);
    if (!kept.Get() || !own->Merge(base.Get())) return FALSE;
    return own->Merge(kept.Get());
}

void SwapSets(CQelParameterSet& a, CQelParameterSet& b)
{
    // The pointers change hands without a clone, and a is already empty when it takes over b's
    // pointer, so neither set is dropped on the way.
    IQelParameterSet* held = a.Detach();
    a.Attach(b.Detach());
    b.Attach(held);
}

} // namespace

int AutoNumberCounterIndex(int level)
{
    // Level -1 gives 0, 3 gives 3 and 12 gives 9.
    return std::clamp(level, 0, ZorAutoNumberLevels - 1);
}

int UnitsToQuarterCentimetres(float units)
{
    // Adding a half before the cast truncates rounds a positive length to the nearest step: 360000
    // units are one centimetre, so 4.0 + 0.5 becomes 4.
    return int(units / Qel::Shape::kEmuPerInchF * float(Qel::Shape::kCentimetresPerInch) * 4.0f + 0.5f);
}

// CZorTextBulletRecord

CZorTextBulletRecord::CZorTextBulletRecord() : m_set(NewSet(ZorTextClass::BulletRecord)) {}

// The cached picture is held by a unique_ptr and so needs a clone of its own; a record without one
// copies as null.
CZorTextBulletRecord::CZorTextBulletRecord(const CZorTextBulletRecord& other)
    : colour(other.colour), pictureBrush(other.pictureBrush),
      picture(other.picture ? other.picture->Clone() : nullptr), m_set(ParaDataCloneSet(other.m_set))
{}

CZorTextBulletRecord& CZorTextBulletRecord::operator=(const CZorTextBulletRecord& other)
{
    // The copy is complete before the swap, so an exception while cloning leaves this record as it
    // was. The old contents go away with the local copy.
    if (this != &other) {
        CZorTextBulletRecord copy(other);
        Swap(copy);
    }
    return *this;
}

CZorTextBulletRecord::~CZorTextBulletRecord() = default;

void CZorTextBulletRecord::Swap(CZorTextBulletRecord& other) noexcept
{
    SwapSets(m_set, other.m_set);
    std::swap(colour, other.colour);
    std::swap(pictureBrush, other.pictureBrush);
    // The picture travels with its brush; leaving it behind would pair a cached drawing with
    // another record's fill.
    picture.swap(other.picture);
}

WORD CZorTextBulletRecord::GetCode() const
{
    return WORD(ParamGetInt(m_set, ZorBulletKey::Code));
}

SHORT CZorTextBulletRecord::GetNumberStart() const
{
    return SHORT(ParamGetInt(m_set, ZorBulletKey::NumberStart));
}

bool CZorTextBulletRecord::GetFontFollowsText() const
{
    // Without the key the bullet takes the text's face, and the colour and size flags below
    // default the same way. A bullet gets a look of its own only through a stored 0.
    return IntOr(m_set, ZorBulletKey::FaceFollowsText, 1) != 0;
}

bool CZorTextBulletRecord::GetColourFollowsText() const
{
    return IntOr(m_set, ZorBulletKey::ColourFollowsText, 1) != 0;
}

bool CZorTextBulletRecord::GetSizeFollowsText() const
{
    return IntOr(m_set, ZorBulletKey::SizeFollowsText, 1) != 0;
}

void CZorTextBulletRecord::SetFont(LONG faceIndex)
{
    ParamSetInt(m_set, ZorBulletKey::Face, faceIndex, PARAM_LONG);
    // A stored face alone would not show in GetFontFollowsText, so the flag is switched off with
    // it.
    ParamSetInt(m_set, ZorBulletKey::FaceFollowsText, 0, PARAM_LONG);
}

void CZorTextBulletRecord::SetColour(const CZorTextBrush& brush)
{
    const CZorTextBrush::BrushHandle& fill = brush.GetBrush();
    // An empty handle passes as well as the two accepted fill types. Any other fill returns before
    // the first write, so the earlier colour and both flags stay as they were.
    if (!fill.IsEmpty() && fill->GetType() != Qel::Shape::Brush::kEmpty &&
        fill->GetType() != Qel::Shape::Brush::kSolid)
        return;
    colour = brush;
    ParamSetInt(m_set, ZorBulletKey::HasColour, 1, PARAM_LONG);
    ParamSetInt(m_set, ZorBulletKey::ColourFollowsText, 0, PARAM_LONG);
}

bool CZorTextBulletRecord::IsEqual(const CZorTextBulletRecord& other) const
{
    // With a set on one side only the pointers differ and the records are unequal; with none on
    // either side they are equal. The cached picture is left out, since it is derived from the
    // picture brush.
    const bool sets = m_set.Get() && other.m_set.Get() ? m_set->IsEqual(other.m_set.Get(), nullptr) != FALSE
                                                       : m_set.Get() == other.m_set.Get();
    return sets && colour == other.colour && pictureBrush == other.pictureBrush;
}

int CZorTextBulletRecord::Save(CQelParameterSet& holder)
{
    if (!SaveOwnSet(holder, ZorTextClass::BulletRecord, m_set)) return 0;
    // This has to follow SaveOwnSet: the brush goes into the holder under the key that carries the
    // plain flag in the own set.
    if (colour.IsSet()) SaveTextMember(holder, ZorBulletKey::HasColour, ZorTextClass::Brush, colour);
    return 1;
}

int CZorTextBulletRecord::Load(const CQelParameterSet& holder)
{
    if (!LoadOwnSet(holder, ZorTextClass::BulletRecord, m_set)) return 0;
    if (holder->GetSubSet(ZorBulletKey::HasColour)) {
        // The colour brush stands where the own-colour flag was.
        LoadTextMember(holder, ZorBulletKey::HasColour, colour);
        // The own set goes back to a plain 1 under this key, the form SetColour writes, so a
        // loaded record and one set by hand agree on it.
        ParamSetInt(m_set, ZorBulletKey::HasColour, 1, PARAM_LONG);
    }
    return 1;
}

// CZorTextSpacingRecord

CZorTextSpacingRecord::CZorTextSpacingRecord() : m_set(NewSet(ZorTextClass::SpacingRecord)) {}

CZorTextSpacingRecord::CZorTextSpacingRecord(const CZorTextSpacingRecord& other)
    : m_set(ParaDataCloneSet(other.m_set))
{}

CZorTextSpacingRecord& CZorTextSpacingRecord::operator=(const CZorTextSpacingRecord& other)
{
    if (this != &other) {
        CZorTextSpacingRecord copy(other);
        Swap(copy);
    }
    return *this;
}

CZorTextSpacingRecord::~CZorTextSpacingRecord() = default;

void CZorTextSpacingRecord::Swap(CZorTextSpacingRecord& other) noexcept
{
    SwapSets(m_set, other.m_set);
}

int CZorTextSpacingRecord::Save(CQelParameterSet& holder)
{
    return SaveOwnSet(holder, ZorTextClass::SpacingRecord, m_set) ? 1 : 0;
}

int CZorTextSpacingRecord::Load(const CQelParameterSet& holder)
{
    return LoadOwnSet(holder, ZorTextClass::SpacingRecord, m_set) ? 1 : 0;
}

// CZorTextParaData

CZorTextParaData::CZorTextParaData() : m_set(NewSet(ZorTextClass::ParaData)) {}

// The two positions are not copied: the new object starts with both at 0 until ComputeIndents runs
// on it.
CZorTextParaData::CZorTextParaData(const CZorTextParaData& other)
    : m_set(ParaDataCloneSet(other.m_set)), m_bullet(other.m_bullet), m_spacing(other.m_spacing)
{}

CZorTextParaData& CZorTextParaData::operator=(const CZorTextParaData& other)
{
    if (this != &other) {
        CZorTextParaData copy(other);
        Swap(copy);
    }
    return *this;
}

CZorTextParaData::~CZorTextParaData() = default;

// Assignment goes through here too, so the target of an assignment keeps the positions it had,
// even though its margins may now be different.
void CZorTextParaData::Swap(CZorTextParaData& other) noexcept
{
    SwapSets(m_set, other.m_set);
    m_bullet.Swap(other.m_bullet);
    m_spacing.Swap(other.m_spacing);
}

int CZorTextParaData::InheritFrom(const CZorTextParaData& base)
{
    // An own or base set that is missing makes the merge a no-op for that set, and the other
    // records are still merged.
    InheritSet(m_set, base.m_set);
    InheritSet(m_bullet.Set(), base.m_bullet.Set());
    // The picture brush may be replaced by the base's below, so a drawing cached for the earlier
    // state is dropped first.
    m_bullet.picture.reset();
    // The brushes live outside the parameter sets, so the merges above do not reach them. Each is
    // taken over whole, and an own brush that is set wins.
    if (!m_bullet.colour.IsSet()) m_bullet.colour = base.m_bullet.colour;
    if (!m_bullet.pictureBrush.IsSet()) m_bullet.pictureBrush = base.m_bullet.pictureBrush;
    // The return value reports the spacing merge alone.
    return InheritSet(m_spacing.Set(), base.m_spacing.Set());
}

int CZorTextParaData::CountItems() const
{
    // A missing set counts as 0 items, and a brush that is set counts as one item however much it
    // holds.
    auto count = [](const CQelParameterSet& set) { return set.Get() ? set->GetCount() : 0; };
    return count(m_set) + count(m_bullet.Set()) + (m_bullet.colour.IsSet() ? 1 : 0) +
           (m_bullet.pictureBrush.IsSet() ? 1 : 0) + count(m_spacing.Set());
}

CZorTextParaData::Indents CZorTextParaData::GetIndents() const
{
    Indents indents;
    indents.left = UnitsToQuarterCentimetres(GetLeftMargin());
    const float indent = GetIndent();
    // The indent is relative to the left margin. A hanging indent is converted from its absolute
    // value, so it rounds like a positive one, and the result stops at 0. With a margin of 360000
    // units, an indent of -180000 gives 4 - 2 = 2, and one of -720000 gives 4 - 8, raised to 0.
    if (indent >= 0)
        indents.firstLine = indents.left + UnitsToQuarterCentimetres(indent);
    else
        indents.firstLine = std::max(0, indents.left - UnitsToQuarterCentimetres(std::fabs(indent)));
    return indents;
}

void CZorTextParaData::ComputeIndents()
{
    // The positions are a snapshot: the margin and indent setters, InheritFrom and Load do not
    // refresh them, so this has to run again after such a change.
    const Indents indents = GetIndents();
    leftPosition = indents.left;
    firstLinePosition = indents.firstLine;
}

int CZorTextParaData::GetAlignment() const
{
    return IntOr(m_set, ZorParaKey::Alignment, ZorAlignLeft);
}
void CZorTextParaData::SetAlignment(int alignment)
{
    ParamSetInt(m_set, ZorParaKey::Alignment, alignment, PARAM_LONG);
}
SHORT CZorTextParaData::GetLevel() const
{
    // The level comes back as stored, without a limit; it has to pass through
    // AutoNumberCounterIndex before it indexes a counter.
    return SHORT(ParamGetInt(m_set, ZorParaKey::Level));
}
void CZorTextParaData::SetLevel(SHORT level)
{
    ParamSetInt(m_set, ZorParaKey::Level, level, PARAM_INT16);
}
float CZorTextParaData::GetIndent() const
{
    return FloatOr(m_set, ZorParaKey::Indent, 0.0f);
}
void CZorTextParaData::SetIndent(float units)
{
    ParamSetFloat(m_set, ZorParaKey::Indent, units);
}
float CZorTextParaData::GetLeftMargin() const
{
    return FloatOr(m_set, ZorParaKey::LeftMargin, 0.0f);
}
void CZorTextParaData::SetLeftMargin(float units)
{
    ParamSetFloat(m_set, ZorParaKey::LeftMargin, units);
}
bool CZorTextParaData::GetLatinLineBreak() const
{
    // Off unless a paragraph or its level style says so, as in the files:
    // Latin text breaks at words.
    return IntOr(m_set, ZorParaKey::LatinLineBreak, 0) != 0;
}
void CZorTextParaData::SetLatinLineBreak(bool on)
{
    ParamSetInt(m_set, ZorParaKey::LatinLineBreak, on ? 1 : 0, PARAM_ULONG);
}
bool CZorTextParaData::GetHangingPunctuation() const
{
    return IntOr(m_set, ZorParaKey::HangingPunctuation, 0) != 0;
}
void CZorTextParaData::SetHangingPunctuation(bool on)
{
    ParamSetInt(m_set, ZorParaKey::HangingPunctuation, on ? 1 : 0, PARAM_ULONG);
}
bool CZorTextParaData::GetEastAsianLineBreak() const
{
    // Unlike the Latin and hanging-punctuation options above, this one is on when the key is
    // absent.
    return IntOr(m_set, ZorParaKey::EastAsianLineBreak, 1) != 0;
}
void CZorTextParaData::SetEastAsianLineBreak(bool on)
{
    ParamSetInt(m_set, ZorParaKey::EastAsianLineBreak, on ? 1 : 0, PARAM_ULONG);
}
float CZorTextParaData::GetDefaultTabInterval() const
{
    return FloatOr(m_set, ZorParaKey::DefaultTabInterval, 10.0f);
}

bool CZorTextParaData::HasBullet() const
{
    const LONG kind = ParamGetInt(m_bullet.Set(), ZorBulletKey::Kind);
    // The off bit leaves the kind readable beneath it: 16 is a visible character bullet, while
    // 0x8010 still names that kind but gives false here.
    return kind != 0 && !(kind & ZorBulletOff);
}
int CZorTextParaData::GetBulletKind() const
{
    return ParamGetInt(m_bullet.Set(), ZorBulletKey::Kind);
}
void CZorTextParaData::SetBulletKind(int kind)
{
    ParamSetInt(m_bullet.Set(), ZorBulletKey::Kind, kind, PARAM_LONG);
}
WORD CZorTextParaData::GetBulletCode() const
{
    return m_bullet.GetCode();
}
void CZorTextParaData::SetBulletCode(WORD code)
{
    ParamSetInt(m_bullet.Set(), ZorBulletKey::Code, code, PARAM_UINT16);
}
int CZorTextParaData::GetBulletFont(WORD& face) const
{
    // Without the key, face is left untouched, so the caller has to look at the result before
    // using it.
    if (!m_bullet.Set().Get() || !m_bullet.Set()->HasItem(ZorBulletKey::Face)) return 0;
    face = WORD(ParamGetInt(m_bullet.Set(), ZorBulletKey::Face));
    return 1;
}
void CZorTextParaData::SetBulletFont(WORD face)
{
    m_bullet.SetFont(face);
}
bool CZorTextParaData::GetBulletFontFollowsText() const
{
    return m_bullet.GetFontFollowsText();
}
void CZorTextParaData::SetBulletFontFollowsText(bool on)
{
    ParamSetInt(m_bullet.Set(), ZorBulletKey::FaceFollowsText, on ? 1 : 0, PARAM_LONG);
}
bool CZorTextParaData::GetBulletColourFollowsText() const
{
    return m_bullet.GetColourFollowsText();
}
void CZorTextParaData::SetBulletColourFollowsText(bool on)
{
    ParamSetInt(m_bullet.Set(), ZorBulletKey::ColourFollowsText, on ? 1 : 0, PARAM_LONG);
}
int CZorTextParaData::UseTextColourForBullet(const CZorTextBrush& brush)
{
    // An absent key counts as following the text, in line with GetBulletColourFollowsText, so the
    // brush is taken only when the key holds an explicit 0. The flags do not change.
    if (!m_bullet.Set().Get() || !m_bullet.Set()->HasItem(ZorBulletKey::ColourFollowsText) ||
        ParamGetInt(m_bullet.Set(), ZorBulletKey::ColourFollowsText) != 0)
        return 0;
    m_bullet.colour = brush;
    return 1;
}
void CZorTextParaData::SetBulletSizeFollowsText(bool on)
{
    ParamSetInt(m_bullet.Set(), ZorBulletKey::SizeFollowsText, on ? 1 : 0, PARAM_LONG);
}
WORD CZorTextParaData::GetBulletSize() const
{
    // The size is a percentage, and 100 stands for a bullet whose size was not given.
    return WORD(IntOr(m_bullet.Set(), ZorBulletKey::Size, 100));
}
void CZorTextParaData::SetBulletSize(WORD percent)
{
    // A request for 10 is stored as 25, and one for 150 stays 150.
    ParamSetInt(m_bullet.Set(), ZorBulletKey::Size, std::max<WORD>(percent, 25), PARAM_UINT16);
    SetBulletSizeFollowsText(false);
}
SHORT CZorTextParaData::GetNumberStart() const
{
    return m_bullet.GetNumberStart();
}
void CZorTextParaData::SetNumberStart(SHORT start)
{
    ParamSetInt(m_bullet.Set(), ZorBulletKey::NumberStart, start, PARAM_INT16);
}
// The brushes are compared before the assignment, so setting an equal brush again keeps the cached
// picture.
void CZorTextParaData::SetBulletPictureBrush(const CZorTextBrush& brush)
{
    // The cached picture was decoded from the old fill.
    if (brush != m_bullet.pictureBrush) m_bullet.picture.reset();
    m_bullet.pictureBrush = brush;
}
void CZorTextParaData::SetBulletPicture(std::unique_ptr<CZorTextBulletPicture> picture)
{
    m_bullet.picture = std::move(picture);
}

SHORT CZorTextParaData::GetLineSpacing() const
{
    return SHORT(ParamGetInt(m_spacing.Set(), ZorSpacingKey::LineSpacing));
}
void CZorTextParaData::SetLineSpacing(SHORT extraPercent)
{
    // The value is a difference in percent, so -100 is the lowest one stored; -150 becomes -100.
    ParamSetInt(m_spacing.Set(), ZorSpacingKey::LineSpacing, std::max<SHORT>(extraPercent, -100),
                PARAM_INT16);
}
LONG CZorTextParaData::GetExactLineSpacing() const
{
    // A negative stored value reads as 0, which hands the spacing back to the percentage.
    return std::max<LONG>(0, ParamGetInt(m_spacing.Set(), ZorSpacingKey::LineSpacingExact));
}
void CZorTextParaData::SetExactLineSpacing(LONG centipoints)
{
    // -5 becomes 0, and 200000 becomes 158400, which is 1584 points.
    ParamSetInt(m_spacing.Set(), ZorSpacingKey::LineSpacingExact, std::clamp<LONG>(centipoints, 0, 158400),
                PARAM_LONG);
}
SHORT CZorTextParaData::GetSpaceBefore() const
{
    return SHORT(ParamGetInt(m_spacing.Set(), ZorSpacingKey::SpaceBefore));
}
void CZorTextParaData::SetSpaceBefore(SHORT value, bool inPercent)
{
    // The value and its unit flag are written together, since the same number means something else
    // under the other unit. The space after works in the same way.
    ParamSetInt(m_spacing.Set(), ZorSpacingKey::SpaceBefore, value, PARAM_INT16);
    ParamSetInt(m_spacing.Set(), ZorSpacingKey::BeforeInPercent, inPercent ? 1 : 0, PARAM_ULONG);
}
SHORT CZorTextParaData::GetSpaceAfter() const
{
    return SHORT(ParamGetInt(m_spacing.Set(), ZorSpacingKey::SpaceAfter));
}
void CZorTextParaData::SetSpaceAfter(SHORT value, bool inPercent)
{
    ParamSetInt(m_spacing.Set(), ZorSpacingKey::SpaceAfter, value, PARAM_INT16);
    ParamSetInt(m_spacing.Set(), ZorSpacingKey::AfterInPercent, inPercent ? 1 : 0, PARAM_ULONG);
}

int CZorTextParaData::Save(CQelParameterSet& holder)
{
    // The own set goes in first and the records are then added to the same holder under their own
    // keys; if the first step fails, neither record is written.
    if (!SaveOwnSet(holder, ZorTextClass::ParaData, m_set)) return 0;
    SaveTextMember(holder, ZorParaKey::BulletRecord, ZorTextClass::BulletRecord, m_bullet);
    SaveTextMember(holder, ZorParaKey::SpacingRecord, ZorTextClass::SpacingRecord, m_spacing);
    return 1;
}

int CZorTextParaData::Load(const CQelParameterSet& holder)
{
    if (!LoadOwnSet(holder, ZorTextClass::ParaData, m_set)) return 0;
    // The records are read below; the own set keeps the paragraph keys only.
    m_set->RemoveItem(ZorParaKey::BulletRecord);
    // Left in the own set, the two record keys would be counted again by CountItems and compared a
    // second time by SameParaDataValues.
    m_set->RemoveItem(ZorParaKey::SpacingRecord);
    LoadTextMember(holder, ZorParaKey::BulletRecord, m_bullet);
    LoadTextMember(holder, ZorParaKey::SpacingRecord, m_spacing);
    return 1;
}

namespace {

bool SameParamSetValues(const CQelParameterSet& a, const CQelParameterSet& b)
{
    // When one side has no set, the other has to be missing or empty: none against 0 items is
    // equal, none against 1 item is not.
    if (!a.Get() || !b.Get()) {
        const CQelParameterSet& held = a.Get() ? a : b;
        return !held.Get() || held->GetCount() == 0;
    }
    return a->IsEqual(b.Get(), &CompareParameterItems) != FALSE;
}

} // namespace

// The cached picture and the computed positions take no part, so data that differs only in those
// counts as the same and may be shared by paragraphs.
bool SameParaDataValues(const CZorTextParaData& a, const CZorTextParaData& b)
{
    return SameParamSetValues(a.Set(), b.Set()) && SameParamSetValues(a.Bullet().Set(), b.Bullet().Set()) &&
           SameParamSetValues(a.Spacing().Set(), b.Spacing().Set()) &&
           a.Bullet().colour == b.Bullet().colour && a.Bullet().pictureBrush == b.Bullet().pictureBrush;
}
