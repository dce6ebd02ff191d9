/*
 * Implements the elements of a document tree and typed access to their content. Attributes stay
 * stored as UTF-8 text; getters parse them by the kind the schema declares, and setters format a
 * value and pass it to StoreValue, which checks the declaration and keeps the schema's order.
 * Elements, child lists and attribute arrays live in an arena on which each element keeps a hold,
 * and a tree that fills its arena can be dropped in one step, so code that changes a tree's
 * membership first breaks that mark. Edits to attributes, children and text call Touch, which
 * climbs to the root and marks its part as modified.
 */
#include "ooxml/sdobject.h"
#include "ooxml/utf.h"

#include "ooxml/elementaccess.h"
#include "ooxml/ooxmlpackage.h"
#include "ooxml/schema.h"
#include "platform/base/convert.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace OOXML {

using Schema::ValueKind;

namespace {

// Strips the four XML white space characters. The result is a view into the same characters, so it
// is valid only as long as they are.
std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Reads the whole text or fails, leaving the output alone: " +12 " gives 12, while "12px" fails
// because parsing stops before the end. The plus sign is removed by hand since from_chars does not
// accept one.
bool ParseInteger(std::string_view s, long long* out)
{
    s = Trim(s);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    long long v = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || ptr != s.data() + s.size()) return false;
    *out = v;
    return true;
}

bool ParseDouble(std::string_view s, double* out)
{
    s = Trim(s);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    double v = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // from_chars also reads "inf" and "nan", which must not reach the arithmetic of the callers.
    if (ec != std::errc() || ptr != s.data() + s.size() || !std::isfinite(v)) return false;
    *out = v;
    return true;
}

bool RoundToInteger(double v, long long* out)
{
    v = std::round(v);
    // The bounds lie just inside the 64-bit range, because casting a double beyond it is
    // undefined. Written as a negation, the test also refuses NaN. Halves round away from zero, so
    // 2.5 becomes 3.
    if (!(v >= -9.2e18 && v <= 9.2e18)) return false;
    *out = static_cast<long long>(v);
    return true;
}

// A number with an optional unit of length, in EMU ("2.5cm", "72pt", "914400").
bool ParseCoordinate(std::string_view s, long long* out)
{
    s = Trim(s);
    // A plain integer is already in EMU and is tried first. With a unit, "2.5cm" gives 2.5 *
    // 360000 = 900000. A fraction without a unit, such as "1.5", is refused.
    if (ParseInteger(s, out)) return true;
    static const struct
    {
        const char* unit;
        double emu;
    } kUnits[] = {{"mm", 36000.0}, {"cm", 360000.0}, {"in", 914400.0},
                  {"pt", 12700.0}, {"pc", 152400.0}, {"pi", 152400.0}};
    // A unit takes two characters and needs at least one digit before it.
    if (s.size() < 3) return false;
    std::string_view unit = s.substr(s.size() - 2);
    for (const auto& u : kUnits) {
        if (unit == u.unit) {
            double v;
            if (!ParseDouble(s.substr(0, s.size() - 2), &v)) return false;
            return RoundToInteger(v * u.emu, out);
        }
    }
    return false;
}

// Thousandths of a percent, also written "50%" or "12.5%".
bool ParsePercent(std::string_view s, long long* out)
{
    s = Trim(s);
    // The two spellings differ in scale: "12.5%" gives 12500, while "12500" is taken as it stands.
    // A fraction without the percent sign fails.
    if (!s.empty() && s.back() == '%') {
        double v;
        if (!ParseDouble(s.substr(0, s.size() - 1), &v)) return false;
        return RoundToInteger(v * 1000.0, out);
    }
    return ParseInteger(s, out);
}

// Accepts both the XML Schema spellings and the t/f and on/off forms. Case matters, so "True" is
// refused.
bool ParseBool(std::string_view s, bool* out)
{
    s = Trim(s);
    if (s == "1" || s == "true" || s == "t" || s == "on")
        *out = true;
    else if (s == "0" || s == "false" || s == "f" || s == "off")
        *out = false;
    else
        return false;
    return true;
}

bool ParseHex(std::string_view s, unsigned long long* out)
{
    s = Trim(s);
    // Sixteen digits fill 64 bits. A "0x" prefix is not accepted: parsing stops at the "x" and the
    // end check fails.
    if (s.empty() || s.size() > 16) return false;
    unsigned long long v = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v, 16);
    if (ec != std::errc() || ptr != s.data() + s.size()) return false;
    *out = v;
    return true;
}

// The numeric value of an attribute text as its kind reads it.
bool ParseNumber(ValueKind kind, std::string_view s, long long* out)
{
    switch (kind) {
    case ValueKind::Coord:
    case ValueKind::Coord32:
    case ValueKind::AdjCoord:
        return ParseCoordinate(s, out);
    case ValueKind::Percent:
    case ValueKind::TLTimeAnimateValueTime:
        return ParsePercent(s, out);
    case ValueKind::Hex: {
        unsigned long long v;
        // The result is signed, so hex values above the largest long long are refused rather than
        // turned negative.
        if (!ParseHex(s, &v) || v > static_cast<unsigned long long>(std::numeric_limits<long long>::max()))
            return false;
        *out = static_cast<long long>(v);
        return true;
    }
    case ValueKind::Double: {
        double d;
        // A fractional attribute read as an integer is rounded: "2.6" gives 3.
        return ParseDouble(s, &d) && RoundToInteger(d, out);
    }
    case ValueKind::Bool: {
        bool b;
        if (!ParseBool(s, &b)) return false;
        *out = b ? 1 : 0;
        return true;
    }
    default:
        // The remaining kinds, and attributes the type does not declare, are read as plain
        // integers.
        return ParseInteger(s, out);
    }
}

std::string FormatInteger(long long v)
{
    return std::to_string(v);
}

