/*
 * Keeps a body's paragraph list in step with the characters of its string and answers reads of the
 * body settings. A paragraph holds a start and a length without its mark, so when characters come
 * or go the starts behind them must move; some methods do that, others leave it to the caller.
 * Setters write the base set, while most getters go through ReadSet, where one flag picks the base
 * or the override set. BuildOverrideSettings makes the override from the base, a source set and
 * defaults. Save and Load carry base set and structure, and RepairAgainstString fits the
 * paragraphs to the string.
 */
#include "text/model/textdocument.h"

#include "shape/form/shapeengine.h"
#include "text/model/textsite.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace {

// Keys of the two numbers of a level range or tab stop. They equal ZorBodyKey::Rotation and Anchor
// in value but do not clash, because each entry is stored in a small set of its own.
constexpr DWORD kEntryFirst = 0x7000;
constexpr DWORD kEntrySecond = 0x7001;

// The keys the structure is saved under; they are not body settings.
constexpr DWORD kStructuralKeys[] = {
    ZorBodyKey::Paragraphs, ZorBodyKey::SecondParagraphs, ZorBodyKey::LevelRanges,    ZorBodyKey::TabStops,
    ZorBodyKey::TabCount,   ZorBodyKey::RangeData,        ZorBodyKey::PlaceholderText};

// The ranges follow each other without gaps, six numbers each: entry 0 is 0 to 5, entry 1 is 6 to
// 11 and entry 8 is 48 to 53.
void DefaultLevelRanges(ZorLevelRange* ranges)
{
    for (int i = 0; i < ZorLevelRangeCount; ++i)
        ranges[i] = {6 * i, 6 * i + 5};
}

// Copies an integer item with the given item type.
void CopyMissingAs(const CQelParameterSet& source, const CQelParameterSet& target, DWORD key, WORD type)
{
    // An item the target already has is kept, so the target's own settings win over the source's.
    // A null set on either side leaves the target as it is.
    if (!source.Get() || !target.Get() || target->HasItem(key) || !source->HasItem(key)) return;
    ParamSetInt(target, key, ParamGetInt(source, key), type);
}

void CopyMissingFloat(const CQelParameterSet& source, const CQelParameterSet& target, DWORD key)
{
    if (!source.Get() || !target.Get() || target->HasItem(key) || !source->HasItem(key)) return;
    ParamSetFloat(target, key, ParamGetFloat(source, key));
}

// Stacked letters go with the direction they belong to: a text that names
// its own direction takes no kind of letters from elsewhere.
// The settings that come with a vertical setting (stacked letters, the turn
// to the left) are taken only by a set without a vertical setting of its
// own.
void CopyMissingStacked(const CQelParameterSet& source, const CQelParameterSet& target)
{
    // The test sees the target as it stands now, so callers run this before they copy Vertical.
    // Afterwards the target would seem to have a direction of its own and would take neither
    // setting.
    if (target.Get() && !target->HasItem(ZorBodyKey::Vertical)) {
        CopyMissingAs(source, target, ZorBodyKey::StackedLetters, PARAM_LONG);
        CopyMissingAs(source, target, ZorBodyKey::TurnedLeft, PARAM_LONG);
    }
}

} // namespace

float DefaultHorizontalInset()
{
    // Worked out on each call, so it follows the engine's unitsPerInch: at 96 units per inch it
    // gives 9.6. The engine instance must exist by then.
    return 0.1f * Qel::Shape::ShapeEngine::Instance()->unitsPerInch;
}

float DefaultVerticalInset()
{
    return 0.05f * Qel::Shape::ShapeEngine::Instance()->unitsPerInch;
}

struct CZorTextDocument::Body
{
    CQelParameterSet base;
    // Empty until BuildOverrideSettings attaches a set, and again after ReleaseOverride. It is a
    // snapshot: a setter that changes the base later does not change it.
    CQelParameterSet override_;
    std::vector<CZorTextParagraph> paragraphs;
    // Saved and loaded beside the main list, but BindParagraphs and RepairAgainstString pass it
    // over, so its entries are not kept in step with the string.
    std::vector<CZorTextParagraph> second;
    ZorLevelRange levels[ZorLevelRangeCount];
    // Made when something writes a tab stop: most texts have none.
    std::unique_ptr<ZorTabStop[]> tabs;
    // Held at ZorTabStopCount or below. It is separate from the table: a count can be set while no
    // table has been made.
    WORD tabCount = 0;
    CZorTextRangeDatas rangeDatas;
    // Not owned; the string has to outlive the document or be replaced through a new binding.
    CZorTextString* string = nullptr;
    int placeholderText = 0;
    int layout[4] = {0, 0, 0, 0};
    // Decides which set ReadSet returns. It does not depend on overrideValid, which is a note for
    // callers that the getters of settings do not look at.
    int useOverride = 0;
    int overrideValid = 0;
    int wholeParagraphFormat = 0;
    int stale = 0;
};

