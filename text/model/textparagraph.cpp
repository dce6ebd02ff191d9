/*
 * Describes a paragraph as a range of a string, with its own formatting and the formatting
 * resolved for layout. Both kinds of data are shared between paragraphs through shared_ptr and
 * cloned when a holder asks to change them. Each thread remembers recent data in two small rings,
 * so that paragraphs with equal values can end up holding one object. Changing or replacing the
 * own data clears the resolved flag; a layout then hands in new resolved data and sets the flag in
 * a separate call. The paragraph mark sits at start plus length and is not counted in the length.
 */
#include "text/model/textparagraph.h"

#include <algorithm>

namespace {

// The resolved data of a paragraph that holds none: empty, never written.
const CZorTextParaData& NoResolvedData()
{
    static const CZorTextParaData empty;
    return empty;
}

// The own data of a paragraph that was given none. Paragraphs share it (and
// copies of a paragraph share their data) until one of them changes its
// data, which then becomes its own.
const std::shared_ptr<CZorTextParaData>& NoParaData()
{
    // The static pointer is itself a holder, so the count is at least 2 as soon as a paragraph
    // uses this data. OwnData therefore clones before a change, and the common empty data stays
    // empty.
    static const std::shared_ptr<CZorTextParaData> empty = std::make_shared<CZorTextParaData>();
    return empty;
}

using SameParaDataTest = bool (*)(const CZorTextParaData&, const CZorTextParaData&);

// Data of paragraphs given their data lately, most recent last; held weakly.
struct RecentParaData
{
    static constexpr size_t kCount = 8;
    std::weak_ptr<CZorTextParaData> entries[kCount];
    size_t next = 0;

    // The first remembered data that is data itself or that the test finds
    // equal to it; none when there is none.
    std::shared_ptr<CZorTextParaData> Find(const CZorTextParaData& data, SameParaDataTest same) const
    {
        // The slots are searched by index, not by age. Locking keeps an entry alive during the
        // comparison and gives null for one whose last paragraph has gone; the pointer test comes
        // first to spare a full comparison.
        for (const std::weak_ptr<CZorTextParaData>& entry : entries) {
            std::shared_ptr<CZorTextParaData> held = entry.lock();
            if (held && (held.get() == &data || same(*held, data))) return held;
        }
        return nullptr;
    }
    void Remember(const std::shared_ptr<CZorTextParaData>& data)
    {
        entries[next] = data;
        // The ninth entry goes back to slot 0 and replaces the first.
        next = (next + 1) % kCount;
    }
};

RecentParaData& Recent()
{
    // A ring per thread needs no lock around Find and Remember.
    thread_local RecentParaData recent;
    return recent;
}

// Resolved data made lately, most recent last.
RecentParaData& RecentResolved()
{
    thread_local RecentParaData recent;
    return recent;
}

} // namespace

struct CZorTextParagraph::Body
{
    Body() = default;
    // Copying the pointers makes both bodies holders of the same data, so a copied paragraph costs
    // no new sets until one of the two changes.
    Body(const Body& other)
        : data(other.data), string(other.string), mark(other.mark), start(other.start), length(other.length),
          resolved(other.resolved), isResolved(other.isResolved)
    {}
    Body& operator=(const Body&) = delete;

    CZorTextParaData& OwnData()
    {
        // Weak entries in the rings do not add to the count, so data with one paragraph as holder
        // is changed in place. The ring then sees the new values, which is harmless to Find
        // because it compares current values. With two holders, this one moves to a clone and the
        // other keeps the old object.
        if (data.use_count() > 1) data = std::make_shared<CZorTextParaData>(*data);
        return *data;
    }

    // Shared with copies of the paragraph and with what it was read from;
    // changed only while the paragraph alone holds it (OwnData).
    std::shared_ptr<CZorTextParaData> data = NoParaData();
    CZorTextString* string = nullptr;
    CZorTextChar mark;
    DWORD start = 0;
    DWORD length = 0;
    CZorTextParaData& OwnResolved()
    {
        if (!resolved)
            resolved = std::make_shared<CZorTextParaData>();
        else if (resolved.use_count() > 1)
            resolved = std::make_shared<CZorTextParaData>(*resolved);
        return *resolved;
    }

    // Made when a layout first resolves the paragraph, and let go with the
    // layout: a paragraph that is not laid out holds no resolved sets.
    // Shared as the own data is (OwnResolved).
    std::shared_ptr<CZorTextParaData> resolved;
    int isResolved = 0;
};

CZorTextParagraph::CZorTextParagraph(CZorTextString* string) : m_body(std::make_unique<Body>())
{
    m_body->string = string;
}

// The string pointer is copied as it is, so both paragraphs refer to the same string.
CZorTextParagraph::CZorTextParagraph(const CZorTextParagraph& other)
    : source(other.source), m_body(std::make_unique<Body>(*other.m_body))
{
    std::copy(std::begin(other.values), std::end(other.values), values);
}