// Without a precision, to_chars gives the shortest text that reads back as the same double,
// independent of the locale.
std::string FormatDouble(double v)
{
    char buffer[64];
    auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    return ec == std::errc() ? std::string(buffer, ptr) : std::string("0");
}

// The count is tested first because GetEnumValue returns null for a missing position, which strcmp
// cannot take.
bool IsTrueFalseEnum(uint16_t enumIndex)
{
    return Schema::GetEnumCount(enumIndex) >= 2 &&
           std::strcmp(Schema::GetEnumValue(enumIndex, 0), "t") == 0 &&
           std::strcmp(Schema::GetEnumValue(enumIndex, 1), "f") == 0;
}

// StoreValue falls back on this type for attributes the element's own type does not declare. The
// index is kept because FindType scans the whole type table.
uint16_t CommonType()
{
    static const uint16_t type = Schema::FindType("CT_Common");
    return type;
}

} // namespace

// -- special values -----------------------------------------------------------

void CST_AdjCoordinate::SetLiteral(LONGLONG value)
{
    m_isGuide = false;
    m_value = value;
    m_guide = u"";
}

// A null name is stored as an empty guide name; the value still counts as a guide.
void CST_AdjCoordinate::SetGuide(const WCHAR* name)
{
    m_isGuide = true;
    m_value = 0;
    m_guide = name ? name : u"";
}

void CST_AdjAngle::SetLiteral(LONG value)
{
    m_isGuide = false;
    m_value = value;
    m_guide = u"";
}

void CST_AdjAngle::SetGuide(const WCHAR* name)
{
    m_isGuide = true;
    m_value = 0;
    m_guide = name ? name : u"";
}

// -- construction -------------------------------------------------------------

CSDObject::CSDObject(ElementArena* arena, DWORD type, uint16_t typeIndex)
    : m_type(type), m_typeIndex(typeIndex), m_arena(arena)
{
    // Each element takes one hold on its arena. It is given back in operator delete, or in bulk by
    // a parent's destructor.
    arena->Hold();
}

CSDObject* CSDObject::Make(ElementArena* arena, DWORD type, uint16_t typeIndex)
{
    return ::new (arena->Allocate(sizeof(CSDObject))) CSDObject(arena, type, typeIndex);
}

CSDObject::~CSDObject()
{
    // Children made in this element's arena that hold nothing of their own
    // (most leaves of a read tree) only give their hold on it back, at once.
    size_t plain = 0;
    for (uint32_t i = 0; i < m_childCount; ++i) {
        CSDObject* child = m_children[i];
        // Leaving out a child's destructor works because text, extra data and children are all it
        // would have to clean up. A new member that owns memory must be added to this test and to
        // the whole-tree path of operator delete. A child from another arena takes the full path,
        // since its hold is on that arena.
        if (child->m_arena == m_arena && !child->m_childCount && !child->m_text && !child->m_extra)
            ++plain;
        else
            delete child;
    }
    if (plain) m_arena->Release(plain); // this element still holds the arena
    // The string object itself sits in arena memory, so its destructor is called without freeing
    // it.
    if (m_text) m_text->~basic_string();
}

void CSDObject::ReserveChildren(size_t count)
{
    if (count <= m_childCapacity) return;
    if (count > std::numeric_limits<uint32_t>::max()) throw std::bad_alloc();
    // The old array stays in the arena until the tree goes.
    auto* grown = static_cast<CSDObject**>(m_arena->Allocate(count * sizeof(CSDObject*)));
    if (m_childCount) std::memcpy(grown, m_children, m_childCount * sizeof(CSDObject*));
    m_children = grown;
    m_childCapacity = static_cast<uint32_t>(count);
}

// The position may equal the count, which appends. Room is made before anything shifts, so a
// failed allocation leaves the list intact. Capacity grows 4, 8, 16 and so on. Setting the parent
// and calling Touch are left to the callers.
void CSDObject::InsertChildAt(size_t pos, CSDObject* child)
{
    if (m_childCount == m_childCapacity) ReserveChildren(std::max<size_t>(4, size_t(m_childCapacity) * 2));
    std::copy_backward(m_children + pos, m_children + m_childCount, m_children + m_childCount + 1);
    m_children[pos] = child;
    ++m_childCount;
}

// Only takes the pointer out of the list; the caller must delete the child or pass it on.
void CSDObject::EraseChildAt(size_t pos)
{
    std::copy(m_children + pos + 1, m_children + m_childCount, m_children + pos);
    --m_childCount;
}

// Appends the pointers in one block and does nothing else: parent links are not set, no content
// order is applied and the part is not marked as modified.
void CElementAccess::SetParsedChildren(CSDObject* e, CSDObject* const* first, CSDObject* const* last)
{
    const size_t count = size_t(last - first);
    if (count == 0) return;
    e->ReserveChildren(e->m_childCount + count);
    std::memcpy(e->m_children + e->m_childCount, first, count * sizeof(CSDObject*));
    e->m_childCount += static_cast<uint32_t>(count);
}

void CSDObject::operator delete(CSDObject* e, std::destroying_delete_t)
{
    // This form of delete receives the element before its destructor has run, so it can choose
    // between the two ways below. The arena pointer is read first because the element's memory can
    // go with the last hold.
    ElementArena* arena = e->m_arena;
    if (arena->WholeTree() == e) {
        // Every element of the arena is in this tree: only the memory the
        // elements hold of their own goes one by one.
        for (CSDObject* owner : arena->Owners()) {
            // An element joins the owners once for its text and once for its extra data, so it can
            // appear twice. Clearing the pointer keeps the second visit from destroying the string
            // again.
            if (owner->m_text) owner->m_text->~basic_string();
            owner->m_text = nullptr;
            owner->m_extra.reset();
        }
        arena->BreakWholeTree();
        // No destructor ran, so the holds of all the tree's elements are given back together.
        // Nothing in the tree may be touched after this.
        arena->Release(arena->WholeTreeSize());
        return;
    }
    e->~CSDObject();
    arena->Release();
}