CZorTextDocument::CZorTextDocument(CZorTextString* string) : m_body(std::make_unique<Body>())
{
    m_body->string = string;
    m_body->base.Attach(CreateParameterSet(ZorTextClass::Document));
    DefaultLevelRanges(m_body->levels);
    m_body->paragraphs.emplace_back(string);
}

CZorTextDocument::CZorTextDocument(const CZorTextDocument& other, CZorTextString* string)
    : m_body(std::make_unique<Body>())
{
    const Body& o = *other.m_body;
    m_body->string = string;
    // Cloned, not attached, so that a setting changed in one document does not show up in the
    // other.
    if (o.base.Get()) m_body->base.Attach(o.base->Clone());
    m_body->paragraphs = o.paragraphs;
    m_body->second = o.second;
    std::copy(std::begin(o.levels), std::end(o.levels), m_body->levels);
    if (o.tabs) {
        m_body->tabs = std::make_unique<ZorTabStop[]>(ZorTabStopCount);
        std::copy(o.tabs.get(), o.tabs.get() + ZorTabStopCount, m_body->tabs.get());
    }
    m_body->tabCount = o.tabCount;
    m_body->rangeDatas = o.rangeDatas;
    m_body->placeholderText = o.placeholderText;
    std::copy(std::begin(o.layout), std::end(o.layout), m_body->layout);
    m_body->wholeParagraphFormat = o.wholeParagraphFormat;
    m_body->stale = o.stale;
    // Until this runs the copied paragraphs still point to the other document's string.
    BindParagraphs();
}

int CZorTextDocument::GetWholeParagraphFormat() const
{
    return m_body->wholeParagraphFormat;
}

void CZorTextDocument::SetWholeParagraphFormat(int value)
{
    m_body->wholeParagraphFormat = value;
}

int CZorTextDocument::IsStale() const
{
    return m_body->stale;
}

void CZorTextDocument::SetStale(int value)
{
    m_body->stale = value;
}

// Defined here, where Body is complete; the header only declares it, and unique_ptr cannot delete
// an incomplete type.
CZorTextDocument::~CZorTextDocument() = default;

void CZorTextDocument::Swap(CZorTextDocument& other)
{
    // Exchanged before the bodies so that each string ends up where it was. With s1 here and s2 in
    // the other, this body first gets s2 and then moves to the other document, which had s2 all
    // along. The paragraphs that moved along still need binding to the string of their new owner.
    std::swap(m_body->string, other.m_body->string);
    m_body.swap(other.m_body);
    BindParagraphs();
    other.BindParagraphs();
}

void CZorTextDocument::BindParagraphs()
{
    for (CZorTextParagraph& paragraph : m_body->paragraphs)
        paragraph.SetString(m_body->string);
}

CZorTextString* CZorTextDocument::GetString() const
{
    return m_body->string;
}

int CZorTextDocument::ParagraphCount() const
{
    return int(m_body->paragraphs.size());
}

CZorTextParagraph* CZorTextDocument::ParagraphAt(int index)
{
    // The pointer leads into the vector, so inserting or removing paragraphs can make it invalid;
    // ask again after such a call.
    return index >= 0 && size_t(index) < m_body->paragraphs.size() ? &m_body->paragraphs[size_t(index)]
                                                                   : nullptr;
}

const CZorTextParagraph* CZorTextDocument::ParagraphAt(int index) const
{
    return index >= 0 && size_t(index) < m_body->paragraphs.size() ? &m_body->paragraphs[size_t(index)]
                                                                   : nullptr;
}

int CZorTextDocument::ParagraphOfChar(int offset, int& index) const
{
    const auto& paragraphs = m_body->paragraphs;
    if (paragraphs.empty()) return 0;
    if (offset == 0) {
        index = 0;
        return 1;
    }
    const CZorTextParagraph& last = paragraphs.back();
    // For "abc", mark, "de", mark, the last paragraph starts at 4 with length 2, so offset 6, its
    // mark, and everything beyond give index 1 without a search.
    if (offset >= 0 && DWORD(offset) >= last.GetStart() + last.GetLength()) {
        index = int(paragraphs.size()) - 1;
        return 1;
    }
    for (size_t i = 0; i < paragraphs.size(); ++i) {
        if (offset >= 0 && paragraphs[i].Contains(DWORD(offset))) {
            index = int(i);
            return 1;
        }
    }
    // Reached by negative offsets and by offsets no paragraph contains; index keeps the value the
    // caller gave it.
    return 0;
}