CZorTextParagraph& CZorTextParagraph::operator=(const CZorTextParagraph& other)
{
    if (this != &other) {
        CZorTextParagraph copy(other);
        Swap(copy);
    }
    return *this;
}

// Defined here because the unique_ptr can delete a Body only where that type is complete.
CZorTextParagraph::~CZorTextParagraph() = default;

void CZorTextParagraph::Swap(CZorTextParagraph& other) noexcept
{
    m_body.swap(other.m_body);
    std::swap(values, other.values);
    source.swap(other.source);
}

CZorTextString* CZorTextParagraph::GetString() const
{
    return m_body->string;
}
void CZorTextParagraph::SetString(CZorTextString* string)
{
    m_body->string = string;
}
DWORD CZorTextParagraph::GetStart() const
{
    return m_body->start;
}
void CZorTextParagraph::SetStart(DWORD start)
{
    m_body->start = start;
}
DWORD CZorTextParagraph::GetLength() const
{
    return m_body->length;
}
void CZorTextParagraph::SetLength(DWORD length)
{
    m_body->length = length;
}
const CZorTextParaData& CZorTextParagraph::GetParaData() const
{
    return *m_body->data;
}
CZorTextParaData& CZorTextParagraph::ParaData()
{
    // The caller may write through the returned reference, so the resolved state counts as out of
    // date at once. Use GetParaData for reading, which neither clones nor clears the flag. Do not
    // keep the reference across a copy of the paragraph: writing through it would then change
    // both.
    m_body->isResolved = 0;
    return m_body->OwnData();
}
void CZorTextParagraph::SetParaData(const CZorTextParaData& data)
{
    // A new object is built instead of writing into the old one, so other holders keep their
    // values, and passing in this paragraph's own data works too.
    m_body->data = std::make_shared<CZorTextParaData>(data);
    m_body->isResolved = 0;
}
std::shared_ptr<const CZorTextParaData> CZorTextParagraph::SharedParaData() const
{
    return m_body->data;
}
void CZorTextParagraph::ShareParaData(const CZorTextParagraph& other)
{
    // Data that is already shared has not changed, so the resolved state can stay.
    if (m_body->data == other.m_body->data) return;
    m_body->data = other.m_body->data;
    m_body->isResolved = 0;
}
void CZorTextParagraph::ShareRecentParaData(SameParaDataTest same)
{
    const std::shared_ptr<CZorTextParaData>& own = m_body->data;
    // The common empty data is shared already and would only take up a slot in the ring.
    if (!same || own == NoParaData()) return;
    RecentParaData& recent = Recent();
    std::shared_ptr<CZorTextParaData> held = recent.Find(*own, same);
    if (!held) {
        // The first paragraph with given values puts its data in the ring; a later one with equal
        // values finds it there and lets its own object go.
        recent.Remember(own);
    } else if (held != own) {
        m_body->data = std::move(held);
        m_body->isResolved = 0;
    }
}

const CZorTextParaData& CZorTextParagraph::GetResolvedData() const
{
    return m_body->resolved ? *m_body->resolved : NoResolvedData();
}
CZorTextParaData& CZorTextParagraph::ResolvedData()
{
    return m_body->OwnResolved();
}
void CZorTextParagraph::TakeResolvedData(CZorTextParaData&& data)
{
    RecentParaData& recent = RecentResolved();
    // On a match the caller's data is left as it was. Otherwise its sets are swapped into a new
    // object without cloning, and the caller gets the empty ones. Swap leaves the positions
    // behind, so the new object starts with both at 0. The resolved flag is not set here.
    m_body->resolved = recent.Find(data, SameParaDataValues);
    if (m_body->resolved) return;
    m_body->resolved = std::make_shared<CZorTextParaData>();
    m_body->resolved->Swap(data);
    recent.Remember(m_body->resolved);
}
void CZorTextParagraph::ReleaseResolvedData()
{
    m_body->resolved.reset();
}
bool CZorTextParagraph::IsResolved() const
{
    return m_body->isResolved != 0;
}
void CZorTextParagraph::SetResolved(bool resolved)
{
    m_body->isResolved = resolved ? 1 : 0;
}
CZorTextChar& CZorTextParagraph::Mark()
{
    return m_body->mark;
}
const CZorTextChar& CZorTextParagraph::Mark() const
{
    return m_body->mark;
}

SHORT CZorTextParagraph::GetLevel() const
{
    return m_body->data->GetLevel();
}

CZorTextString::Iterator CZorTextParagraph::Begin(bool* nonEmpty) const
{
    if (nonEmpty) *nonEmpty = m_body->length != 0;
    CZorTextString::Iterator it;
    // Without a string the iterator stays default-constructed, while nonEmpty still reports on the
    // length alone.
    if (m_body->string) m_body->string->IteratorAt(int(m_body->start), it);
    return it;
}