const std::string& CSDObject::NoText()
{
    static const std::string none;
    return none;
}

// An element the schema does not know has type 0, and its name is kept in the extra data instead
// of coming from the element table.
CSDObject* CElementAccess::NewUnknown(ElementArena* arena, UnknownName name)
{
    static const uint16_t any = Schema::FindType("CT_Any");
    CSDObject* e = CSDObject::Make(arena, 0, any);
    e->GetExtra().name = std::move(name);
    return e;
}

void CElementAccess::SetParsedAttributes(CSDObject* e, const Attribute* attributes, size_t count)
{
    // The count is stored in 16 bits, so attributes beyond 65535 are left out. The array is copied
    // but not the texts it points to, which must therefore live as long as the element. Any
    // earlier array is replaced.
    count = std::min<size_t>(count, std::numeric_limits<uint16_t>::max());
    if (count == 0) return;
    auto* array = static_cast<Attribute*>(e->m_arena->Allocate(count * sizeof(Attribute)));
    std::copy(attributes, attributes + count, array);
    e->m_attrs = array;
    e->m_attrCount = e->m_attrCapacity = static_cast<uint16_t>(count);
}

void CElementAccess::SetParsedText(CSDObject* e, std::string_view text)
{
    // Empty text changes nothing, so this cannot be used to clear an element; TakeContent and
    // SetTextUtf8 clear an existing string themselves.
    if (text.empty()) return;
    if (e->m_text)
        e->m_text->assign(text);
    else {
        // Registering as an owner is what gets this string destroyed when the whole tree is
        // dropped without running destructors.
        e->m_text = ::new (e->m_arena->Allocate(sizeof(std::string))) std::string(text);
        e->m_arena->AddOwner(e);
    }
}

void CElementAccess::TakeContent(CSDObject* target, CSDObject* source)
{
    // The moved children stay in the source's arena under a parent in another one, so neither
    // arena holds exactly one whole tree any more. The marks must go before the first child is
    // deleted or moved.
    target->m_arena->BreakWholeTree();
    source->m_arena->BreakWholeTree();
    for (uint32_t i = 0; i < target->m_childCount; ++i)
        delete target->m_children[i];
    // The list moves into the target's own memory.
    target->m_childCount = 0;
    target->ReserveChildren(source->m_childCount);
    for (CSDObject* child : source->GetChildList()) {
        child->SetParent(target);
        target->m_children[target->m_childCount++] = child;
    }
    // Without this the source's destructor would delete the children that now belong to the
    // target.
    source->m_childCount = 0;
    // The values move into the target's own memory.
    target->m_attrs = nullptr;
    target->m_attrCount = target->m_attrCapacity = 0;
    for (uint16_t i = 0; i < source->m_attrCount; ++i) {
        const Attribute& a = source->m_attrs[i];
        // The text is copied because the source's arena may go away before the target does.
        target->InsertAttribute(i, Attribute{a.id, a.size, target->m_arena->CopyText(a.Value())});
    }
    // SetParsedText ignores an empty text, so the old one is cleared beforehand.
    if (target->m_text) target->m_text->clear();
    SetParsedText(target, source->GetTextUtf8());
    // Unknown attributes and raw extension text move over. The target keeps its own name, program
    // values and alternate block.
    if (source->m_extra) {
        CSDObject::Extra& extra = target->GetExtra();
        extra.attributes = std::move(source->m_extra->attributes);
        extra.raw = std::move(source->m_extra->raw);
        extra.hasRaw = source->m_extra->hasRaw;
    }
    target->Touch();
}

CSDObject::Extra& CSDObject::GetExtra()
{
    if (!m_extra) {
        m_extra = std::make_unique<Extra>();
        m_arena->AddOwner(this);
    }
    return *m_extra;
}

CSDObjectPtr CSDObject::Create(DWORD type)
{
    const Schema::ElementInfo* info = Schema::FindElementById(type);
    // The arena handle is a temporary; the new element's own hold keeps the arena alive after it.
    // An id the schema does not know gives null.
    return info ? CSDObjectPtr(Make(ElementArena::Create().get(), type, info->defaultType)) : nullptr;
}

CSDObjectPtr CSDObject::Clone() const
{
    return CSDObjectPtr(CopyInto(ElementArena::Create().get()));
}

// Copies the subtree recursively, with attribute values and text duplicated in the given arena, so
// the copy shares nothing with the original. Extra data is copied whole, including the program's
// values and the alternate block. The topmost copy has no parent and belongs to no part.
CSDObject* CSDObject::CopyInto(ElementArena* arena) const
{
    CSDObject* copy = Make(arena, m_type, m_typeIndex);
    if (m_attrCount) {
        copy->m_attrs = static_cast<Attribute*>(arena->Allocate(m_attrCount * sizeof(Attribute)));
        for (uint16_t i = 0; i < m_attrCount; ++i)
            copy->m_attrs[i] = Attribute{m_attrs[i].id, m_attrs[i].size, arena->CopyText(m_attrs[i].Value())};
        copy->m_attrCount = copy->m_attrCapacity = m_attrCount;
    }
    CElementAccess::SetParsedText(copy, GetTextUtf8());
    if (m_extra) copy->GetExtra() = *m_extra;
    copy->ReserveChildren(m_childCount);
    for (const CSDObject* child : GetChildList()) {
        CSDObject* c = child->CopyInto(arena);
        c->SetParent(copy);
        copy->m_children[copy->m_childCount++] = c;
    }
    return copy;
}

void CSDObject::Touch()
{
    if (COOXMLPart* part = GetPart()) part->MarkModified();
}

COOXMLPart* CSDObject::GetPart() const
{
    const CSDObject* e = this;
    while (const CSDObject* parent = e->GetParent())
        e = parent;
    // The upward link holds either a parent or, with its lowest bit set, the part that owns the
    // root. The bit is masked off before the pointer is used. A detached tree gives null, and
    // Touch then does nothing.
    return e->m_up & 1 ? reinterpret_cast<COOXMLPart*>(e->m_up & ~uintptr_t(1)) : nullptr;
}