CZorTextParagraph* CZorTextDocument::ParagraphContaining(int offset)
{
    int index = 0;
    return ParagraphOfChar(offset, index) ? ParagraphAt(index) : nullptr;
}

// Inserts a paragraph and moves the starts of those behind it by its length plus shift, where
// shift stands for extra characters such as a mark. An index outside the list appends and moves
// nothing. The argument must not be an element of this list, since its length is read after the
// insertion has moved the elements.
CZorTextParagraph* CZorTextDocument::InsertParagraph(const CZorTextParagraph& paragraph, int index, int shift)
{
    auto& paragraphs = m_body->paragraphs;
    if (index >= 0 && size_t(index) < paragraphs.size()) {
        paragraphs.insert(paragraphs.begin() + index, paragraph);
        const int delta = int(paragraph.GetLength()) + shift;
        for (size_t i = size_t(index) + 1; i < paragraphs.size(); ++i)
            paragraphs[i].SetStart(DWORD(std::max(0, int(paragraphs[i].GetStart()) + delta)));
        return &paragraphs[size_t(index)];
    }
    paragraphs.push_back(paragraph);
    return &paragraphs.back();
}

// Unlike InsertParagraph this moves no starts: the caller gives the paragraph its place and calls
// ShiftStarts if characters came with it. The index is brought into the list's range, so a
// negative one inserts at the front.
CZorTextParagraph* CZorTextDocument::InsertParagraphAt(int index, const CZorTextParagraph& paragraph)
{
    auto& paragraphs = m_body->paragraphs;
    index = std::clamp(index, 0, int(paragraphs.size()));
    return &*paragraphs.insert(paragraphs.begin() + index, paragraph);
}

// Works in a fixed order: shorten the old paragraph, put the mark into the string, insert a copy
// behind it, then give the copy the rest. Splitting "hello" (start 0, length 5) at 2 leaves rest
// 3: the first becomes length 2, the mark stands at 2, and the new one starts at 3 with length 3.
// The copy takes over the paragraph's formatting.
CZorTextParagraph* CZorTextDocument::SplitParagraph(int index, int offset, CZorTextDocumentSite* site,
                                                    bool keepRangeData)
{
    CZorTextParagraph* p = ParagraphAt(index);
    if (!p) return nullptr;
    // Characters between the offset and the paragraph's mark; 0 when the split is right before the
    // mark, which gives an empty new paragraph.
    const int rest = int(p->GetStart() + p->GetLength()) - offset;
    if (rest >= 0) {
        p->SetLength(DWORD(offset - int(p->GetStart())));
        p->InsertMark();
    }
    CZorTextParagraph copy(*p);
    copy.SetStart(DWORD(offset + 1));
    // Length 0 during the insertion makes the later starts move by 1 only, for the new mark. The
    // rest of the text was in the string already, and counting it would push them too far.
    copy.SetLength(0);
    // The vector may reallocate here, so p must not be used from this point on.
    CZorTextParagraph* q = InsertParagraph(copy, index + 1, 1);
    q->SetLength(rest >= 1 ? DWORD(rest) : 0);
    CZorTextString* string = m_body->string;
    // An empty new paragraph has only its mark to carry character formatting. The mark takes the
    // font and brush of the character before it, which is the mark just inserted, and its font and
    // brush are flagged as not valid.
    if (q->GetLength() == 0 && string && q->GetStart() >= 1 && int(q->GetStart()) < string->Length()) {
        const CZorTextFormatRef before = string->At(int(q->GetStart()) - 1).GetRunFormat();
        CZorTextChar& mark = string->At(int(q->GetStart()));
        mark.SetRunFormat(before.GetFont(), before.GetBrush());
        mark.SetFontValid(false);
        mark.SetBrushValid(false);
    }
    if (site) {
        // The site keeps one entry per paragraph, so it gets a fresh one at the same index as the
        // new paragraph.
        site->InsertParagraphSite(index + 1, CZorTextParagraphSite());
        site->MarkParagraphSiteDirty(index + 1);
    }
    // The new mark stands at the offset: ranges from there on move with their
    // characters, a range around the offset takes the mark in.
    if (!keepRangeData) m_body->rangeDatas.ShiftAll(offset, 1);
    // (Asked first, so that data the new paragraph shares is copied only
    // when it changes.)
    if (const CQelParameterSet& bullet = q->GetParaData().Bullet().Set();
        bullet.Get() && bullet->HasItem(ZorBulletKey::NumberStart))
        q->ParaData().Bullet().Set()->RemoveItem(ZorBulletKey::NumberStart);
    // Resolved values copied from the old paragraph may no longer fit, for instance after the
    // number start was taken out above.
    q->ResetResolved();
    return q;
}