CZorTextString::Iterator CZorTextParagraph::End(bool* nonEmpty) const
{
    if (nonEmpty) *nonEmpty = m_body->length != 0;
    CZorTextString::Iterator it;
    // The end is the place of the mark: start 5 and length 3 cover 5 to 7, and the iterator stands
    // at 8.
    if (m_body->string) m_body->string->IteratorAt(int(m_body->start + m_body->length), it);
    return it;
}

bool CZorTextParagraph::HasStartInString() const
{
    return m_body->string && m_body->start < DWORD(m_body->string->Length());
}

bool CZorTextParagraph::Contains(DWORD position) const
{
    // The end is included, so a position at the mark still belongs to the paragraph: with start 5
    // and length 3, 8 is inside and 9 is not.
    return m_body->start <= position && position <= m_body->start + m_body->length;
}

void CZorTextParagraph::ResetResolved()
{
    m_body->isResolved = 0;
    if (m_body->resolved) {
        // Resolved data may be shared with other paragraphs, so it is detached before the bullet
        // code is removed; they keep theirs. The other resolved values stay until the next
        // resolve.
        CZorTextParaData& resolved = m_body->OwnResolved();
        if (resolved.Bullet().Set().Get()) resolved.Bullet().Set()->RemoveItem(ZorBulletKey::Code);
        resolved.Bullet().picture.reset();
    }
    // The cached picture only: shared data keeps its values.
    if (m_body->data->Bullet().picture) m_body->data->Bullet().picture.reset();
}

void CZorTextParagraph::InsertMark()
{
    CZorTextString* string = m_body->string;
    if (!string) return;
    const int at = int(m_body->start + m_body->length);
    const int length = string->Length();
    // A position equal to the length is allowed and appends the mark; one beyond it has no place
    // in the string.
    if (at > length) return;
    CZorTextChar model;
    const bool atEnd = at >= length;
    if (!atEnd) model = string->At(at);
    // The new mark takes its format from a neighbour. At the end of the string, or in front of
    // another mark, that is the paragraph's own last character: for "abc" with start 0 and length
    // 3 it is the one at 2. An empty paragraph in an empty string keeps the default character.
    if ((atEnd || model.GetCode() == ZorParagraphMark) && m_body->length > 0 && at >= 1)
        model = string->At(at - 1);
    model.SetCode(ZorParagraphMark);
    // Later characters move up by one, but neither this paragraph's length nor the starts of later
    // paragraphs are adjusted here.
    string->InsertChar(at, model);
}

void CZorTextParagraph::SyncMarkFormat()
{
    CZorTextString* string = m_body->string;
    // A length of at least 1 ensures that the character before the mark belongs to this paragraph
    // and that its index is not negative.
    if (!string || m_body->length < 1) return;
    const int mark = int(m_body->start + m_body->length);
    // The last paragraph may end with the string and have no mark to format.
    if (mark >= string->Length()) return;
    const CZorTextFormatRef last = string->At(mark - 1).GetRunFormat();
    string->At(mark).SetBrush(last.GetBrush());
    string->At(mark).SetFontWithMask(last.GetFont(), 0xFFFF);
}

int CZorTextParagraph::Save(CQelParameterSet& holder)
{
    if (!PrepareTextSet(holder, ZorTextClass::Paragraph)) return 0;
    SaveTextMember(holder, ZorParagraphKey::Data, ZorTextClass::ParaData, *m_body->data);
    ZorTextMember<CZorTextChar> mark(m_body->mark);
    SaveTextMember(holder, ZorParagraphKey::Mark, ZorTextClass::Char, mark);
    // The cast to LONG only carries the bits; Load casts back to DWORD, so large values survive
    // the round trip.
    ParamSetInt(holder, ZorParagraphKey::Start, LONG(m_body->start), PARAM_ULONG);
    ParamSetInt(holder, ZorParagraphKey::Length, LONG(m_body->length), PARAM_ULONG);
    return 1;
}

int CZorTextParagraph::Load(const CQelParameterSet& holder)
{
    if (!holder.Get()) return 0;
    // OwnData detaches shared data first, so loading does not change the paragraphs that shared
    // it.
    LoadTextMember(holder, ZorParagraphKey::Data, m_body->OwnData());
    ZorTextMember<CZorTextChar> mark(m_body->mark);
    LoadTextMember(holder, ZorParagraphKey::Mark, mark);
    // An absent start or length keeps its present value instead of becoming 0.
    if (holder->HasItem(ZorParagraphKey::Start))
        m_body->start = DWORD(ParamGetInt(holder, ZorParagraphKey::Start));
    if (holder->HasItem(ZorParagraphKey::Length))
        m_body->length = DWORD(ParamGetInt(holder, ZorParagraphKey::Length));
    m_body->isResolved = 0;
    return 1;
}