// -- names --------------------------------------------------------------------

CQelStringW CSDObject::GetName() const
{
    // A known element is named with the schema's standard prefix, whatever prefix a file used; an
    // unknown one keeps its own.
    if (const Schema::ElementInfo* info = Schema::FindElementById(m_type)) {
        std::string name = Schema::kNamespaces[info->ns].prefix;
        if (!name.empty()) name += ':';
        name += info->local;
        return ToWide(name);
    }
    if (m_extra) {
        std::string name = m_extra->name.prefix;
        if (!name.empty()) name += ':';
        name += m_extra->name.local;
        return ToWide(name);
    }
    return CQelStringW();
}

CQelStringW CSDObject::GetNamespaceURI() const
{
    if (const Schema::ElementInfo* info = Schema::FindElementById(m_type))
        return ToWide(Schema::kNamespaces[info->ns].uri);
    return m_extra ? ToWide(m_extra->name.ns) : CQelStringW();
}

CQelStringW CSDObject::GetLocalName() const
{
    if (const Schema::ElementInfo* info = Schema::FindElementById(m_type)) return ToWide(info->local);
    return m_extra ? ToWide(m_extra->name.local) : CQelStringW();
}

BOOL CSDObject::GetUnknownAttribute(const char* ns, const char* local, CQelStringW* value) const
{
    // Searches only the attributes the schema has no id for. The value pointer may be null when
    // the caller just asks whether the attribute is there.
    if (!m_extra || !ns || !local) return FALSE;
    for (const UnknownAttribute& a : m_extra->attributes)
        if (a.name.ns == ns && a.name.local == local) {
            if (value) *value = ToWide(a.value);
            return TRUE;
        }
    return FALSE;
}

// -- children -------------------------------------------------------------------

size_t CSDObject::GetChildren(DWORD type, CSDObjectList& out) const
{
    // Matches are appended to the list without clearing it; the return value counts those added by
    // this call.
    size_t n = 0;
    for (CSDObject* child : GetChildList()) {
        if (child->m_type == type) {
            out.push_back(child);
            ++n;
        }
    }
    return n;
}

CSDObject* CSDObject::GetFirstChild(DWORD type) const
{
    for (CSDObject* child : GetChildList())
        if (child->m_type == type) return child;
    return nullptr;
}

// Puts the child where the parent's content model wants it. Among children of orders 1 and 3, a
// child of order 2 goes between them, and another of order 3 goes last. The callers set the parent
// link and call Touch.
void CSDObject::Insert(CSDObject* child, bool replace)
{
    m_arena->BreakWholeTree();
    child->m_arena->BreakWholeTree();
    const Schema::Particle* p = Schema::FindParticle(m_typeIndex, child->m_type);
    // A child the parent's type does not declare has no place in the order and goes to the end.
    if (!p) {
        InsertChildAt(m_childCount, child);
        return;
    }
    // Replacing applies only where the model allows one: a single element outside a choice, or a
    // choice that holds one member. Otherwise the child is added beside the existing ones.
    if (replace && ((p->choice == 0 && p->max == 1) || (p->choice != 0 && p->choiceMax == 1))) {
        // The new child takes the place of the one it replaces.
        for (size_t i = 0; i < m_childCount;) {
            CSDObject* old = m_children[i];
            const Schema::Particle* q =
                old->m_type ? Schema::FindParticle(m_typeIndex, old->m_type) : nullptr;
            // Outside a choice, comparing pointers is enough because FindParticle returns
            // addresses in one table. Within a choice, each member of the group gives way,
            // whatever its element.
            bool same = q && (p->choice == 0 ? q == p : q->choice == p->choice);
            if (same) {
                // The index stays put after an erase because the next child has moved into this
                // position.
                EraseChildAt(i);
                delete old;
            } else {
                ++i;
            }
        }
    }
    // Exporters write in content order: appending is the usual case.
    if (m_childCount) {
        const CSDObject* last = m_children[m_childCount - 1];
        const Schema::Particle* q = last->m_type ? Schema::FindParticle(m_typeIndex, last->m_type) : nullptr;
        // Looking at the last child alone is enough when the list is already in order. Equal
        // orders append, so repeated elements keep the sequence in which they were added.
        if (q && q->order <= p->order) {
            InsertChildAt(m_childCount, child);
            return;
        }
    }
    size_t pos = m_childCount;
    for (size_t i = 0; i < m_childCount; ++i) {
        const CSDObject* c = m_children[i];
        // Unknown and undeclared children have no order; they are passed over and stay where they
        // are.
        const Schema::Particle* q = c->m_type ? Schema::FindParticle(m_typeIndex, c->m_type) : nullptr;
        if (q && q->order > p->order) {
            pos = i;
            break;
        }
    }
    InsertChildAt(pos, child);
}

CSDObject* CSDObject::CreateChild(DWORD type, bool replace)
{
    const Schema::ElementInfo* info = Schema::FindElementById(type);
    if (!info) return nullptr;
    // The child shares its parent's arena and takes the type the parent declares for it, so its
    // attributes are checked against the right declarations.
    CSDObject* child = Make(m_arena, type, Schema::ChildType(m_typeIndex, *info));
    child->SetParent(this);
    Insert(child, replace);
    Touch();
    return child;
}

CSDObject* CSDObject::SetChild(DWORD type)
{
    return CreateChild(type, true);
}

CSDObject* CSDObject::AddChild(DWORD type)
{
    return CreateChild(type, false);
}