// Adds the next paragraph's length to this one: lengths 3 and 2 with a mark between them become 5.
// Starts further on are not moved, as the string still holds the mark; they have to go down by 1
// when the caller erases it. Returns 0 for the last paragraph, which has nothing to join.
int CZorTextDocument::JoinWithNext(int index)
{
    auto& paragraphs = m_body->paragraphs;
    if (index < 0 || size_t(index) + 1 >= paragraphs.size()) return 0;
    // A copy, because the erase destroys the element while its length and start are still needed.
    const CZorTextParagraph next = paragraphs[size_t(index) + 1];
    paragraphs.erase(paragraphs.begin() + index + 1);
    paragraphs[size_t(index)].SetLength(paragraphs[size_t(index)].GetLength() + next.GetLength());
    // The mark to go stands one character before the next paragraph's start, so range data close
    // up by one from there.
    m_body->rangeDatas.ShiftRanges(int(next.GetStart()) - 1, -1, true);
    return 1;
}

// Takes out the list entry alone: the string, the later starts and the range data are left to the
// caller. Pointers to paragraphs become invalid, since the list may be reallocated.
int CZorTextDocument::RemoveParagraph(int index)
{
    auto& paragraphs = m_body->paragraphs;
    if (index < 0 || size_t(index) >= paragraphs.size()) return 0;
    paragraphs.erase(paragraphs.begin() + index);
    paragraphs.shrink_to_fit();
    EnsureParagraph();
    return 1;
}

void CZorTextDocument::RemoveAllParagraphs()
{
    m_body->paragraphs.clear();
    EnsureParagraph();
    m_body->rangeDatas.RemoveAll();
}

// Returns the number of paragraphs found, or 0 when the list was empty and one had to be made, so
// 0 does not mean failure.
int CZorTextDocument::EnsureParagraph()
{
    if (!m_body->paragraphs.empty()) return int(m_body->paragraphs.size());
    m_body->paragraphs.emplace_back(m_body->string);
    return 0;
}

void CZorTextDocument::ShiftStarts(int firstIndex, int delta)
{
    auto& paragraphs = m_body->paragraphs;
    // Summed in a signed 64-bit type: a DWORD start plus a negative delta would wrap round to a
    // huge value instead of stopping at 0.
    for (size_t i = size_t(std::max(firstIndex, 0)); i < paragraphs.size(); ++i)
        paragraphs[i].SetStart(DWORD(std::max<long long>(0, (long long)paragraphs[i].GetStart() + delta)));
}

int CZorTextDocument::AdjustLength(int index, int delta)
{
    CZorTextParagraph* paragraph = ParagraphAt(index);
    if (!paragraph) return 0;
    const long long before = paragraph->GetLength();
    const long long after = std::max<long long>(0, before + delta);
    paragraph->SetLength(DWORD(after));
    // Passes on the change that took place, not the one asked for: length 2 with delta -5 becomes
    // 0, and later starts move by -2.
    ShiftStarts(index + 1, int(after - before));
    return 1;
}

SHORT CZorTextDocument::MaxLevel() const
{
    // Starting at 0 makes an empty list, or one with negative levels only, give 0.
    SHORT level = 0;
    for (const CZorTextParagraph& paragraph : m_body->paragraphs)
        level = std::max(level, paragraph.GetLevel());
    return level;
}