CSDObject* CSDObject::AppendChild(CSDObjectPtr&& owned)
{
    // On refusal the owner keeps the element, because it is released only after the insertion has
    // succeeded.
    CSDObject* child = owned.get();
    // An owner never holds an element of a tree; the checks keep a tree whole
    // all the same.
    if (!child || child->GetParent() || child == this) return nullptr;
    // The root of a part has no parent, so the test above misses it; attaching it would leave the
    // part and this tree both holding it.
    if (COOXMLPart* part = child->GetPart(); part && CElementAccess::Root(part).get() == child)
        return nullptr;
    // Refuses a child that contains this element, which would otherwise close the tree into a
    // loop.
    for (const CSDObject* a = this; a; a = a->GetParent())
        if (a == child) return nullptr;
    // The child may have been created with its default type, so it takes the type declared here.
    // If this parent does not declare it, the type it has stays.
    if (const Schema::Particle* p =
            child->m_type ? Schema::FindParticle(m_typeIndex, child->m_type) : nullptr)
        child->m_typeIndex = p->type;
    child->SetParent(this);
    Insert(child, false);
    // The parent holds the child now (the owner still held it had the list
    // failed to grow).
    static_cast<void>(owned.release());
    Touch();
    return child;
}

BOOL CSDObject::RemoveChild(CSDObject* child)
{
    // The returned owner is a temporary, so the child is deleted at the end of this statement and
    // pointers to it are dead afterwards.
    return DetachChild(child) ? TRUE : FALSE;
}

// Hands a direct child to the caller, or returns null if the element is not in this list. The
// child stays in its arena, and its own hold lets it outlive the former parent.
CSDObjectPtr CSDObject::DetachChild(CSDObject* child)
{
    CSDObject** end = m_children + m_childCount;
    CSDObject** it = std::find(m_children, end, child);
    if (!child || it == end) return nullptr;
    m_arena->BreakWholeTree();
    child->m_arena->BreakWholeTree();
    EraseChildAt(size_t(it - m_children));
    Touch();
    child->SetParent(nullptr);
    return CSDObjectPtr(child);
}

// -- attributes -------------------------------------------------------------------

const CSDObject::Attribute* CSDObject::FindValue(DWORD attr) const
{
    // The result points into the attribute array and must not be kept across an insertion or
    // removal.
    for (uint16_t i = 0; i < m_attrCount; ++i)
        if (m_attrs[i].id == attr) return &m_attrs[i];
    return nullptr;
}

const char* CSDObject::DefaultValue(DWORD attr) const
{
    const Schema::AttributeDecl* decl = Schema::FindAttributeDecl(m_typeIndex, attr);
    return decl ? decl->defaultValue : nullptr;
}

void CSDObject::InsertAttribute(size_t pos, const Attribute& a)
{
    // The capacity doubles from 4 up to 65535. A full array cannot grow further, so StoreValue
    // refuses before it gets here.
    if (m_attrCount == m_attrCapacity) {
        // The old array stays in the arena until the tree goes.
        const size_t capacity = std::min<size_t>(std::max<size_t>(4, size_t(m_attrCapacity) * 2),
                                                 std::numeric_limits<uint16_t>::max());
        auto* grown = static_cast<Attribute*>(m_arena->Allocate(capacity * sizeof(Attribute)));
        std::copy(m_attrs, m_attrs + m_attrCount, grown);
        m_attrs = grown;
        m_attrCapacity = static_cast<uint16_t>(capacity);
    }
    std::copy_backward(m_attrs + pos, m_attrs + m_attrCount, m_attrs + m_attrCount + 1);
    m_attrs[pos] = a;
    ++m_attrCount;
}

// The typed setters end here. An attribute must be declared by the element's type or the common
// one, and unknown elements accept none. The text is not checked against the attribute's kind.
BOOL CSDObject::StoreValue(DWORD attr, std::string_view value)
{
    const Schema::AttributeDecl* decl = Schema::FindAttributeDecl(m_typeIndex, attr);
    if (!decl) decl = Schema::FindAttributeDecl(CommonType(), attr);
    if (!decl || m_type == 0 || value.size() > std::numeric_limits<uint32_t>::max()) return FALSE;
    for (uint16_t i = 0; i < m_attrCount; ++i) {
        Attribute& a = m_attrs[i];
        if (a.id == attr) {
            // Writing the value already there does not mark the part as modified.
            if (a.Value() != value) {
                a.text = m_arena->CopyText(value);
                a.size = static_cast<uint32_t>(value.size());
                Touch();
            }
            return TRUE;
        }
    }
    if (m_attrCount == std::numeric_limits<uint16_t>::max()) return FALSE;
    // New attributes go in the order the type declares them.
    const Schema::TypeInfo& t = Schema::GetType(m_typeIndex);
    // The rank is the position in the type's declarations. With attributes of ranks 0 and 3
    // present, one of rank 1 goes between them. Attributes from the common type get attrCount,
    // which puts them last.
    auto rank = [&](uint32_t id) {
        for (uint32_t i = 0; i < t.attrCount; ++i)
            if (Schema::kAttributeDecls[t.attrFirst + i].attr == id) return i;
        return t.attrCount + 0u;
    };
    uint32_t r = rank(attr);
    size_t pos = m_attrCount;
    for (size_t i = 0; i < m_attrCount; ++i) {
        if (rank(m_attrs[i].id) > r) {
            pos = i;
            break;
        }
    }
    InsertAttribute(pos, Attribute{attr, static_cast<uint32_t>(value.size()), m_arena->CopyText(value)});
    Touch();
    return TRUE;
}

BOOL CSDObject::HasAttribute(DWORD attr) const
{
    return FindValue(attr) != nullptr;
}

BOOL CSDObject::RemoveAttribute(DWORD attr)
{
    for (uint16_t i = 0; i < m_attrCount; ++i) {
        if (m_attrs[i].id == attr) {
            std::copy(m_attrs + i + 1, m_attrs + m_attrCount, m_attrs + i);
            --m_attrCount;
            Touch();
            return TRUE;
        }
    }
    return FALSE;
}

const char* CSDObject::GetAttributeText(DWORD attr) const
{
    const Attribute* v = FindValue(attr);
    // Null means the attribute is not set on the element; the schema default is not consulted.
    return v ? v->text : nullptr;
}