void CZorTextDocument::RepairAgainstString()
{
    CZorTextString* string = m_body->string;
    if (!string) return;
    string->EnsureParagraphMark();
    // The added mark is a copy of the last character with its code replaced, so it keeps that
    // character's formatting.
    if (string->At(string->Length() - 1).GetCode() != ZorParagraphMark) {
        CZorTextChar mark = string->At(string->Length() - 1);
        mark.SetCode(ZorParagraphMark);
        string->InsertChar(string->Length(), mark);
    }
    std::vector<DWORD> marks;
    for (int i = 0; i < string->Length(); ++i)
        if (string->At(i).GetCode() == ZorParagraphMark) marks.push_back(DWORD(i));
    auto& paragraphs = m_body->paragraphs;
    if (paragraphs.size() > marks.size()) paragraphs.resize(marks.size(), CZorTextParagraph(string));
    // Missing paragraphs are copies of the last one, so text without a stored paragraph continues
    // its formatting.
    while (paragraphs.size() < marks.size())
        paragraphs.push_back(paragraphs.empty() ? CZorTextParagraph(string) : paragraphs.back());
    DWORD start = 0;
    for (size_t i = 0; i < marks.size(); ++i) {
        paragraphs[i].SetString(string);
        paragraphs[i].SetStart(start);
        // The length stops short of the mark and the next start skips it. For "ab", mark, "c",
        // mark, the marks are at 2 and 4, giving start 0 with length 2 and start 3 with length 1.
        paragraphs[i].SetLength(marks[i] - start);
        start = marks[i] + 1;
    }
    // Ranges stored for a longer text could otherwise reach past the end of the string.
    m_body->rangeDatas.ClampTo(string->Length());
    m_body->tabCount = std::min<WORD>(m_body->tabCount, ZorTabStopCount);
}

// Body settings

const CQelParameterSet* CZorTextDocument::ReadSet() const
{
    // With the flag set but no override made, the result is null and not the base, so the Setting
    // functions give their fallbacks.
    if (m_body->useOverride) return m_body->override_.Get() ? std::addressof(m_body->override_) : nullptr;
    return std::addressof(m_body->base);
}

LONG CZorTextDocument::SettingInt(DWORD key, LONG fallback) const
{
    const CQelParameterSet* set = ReadSet();
    return set && set->Get() && (*set)->HasItem(key) ? ParamGetInt(*set, key) : fallback;
}

float CZorTextDocument::SettingFloat(DWORD key, float fallback) const
{
    const CQelParameterSet* set = ReadSet();
    return set && set->Get() && (*set)->HasItem(key) ? ParamGetFloat(*set, key) : fallback;
}

SHORT CZorTextDocument::GetRotation() const
{
    return SHORT(SettingInt(ZorBodyKey::Rotation, 0));
}

int CZorTextDocument::GetAnchor() const
{
    const LONG anchor = SettingInt(ZorBodyKey::Anchor, ZorAnchorTop);
    // Any other stored number reads as top, so callers need to handle three values only.
    return anchor == ZorAnchorMiddle || anchor == ZorAnchorBottom ? anchor : ZorAnchorTop;
}

void CZorTextDocument::SetAnchor(int anchor)
{
    // Like the other setters this writes the base set. While the override is in use the getter
    // does not see the change until BuildOverrideSettings runs again.
    ParamSetInt(m_body->base, ZorBodyKey::Anchor, anchor, PARAM_LONG);
}

int CZorTextDocument::GetVertical() const
{
    return SettingInt(ZorBodyKey::Vertical, 0);
}

// Only the lowest bit of the vertical setting counts. An existing override is read even when the
// flag is off, by setting the flag for the one read and putting it back; that is why the method is
// not const.
bool CZorTextDocument::IsVertical()
{
    if (!m_body->override_.Get()) return (GetVertical() & 1) != 0;
    const int kept = m_body->useOverride;
    m_body->useOverride = 1;
    const bool vertical = (GetVertical() & 1) != 0;
    m_body->useOverride = kept;
    return vertical;
}

int CZorTextDocument::GetStackedLetters()
{
    const int kept = m_body->useOverride;
    if (m_body->override_.Get()) m_body->useOverride = 1;
    // Letters stored in a set whose text is horizontal are ignored, and a value other than the two
    // known ones reads as none below.
    const int stacked = (GetVertical() & 1) != 0 ? int(SettingInt(ZorBodyKey::StackedLetters, 0)) : 0;
    m_body->useOverride = kept;
    return stacked == ZorStackedRightward || stacked == ZorStackedLeftward ? stacked : ZorStackedNone;
}

int CZorTextDocument::GetDrawnRotation()
{
    const int kept = m_body->useOverride;
    if (m_body->override_.Get()) m_body->useOverride = 1;
    int angle = GetRotation();
    // Half round more, kept below 360: a rotation of 270 gives 450, which becomes 90.
    if ((GetVertical() & 1) != 0 && SettingInt(ZorBodyKey::TurnedLeft, 0) == 1) angle = (angle + 180) % 360;
    m_body->useOverride = kept;
    return angle;
}

int CZorTextDocument::GetWordWrap() const
{
    return SettingInt(ZorBodyKey::WordWrap, 1);
}

ZorAutofitKind CZorTextDocument::GetAutofitKind() const
{
    return ZorAutofitKind(SettingInt(ZorBodyKey::AutofitKind, ZorAutofitNone));
}

int CZorTextDocument::GetFontScale() const
{
    // Read from the base set even while the override is in use, unlike the other settings.
    const CQelParameterSet& base = m_body->base;
    return base.Get() && base->HasItem(ZorBodyKey::FontScale) ? ParamGetInt(base, ZorBodyKey::FontScale)
                                                              : 10000;
}

float CZorTextDocument::GetLeftInset() const
{
    return SettingFloat(ZorBodyKey::LeftInset, DefaultHorizontalInset());
}
float CZorTextDocument::GetTopInset() const
{
    return SettingFloat(ZorBodyKey::TopInset, DefaultVerticalInset());
}
float CZorTextDocument::GetRightInset() const
{
    return SettingFloat(ZorBodyKey::RightInset, DefaultHorizontalInset());
}
float CZorTextDocument::GetBottomInset() const
{
    return SettingFloat(ZorBodyKey::BottomInset, DefaultVerticalInset());
}
void CZorTextDocument::SetLeftInset(float units)
{
    ParamSetFloat(m_body->base, ZorBodyKey::LeftInset, units);
}
void CZorTextDocument::SetTopInset(float units)
{
    ParamSetFloat(m_body->base, ZorBodyKey::TopInset, units);
}
void CZorTextDocument::SetRightInset(float units)
{
    ParamSetFloat(m_body->base, ZorBodyKey::RightInset, units);
}
void CZorTextDocument::SetBottomInset(float units)
{
    ParamSetFloat(m_body->base, ZorBodyKey::BottomInset, units);
}

bool CZorTextDocument::IsAnchorCentred() const
{
    return SettingInt(ZorBodyKey::AnchorCentred, 0) == 1;
}

void CZorTextDocument::SetAnchorCentred(bool centred)
{
    ParamSetInt(m_body->base, ZorBodyKey::AnchorCentred, centred ? 1 : 0, PARAM_LONG);
}

// Completes the base set itself, so what is taken from the source stays and is saved with the
// document. Settings the base has are kept, and a null source changes nothing and returns 0.
int CZorTextDocument::FillMissingSettings(const CQelParameterSet& source)
{
    if (!source.Get()) return 0;
    const CQelParameterSet& base = m_body->base;
    CopyMissingAs(source, base, ZorBodyKey::Rotation, PARAM_INT16);
    CopyMissingAs(source, base, ZorBodyKey::Anchor, PARAM_LONG);
    // Has to come before the copy of Vertical, which would make the base look as if it had named a
    // direction itself.
    CopyMissingStacked(source, base);
    CopyMissingAs(source, base, ZorBodyKey::Vertical, PARAM_LONG);
    CopyMissingAs(source, base, ZorBodyKey::WordWrap, PARAM_LONG);
    // The four inset keys are consecutive, 0x700D to 0x7010, and the loop relies on that order.
    for (DWORD key = ZorBodyKey::LeftInset; key <= ZorBodyKey::BottomInset; ++key)
        CopyMissingFloat(source, base, key);
    CopyMissingAs(source, base, ZorBodyKey::AnchorCentred, PARAM_LONG);
    CopyMissingAs(source, base, ZorBodyKey::AutofitKind, PARAM_ULONG);
    CopyMissingAs(source, base, ZorBodyKey::HasTextSpacing, PARAM_LONG);
    CopyMissingAs(source, base, ZorBodyKey::FlatTextDepth, PARAM_UINT32);
    m_body->overrideValid = 1;
    return 1;
}