BOOL CSDObject::SetAttributeText(DWORD attr, std::string_view utf8)
{
    return StoreValue(attr, utf8);
}

std::vector<CSDObject::AttributeText> CSDObject::GetAttributeTexts() const
{
    std::vector<AttributeText> out;
    ForEachAttributeText([&](std::string_view ns, std::string_view local, std::string_view value) {
        out.push_back({std::string(ns), std::string(local), std::string(value)});
    });
    return out;
}

// Reports known attributes first, in stored order, and then the unknown ones. An unqualified known
// attribute gets an empty namespace, and an id outside the name table is skipped.
void CSDObject::VisitAttributeTexts(void* callee, void (*call)(void*, std::string_view, std::string_view,
                                                               std::string_view)) const
{
    for (const Attribute& a : std::span<const Attribute>(m_attrs, m_attrCount)) {
        const Schema::AttributeName* name = Schema::GetAttributeName(a.id);
        if (!name) continue;
        call(callee,
             name->ns == Schema::kNoNamespace ? std::string_view()
                                              : std::string_view(Schema::kNamespaces[name->ns].uri),
             name->local, a.Value());
    }
    if (m_extra)
        for (const UnknownAttribute& a : m_extra->attributes)
            call(callee, a.name.ns, a.name.local, a.value);
}

namespace {

// The text of an attribute as its type reads it: the value, or the schema
// default when asked for.
struct Lookup
{
    const char* text = nullptr;
    bool present = false;
    ValueKind kind = ValueKind::String;
    uint16_t enumIndex = Schema::kNoEnum;
};

// Takes either the stored text or the schema default, never one in place of the other; the
// fallback is up to the getters. Callers passing null must name the template argument, since it
// cannot be deduced from nullptr.
template <class Value>
Lookup MakeLookup(uint16_t typeIndex, DWORD attr, const Value* value, bool useDefault)
{
    Lookup lk;
    const Schema::AttributeDecl* decl = Schema::FindAttributeDecl(typeIndex, attr);
    if (decl) {
        lk.kind = decl->kind;
        lk.enumIndex = decl->enumIndex;
    }
    if (value && !useDefault) {
        lk.text = value->text;
        lk.present = true;
    } else if (decl && useDefault) {
        lk.text = decl->defaultValue;
    }
    return lk;
}

bool ReadNumber(const Lookup& lk, long long* out)
{
    if (!lk.text) return false;
    // "indefinite" is valid for these kinds but has no number, so the numeric getters treat it as
    // unreadable.
    if (lk.kind == ValueKind::TLTime || lk.kind == ValueKind::TLTimeAnimateValueTime)
        if (Trim(lk.text) == "indefinite") return false;
    return ParseNumber(lk.kind, lk.text, out);
}

// A value outside the range is refused rather than clamped: "-1" read as unsigned fails, and the
// caller moves on to the default.
bool ReadRanged(const Lookup& lk, long long lo, long long hi, long long* out)
{
    long long v;
    if (!ReadNumber(lk, &v) || v < lo || v > hi) return false;
    *out = v;
    return true;
}

constexpr long long kIntMin = std::numeric_limits<LONG>::min();
constexpr long long kIntMax = std::numeric_limits<LONG>::max();
constexpr long long kUIntMax = std::numeric_limits<ULONG>::max();
constexpr long long kLongMin = std::numeric_limits<long long>::min();
constexpr long long kLongMax = std::numeric_limits<long long>::max();

} // namespace

// The forms with an output parameter for bools, numbers, enums and strings report only what is
// stored, leaving the output alone on failure. The one-argument forms go on to the schema default
// and then to a neutral value.
BOOL CSDObject::GetBool(DWORD attr, BOOL* value) const
{
    const Attribute* v = FindValue(attr);
    bool b;
    if (!v || !ParseBool(v->Value(), &b)) return FALSE;
    *value = b ? TRUE : FALSE;
    return TRUE;
}

BOOL CSDObject::GetBool(DWORD attr) const
{
    BOOL v = FALSE;
    if (GetBool(attr, &v)) return v;
    const char* def = DefaultValue(attr);
    bool b = false;
    // The default also steps in when the attribute is present but unreadable, not just when it is
    // missing.
    return def && ParseBool(def, &b) && b ? TRUE : FALSE;
}

BOOL CSDObject::GetInt(DWORD attr, LONG* value) const
{
    long long v;
    // The declared kind decides how the text is read, so a percentage of "50%" gives 50000 and a
    // coordinate of "1in" gives 914400.
    if (!ReadRanged(MakeLookup(m_typeIndex, attr, FindValue(attr), false), kIntMin, kIntMax, &v))
        return FALSE;
    *value = static_cast<LONG>(v);
    return TRUE;
}

LONG CSDObject::GetInt(DWORD attr) const
{
    LONG v = 0;
    if (GetInt(attr, &v)) return v;
    long long d;
    return ReadRanged(MakeLookup<Attribute>(m_typeIndex, attr, nullptr, true), kIntMin, kIntMax, &d)
               ? static_cast<LONG>(d)
               : 0;
}

BOOL CSDObject::GetUInt(DWORD attr, ULONG* value) const
{
    long long v;
    if (!ReadRanged(MakeLookup(m_typeIndex, attr, FindValue(attr), false), 0, kUIntMax, &v)) return FALSE;
    *value = static_cast<ULONG>(v);
    return TRUE;
}

ULONG CSDObject::GetUInt(DWORD attr) const
{
    ULONG v = 0;
    if (GetUInt(attr, &v)) return v;
    long long d;
    return ReadRanged(MakeLookup<Attribute>(m_typeIndex, attr, nullptr, true), 0, kUIntMax, &d)
               ? static_cast<ULONG>(d)
               : 0;
}