// Each setting comes from the base if it has one, else from the source, and for anchor, vertical,
// word wrap and insets else from a default written into the set. A left inset found in neither
// becomes 0.1 inch. Without a source the override is a plain clone of the base, overrideValid is
// left alone and 0 is returned.
int CZorTextDocument::BuildOverrideSettings(const CQelParameterSet& source)
{
    CQelParameterSet& over = m_body->override_;
    if (over.Get()) over->Reset(ZorTextClass::Document);
    // Cloned so that filling the gaps does not write inherited settings into the base, which is
    // what gets saved.
    if (m_body->base.Get())
        over.Attach(m_body->base->Clone());
    else
        over.Attach(CreateParameterSet(ZorTextClass::Document));
    if (!source.Get()) return 0;
    if (!over.Get()) return 0;
    auto withDefault = [&](DWORD key, LONG fallback, WORD type) {
        if (over->HasItem(key)) return;
        ParamSetInt(over, key, source->HasItem(key) ? ParamGetInt(source, key) : fallback, type);
    };
    auto floatWithDefault = [&](DWORD key, float fallback) {
        if (over->HasItem(key)) return;
        ParamSetFloat(over, key, source->HasItem(key) ? ParamGetFloat(source, key) : fallback);
    };
    CopyMissingAs(source, over, ZorBodyKey::Rotation, PARAM_INT16);
    withDefault(ZorBodyKey::Anchor, ZorAnchorTop, PARAM_LONG);
    // Placed before the vertical default for the same reason as in FillMissingSettings: once
    // Vertical is there, the stacked and turned settings are refused.
    CopyMissingStacked(source, over);
    withDefault(ZorBodyKey::Vertical, 0, PARAM_LONG);
    withDefault(ZorBodyKey::WordWrap, 1, PARAM_LONG);
    floatWithDefault(ZorBodyKey::LeftInset, DefaultHorizontalInset());
    floatWithDefault(ZorBodyKey::TopInset, DefaultVerticalInset());
    floatWithDefault(ZorBodyKey::RightInset, DefaultHorizontalInset());
    floatWithDefault(ZorBodyKey::BottomInset, DefaultVerticalInset());
    CopyMissingAs(source, over, ZorBodyKey::AnchorCentred, PARAM_LONG);
    CopyMissingAs(source, over, ZorBodyKey::AutofitKind, PARAM_ULONG);
    CopyMissingAs(source, over, ZorBodyKey::HasTextSpacing, PARAM_LONG);
    CopyMissingAs(source, over, ZorBodyKey::FlatTextDepth, PARAM_INT32);
    m_body->overrideValid = 1;
    return 1;
}

CQelParameterSet& CZorTextDocument::BaseSet()
{
    return m_body->base;
}
const CQelParameterSet& CZorTextDocument::BaseSet() const
{
    return m_body->base;
}
const CQelParameterSet& CZorTextDocument::OverrideSet() const
{
    return m_body->override_;
}
bool CZorTextDocument::GetUseOverride() const
{
    return m_body->useOverride != 0;
}
void CZorTextDocument::SetUseOverride(bool use)
{
    m_body->useOverride = use ? 1 : 0;
}
bool CZorTextDocument::IsOverrideValid() const
{
    return m_body->overrideValid != 0;
}
void CZorTextDocument::SetOverrideValid(bool valid)
{
    m_body->overrideValid = valid ? 1 : 0;
}
void CZorTextDocument::ReleaseOverride()
{
    // The use flag is not touched: while it stays set, reads through ReadSet give defaults until
    // an override is built again.
    m_body->override_ = CQelParameterSet();
    m_body->overrideValid = 0;
}
CZorTextRangeDatas& CZorTextDocument::RangeDatas()
{
    return m_body->rangeDatas;
}
const CZorTextRangeDatas& CZorTextDocument::RangeDatas() const
{
    return m_body->rangeDatas;
}
ZorTabStop* CZorTextDocument::TabStops()
{
    // Asking through the non-const overload is enough to make the table, so code that only reads
    // should go through a const document.
    if (!m_body->tabs) m_body->tabs = std::make_unique<ZorTabStop[]>(ZorTabStopCount);
    return m_body->tabs.get();
}
const ZorTabStop* CZorTextDocument::TabStops() const
{
    // One shared table of empty stops serves every document without its own, so a reader can index
    // all ZorTabStopCount entries without a null test.
    static const ZorTabStop kNoTabStops[ZorTabStopCount] = {};
    return m_body->tabs ? m_body->tabs.get() : kNoTabStops;
}
WORD CZorTextDocument::GetTabCount() const
{
    return m_body->tabCount;
}
void CZorTextDocument::SetTabCount(WORD count)
{
    m_body->tabCount = std::min<WORD>(count, ZorTabStopCount);
}
ZorLevelRange* CZorTextDocument::LevelRanges()
{
    return m_body->levels;
}
std::vector<CZorTextParagraph>& CZorTextDocument::SecondParagraphs()
{
    return m_body->second;
}
int CZorTextDocument::GetPlaceholderTextFlag() const
{
    return m_body->placeholderText;
}
void CZorTextDocument::SetPlaceholderTextFlag(int flag)
{
    m_body->placeholderText = flag;
}
int& CZorTextDocument::LayoutValue(int index)
{
    // An index outside 0 to 3 falls to the nearest end: 7 gives the last value.
    return m_body->layout[std::clamp(index, 0, 3)];
}

// Persistence

int CZorTextDocument::Save(CQelParameterSet& holder)
{
    if (!SaveOwnSet(holder, ZorTextClass::Document, m_body->base)) return 0;
    auto saveList = [&](DWORD key, std::vector<CZorTextParagraph>& list) {
        SaveTextArray(holder, key, int(list.size()), ZorTextClass::Paragraph,
                      [&](int i, CQelParameterSet& set) { return list[size_t(i)].Save(set); });
    };
    saveList(ZorBodyKey::Paragraphs, m_body->paragraphs);
    saveList(ZorBodyKey::SecondParagraphs, m_body->second);
    SaveTextArray(holder, ZorBodyKey::LevelRanges, ZorLevelRangeCount, ZorTextClass::LevelRange,
                  [&](int i, CQelParameterSet& set) {
                      ParamSetInt(set, kEntryFirst, m_body->levels[i].first, PARAM_LONG);
                      ParamSetInt(set, kEntrySecond, m_body->levels[i].last, PARAM_LONG);
                      return 1;
                  });
    // The const overload is chosen on purpose: the other one would make a table just to save empty
    // stops.
    const ZorTabStop* tabs = std::as_const(*this).TabStops();
    SaveTextArray(holder, ZorBodyKey::TabStops, ZorTabStopCount, ZorTextClass::TabStop,
                  [&](int i, CQelParameterSet& set) {
                      ParamSetInt(set, kEntryFirst, tabs[i].position, PARAM_LONG);
                      ParamSetInt(set, kEntrySecond, tabs[i].kind, PARAM_LONG);
                      return 1;
                  });
    ParamSetInt(holder, ZorBodyKey::TabCount, m_body->tabCount, PARAM_UINT16);
    SaveTextMember(holder, ZorBodyKey::RangeData, ZorTextClass::RangeDatas, m_body->rangeDatas);
    // Only the low byte is stored, so 0x101 would come back as 1; Load applies the same mask.
    ParamSetInt(holder, ZorBodyKey::PlaceholderText, m_body->placeholderText & 0xFF, PARAM_UINT8);
    return 1;
}

// Reads the base set first and then the structure from the holder. Stored starts and lengths are
// taken as they are; RepairAgainstString has to run once the string is there to make them fit it.
int CZorTextDocument::Load(const CQelParameterSet& holder)
{
    if (!LoadOwnSet(holder, ZorTextClass::Document, m_body->base)) return 0;
    // The structure is read below; the base set keeps the body settings only.
    for (DWORD key : kStructuralKeys)
        m_body->base->RemoveItem(key);
    auto loadList = [&](DWORD key, std::vector<CZorTextParagraph>& list, CZorTextString* string) {
        LoadTextArray(
            holder, key, [&] { list.clear(); },
            [&](const CQelParameterSet& set) {
                CZorTextParagraph paragraph(string);
                paragraph.Load(set);
                list.push_back(std::move(paragraph));
            });
    };
    loadList(ZorBodyKey::Paragraphs, m_body->paragraphs, m_body->string);
    // The second list gets no string.
    loadList(ZorBodyKey::SecondParagraphs, m_body->second, nullptr);
    auto loadEntries = [&](DWORD key, int count, auto reset, auto assign) {
        IQelParameterArray* array = holder->GetArray(key);
        // An absent array leaves the present entries alone. A present one resets them first, so
        // entries missing from a short array hold defaults, and surplus entries are ignored.
        if (!array) return;
        reset();
        for (int i = 0; i < std::min(count, array->GetCount()); ++i) {
            const CQelParameterSet set(array->GetSubSetAt(i));
            if (set.Get()) assign(i, ParamGetInt(set, kEntryFirst), ParamGetInt(set, kEntrySecond));
        }
    };
    loadEntries(
        ZorBodyKey::LevelRanges, ZorLevelRangeCount, [&] { DefaultLevelRanges(m_body->levels); },
        [&](int i, LONG first, LONG last) {
            m_body->levels[i] = {first, last};
        });
    loadEntries(
        ZorBodyKey::TabStops, ZorTabStopCount, [&] { m_body->tabs.reset(); },
        [&](int i, LONG position, LONG kind) {
            TabStops()[i] = {position, kind};
        });
    // Limited while still a LONG: narrowed to WORD first, 65537 would turn into 1 and -1 into
    // 65535.
    if (holder->HasItem(ZorBodyKey::TabCount))
        SetTabCount(WORD(std::clamp<LONG>(ParamGetInt(holder, ZorBodyKey::TabCount), 0, ZorTabStopCount)));
    if (holder->HasItem(ZorBodyKey::PlaceholderText))
        m_body->placeholderText = ParamGetInt(holder, ZorBodyKey::PlaceholderText) & 0xFF;
    LoadTextMember(holder, ZorBodyKey::RangeData, m_body->rangeDatas);
    return 1;
}