BOOL CSDObject::GetLong(DWORD attr, LONGLONG* value) const
{
    long long v;
    if (!ReadRanged(MakeLookup(m_typeIndex, attr, FindValue(attr), false), kLongMin, kLongMax, &v))
        return FALSE;
    *value = v;
    return TRUE;
}

LONGLONG CSDObject::GetLong(DWORD attr) const
{
    LONGLONG v = 0;
    if (GetLong(attr, &v)) return v;
    long long d;
    return ReadRanged(MakeLookup<Attribute>(m_typeIndex, attr, nullptr, true), kLongMin, kLongMax, &d) ? d
                                                                                                       : 0;
}

BOOL CSDObject::GetDouble(DWORD attr, double* value) const
{
    const Attribute* v = FindValue(attr);
    double d;
    // The text is parsed directly, without regard to the declared kind, so "50%" or "2cm" fails
    // here although the integer getters can read them.
    if (!v || !ParseDouble(v->Value(), &d)) return FALSE;
    *value = d;
    return TRUE;
}

double CSDObject::GetDouble(DWORD attr) const
{
    double v = 0;
    if (GetDouble(attr, &v)) return v;
    const char* def = DefaultValue(attr);
    if (def && ParseDouble(def, &v)) return v;
    return 0;
}

BOOL CSDObject::GetEnum(DWORD attr, int* value) const
{
    Lookup lk = MakeLookup(m_typeIndex, attr, FindValue(attr), false);
    if (!lk.present || lk.enumIndex == Schema::kNoEnum) return FALSE;
    // The result is the position in the declared enumeration; the text is trimmed but otherwise
    // has to match exactly.
    int pos = Schema::FindEnumValue(lk.enumIndex, Trim(lk.text));
    if (pos < 0) return FALSE;
    *value = pos;
    return TRUE;
}

int CSDObject::GetEnum(DWORD attr) const
{
    int v = -1;
    if (GetEnum(attr, &v)) return v;
    const Schema::AttributeDecl* decl = Schema::FindAttributeDecl(m_typeIndex, attr);
    if (decl && decl->defaultValue && decl->enumIndex != Schema::kNoEnum)
        return Schema::FindEnumValue(decl->enumIndex, decl->defaultValue);
    // The neutral value is -1 because 0 is the position of the first member.
    return -1;
}

BOOL CSDObject::GetString(DWORD attr, CQelStringW* value) const
{
    const Attribute* v = FindValue(attr);
    if (!v) return FALSE;
    *value = ToWide(v->Value());
    return TRUE;
}

CQelStringW CSDObject::GetString(DWORD attr) const
{
    if (const Attribute* v = FindValue(attr)) return ToWide(v->Value());
    const char* def = DefaultValue(attr);
    return def ? ToWide(def) : CQelStringW();
}

BOOL CSDObject::GetAdjCoordinate(DWORD attr, CST_AdjCoordinate* value) const
{
    const Attribute* v = FindValue(attr);
    if (!v) return FALSE;
    long long n;
    // Text that does not read as a length is taken as a guide name, so "12700" becomes a literal
    // and "adj1" a guide. A present attribute therefore succeeds either way.
    if (ParseCoordinate(v->Value(), &n))
        value->SetLiteral(n);
    else
        value->SetGuide(ToWide(Trim(v->Value())));
    return TRUE;
}

BOOL CSDObject::GetAdjAngle(DWORD attr, CST_AdjAngle* value) const
{
    const Attribute* v = FindValue(attr);
    if (!v) return FALSE;
    long long n;
    // Angles take no units. An integer too large for a LONG is kept as guide text instead of being
    // cut off.
    if (ParseInteger(v->Value(), &n) && n >= std::numeric_limits<LONG>::min() &&
        n <= std::numeric_limits<LONG>::max())
        value->SetLiteral(static_cast<LONG>(n));
    else
        value->SetGuide(ToWide(Trim(v->Value())));
    return TRUE;
}

BOOL CSDObject::GetTLTime(DWORD attr, CST_TLTime* value) const
{
    const Attribute* v = FindValue(attr);
    const char* text = v ? v->text : DefaultValue(attr);
    if (!text) return FALSE;
    long long n;
    if (Trim(text) == "indefinite")
        value->SetTLTimeIndefinite();
    else if (ParseInteger(text, &n) && n >= 0 && n <= std::numeric_limits<ULONG>::max())
        value->SetunsignedInt(static_cast<ULONG>(n));
    else
        return FALSE;
    // When the attribute is missing, the output already holds the schema default, if there is a
    // readable one, but the result is FALSE to show that the element did not set it.
    return v ? TRUE : FALSE;
}

BOOL CSDObject::GetTLTimeAnimateValueTime(DWORD attr, CST_TLTimeAnimateValueTime* value) const
{
    const Attribute* v = FindValue(attr);
    const char* text = v ? v->text : DefaultValue(attr);
    if (!text) return FALSE;
    long long n;
    if (Trim(text) == "indefinite")
        value->SetTLTimeIndefinite();
    else if (ParsePercent(text, &n) && n >= std::numeric_limits<LONG>::min() &&
             n <= std::numeric_limits<LONG>::max())
        value->SetPositiveFixedPercentage(static_cast<LONG>(n));
    else
        return FALSE;
    return v ? TRUE : FALSE;
}

BOOL CSDObject::SetBool(DWORD attr, BOOL value)
{
    const Schema::AttributeDecl* decl = Schema::FindAttributeDecl(m_typeIndex, attr);
    // Some attributes declare their truth values as an enumeration starting with "t" and "f";
    // writing "1" there would give a text that is not a member.
    if (decl && decl->kind == ValueKind::Enum && IsTrueFalseEnum(decl->enumIndex))
        return StoreValue(attr, value ? "t" : "f");
    return StoreValue(attr, value ? "1" : "0");
}

BOOL CSDObject::SetInt(DWORD attr, LONG value)
{
    return StoreValue(attr, FormatInteger(value));
}

BOOL CSDObject::SetUInt(DWORD attr, ULONG value)
{
    const Schema::AttributeDecl* decl = Schema::FindAttributeDecl(m_typeIndex, attr);
    if (decl && decl->kind == ValueKind::Hex) {
        char buffer[16];
        // Values up to 0xFFFFFF are written with six digits and larger ones with eight: 255 gives
        // "0000FF" and 0x80FF0000 gives "80FF0000".
        snprintf(buffer, sizeof buffer, value > 0xFFFFFF ? "%08X" : "%06X", static_cast<unsigned>(value));
        return StoreValue(attr, buffer);
    }
    return StoreValue(attr, FormatInteger(value));
}

BOOL CSDObject::SetLong(DWORD attr, LONGLONG value)
{
    return StoreValue(attr, FormatInteger(value));
}

BOOL CSDObject::SetDouble(DWORD attr, double value)
{
    // Infinity and NaN are refused because ParseDouble would not read them back.
    if (!std::isfinite(value)) return FALSE;
    return StoreValue(attr, FormatDouble(value));
}

BOOL CSDObject::SetEnum(DWORD attr, int position)
{
    const Schema::AttributeDecl* decl = Schema::FindAttributeDecl(m_typeIndex, attr);
    if (!decl || decl->enumIndex == Schema::kNoEnum) return FALSE;
    // A position outside the enumeration gives null here, and the attribute keeps its old value.
    const char* text = Schema::GetEnumValue(decl->enumIndex, position);
    return text ? StoreValue(attr, text) : FALSE;
}

BOOL CSDObject::SetString(DWORD attr, const WCHAR* value)
{
    return StoreValue(attr, ToUtf8(value));
}

BOOL CSDObject::SetAdjCoordinate(DWORD attr, const CST_AdjCoordinate& value)
{
    return StoreValue(attr, value.IsGuide() ? ToUtf8(value.GetGuide()) : FormatInteger(value.GetLiteral()));
}

BOOL CSDObject::SetAdjAngle(DWORD attr, const CST_AdjAngle& value)
{
    return StoreValue(attr, value.IsGuide() ? ToUtf8(value.GetGuide()) : FormatInteger(value.GetLiteral()));
}

BOOL CSDObject::SetTLTime(DWORD attr, const CST_TLTime& value)
{
    // Type 2 is the indefinite form, written as the word the getter recognises.
    return StoreValue(attr, value.GetType() == 2 ? std::string("indefinite")
                                                 : FormatInteger(value.GetunsignedInt()));
}

BOOL CSDObject::SetTLTimeAnimateValueTime(DWORD attr, const CST_TLTimeAnimateValueTime& value)
{
    return StoreValue(attr, value.GetType() == 2 ? std::string("indefinite")
                                                 : FormatInteger(value.GetPositiveFixedPercentage()));
}

// -- values kept by the program ------------------------------------------------------

void CSDObject::SetValue(int key, LONG value)
{
    // These values are kept beside the attributes and do not call Touch, so setting one leaves the
    // part unmodified. The loop's GetExtra call also makes sure m_extra exists for the line after
    // it.
    for (auto& v : GetExtra().values) {
        if (v.first == key) {
            v.second = value;
            return;
        }
    }
    m_extra->values.emplace_back(key, value);
}

BOOL CSDObject::GetValue(int key, LONG* value) const
{
    if (m_extra)
        for (const auto& v : m_extra->values)
            if (v.first == key) {
                *value = v.second;
                return TRUE;
            }
    return FALSE;
}

// -- text ---------------------------------------------------------------------------

CQelStringW CSDObject::GetText() const
{
    return ToWide(GetTextUtf8());
}

BOOL CSDObject::SetText(const WCHAR* text)
{
    return SetTextUtf8(ToUtf8(text));
}

BOOL CSDObject::SetTextUtf8(std::string_view text)
{
    if (GetTextUtf8() != text) {
        // An existing string is assigned directly so that an empty text clears it, which
        // SetParsedText would not do.
        if (m_text)
            m_text->assign(text);
        else
            CElementAccess::SetParsedText(this, text);
        Touch();
    }
    return TRUE;
}

// -- extension content ----------------------------------------------------------------

BOOL CSDObject::HasMaintainData() const
{
    // The flag, not the length, says whether there is raw content, so an empty fragment still
    // counts as attached.
    return m_extra && m_extra->hasRaw ? TRUE : FALSE;
}

CQelStringW CSDObject::GetMaintainData() const
{
    return m_extra && m_extra->hasRaw ? ToWide(m_extra->raw) : CQelStringW();
}

// Hands the raw content over and removes it from the element; a second call returns an empty
// string and changes nothing.
CQelStringW CSDObject::DetachMaintainElementList()
{
    if (!m_extra || !m_extra->hasRaw) return CQelStringW();
    CQelStringW text = ToWide(m_extra->raw);
    m_extra->raw.clear();
    m_extra->hasRaw = false;
    Touch();
    return text;
}

BOOL CSDObject::AttachMaintainData(const WCHAR* xml)
{
    // Only types flagged as extensions may carry raw XML. The text is checked before the element
    // changes, so a refused fragment leaves the earlier one in place.
    if (!(Schema::GetType(m_typeIndex).flags & Schema::kTypeExtension)) return FALSE;
    std::string text = ToUtf8(xml);
    if (!IsWellFormedFragment(text)) return FALSE;
    Extra& extra = GetExtra();
    extra.raw = std::move(text);
    extra.hasRaw = true;
    Touch();
    return TRUE;
}

// -- alternate content ---------------------------------------------------------------

const std::string* CSDObject::GetAlternateBlock() const
{
    return m_extra && !m_extra->alternate.empty() ? &m_extra->alternate : nullptr;
}

void CSDObject::WriteAsAlternateBlock(std::string block)
{
    Extra& extra = GetExtra();
    extra.alternate = std::move(block);
    // An empty block switches this form of writing off again.
    extra.writeAlternate = !extra.alternate.empty();
    Touch();
}

} // namespace OOXML
