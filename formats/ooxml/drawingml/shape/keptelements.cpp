#include "formats/ooxml/drawingml/shape/keptelements.h"

#include "ooxml/ooxmlids.h"
#include "ooxml/ooxmlpackage.h"
#include "ooxml/ooxmlutil.h"
#include "platform/base/convert.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <set>
#include <string>
#include <string_view>

namespace Qel::Shape::OOXml {

namespace {

// The parent kind of an element kept to go into any element.
constexpr DWORD kAnyParent = 0;

// The attributes that hold relationship ids.
constexpr DWORD kKeptRelationshipAttributes[] = {
    OOXML::At::r_id, OOXML::At::r_embed, OOXML::At::r_link, OOXML::At::r_pict, OOXML::At::r_href,
    OOXML::At::r_dm, OOXML::At::r_lo,    OOXML::At::r_qs,   OOXML::At::r_cs,   OOXML::At::o_relid};

void RenameKeptIds(OOXML::CSDObject* e, const RelationshipRenames& renames)
{
    // Extension content kept as text names its parts in its own attributes.
    if (e->HasMaintainData()) {
        std::string text = QelUtf16ToUtf8(e->GetMaintainData().GetString());
        RenameRelationshipIds(text, renames);
        (void)e->AttachMaintainData(QelUtf8ToUtf16(text).c_str());
    }
    for (DWORD attribute : kKeptRelationshipAttributes) {
        const char* value = e->GetAttributeText(attribute);
        if (!value) continue;
        for (const auto& [from, to] : renames)
            if (from == value) {
                e->SetAttributeText(attribute, to);
                break;
            }
    }
    for (OOXML::CSDObject* child : e->GetChildList())
        RenameKeptIds(child, renames);
}

void CollectKeptIds(const OOXML::CSDObject* e, std::set<std::string>& ids)
{
    for (DWORD attribute : kKeptRelationshipAttributes)
        if (const char* value = e->GetAttributeText(attribute)) ids.insert(value);
    for (const OOXML::CSDObject* child : e->GetChildList())
        CollectKeptIds(child, ids);
}

// Whether extension content kept as text names parts by relationship id: it
// declares the namespace of the ids.
bool NamesPartsInText(const OOXML::CSDObject* e)
{
    static const std::u16string kRelationships =
        u"http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    if (!e->HasMaintainData()) return false;
    const CQelStringW text = e->GetMaintainData();
    return std::u16string_view(text.GetString(), size_t(text.GetLength())).find(kRelationships) !=
           std::u16string_view::npos;
}

// Whether extension content kept as text (in e or below) holds the id as an
// attribute value.
bool NamesIdInText(const OOXML::CSDObject* e, const std::string& id)
{
    if (NamesPartsInText(e) &&
        QelUtf16ToUtf8(e->GetMaintainData().GetString()).find("\"" + id + "\"") != std::string::npos)
        return true;
    for (const OOXML::CSDObject* child : e->GetChildList())
        if (NamesIdInText(child, id)) return true;
    return false;
}

// Drops the extensions that name parts in their text (their ids could not be
// kept true without the part they came from); false when the element itself
// is such an extension.
bool DropLinkedExtensions(OOXML::CSDObject* e)
{
    if (NamesPartsInText(e)) return false;
    std::vector<OOXML::CSDObject*> linked;
    for (OOXML::CSDObject* child : e->GetChildList())
        if (!DropLinkedExtensions(child)) linked.push_back(child);
    for (OOXML::CSDObject* child : linked)
        e->RemoveChild(child);
    return true;
}

// The attributes of an element as one text.
std::string KeptAttributesOf(const OOXML::CSDObject* e)
{
    std::string text;
    for (const OOXML::CSDObject::AttributeText& a : e->GetAttributeTexts())
        text += a.ns + " " + a.local + "=" + a.value + "\n";
    return text;
}

} // namespace

KeptElements::~KeptElements() = default;

void KeptElements::Keep(DWORD parent, const OOXML::CSDObject* child)
{
    if (OOXML::CSDObjectPtr copy = child->Clone()) m_kept.push_back({parent, std::move(copy)});
}

void KeptElements::KeepChild(const OOXML::CSDObject* child)
{
    if (child && child->GetParent()) Keep(child->GetParent()->GetType(), child);
}

void KeptElements::KeepElementAnywhere(const OOXML::CSDObject* element)
{
    if (!element) return;
    if (OOXML::CSDObjectPtr copy = element->Clone()) m_kept.push_back({kAnyParent, std::move(copy), true});
}

void KeptElements::KeepChildAlongside(const OOXML::CSDObject* child)
{
    if (!child || !child->GetParent()) return;
    if (OOXML::CSDObjectPtr copy = child->Clone())
        m_kept.push_back({child->GetParent()->GetType(), std::move(copy), true});
}

void KeptElements::KeepChildren(const OOXML::CSDObject* e, std::initializer_list<DWORD> kinds)
{
    if (!e) return;
    for (const OOXML::CSDObject* child : e->GetChildList())
        if (std::find(kinds.begin(), kinds.end(), child->GetType()) != kinds.end()) Keep(e->GetType(), child);
}

void KeptElements::KeepOtherChildren(const OOXML::CSDObject* e, std::initializer_list<DWORD> read)
{
    if (!e) return;
    for (const OOXML::CSDObject* child : e->GetChildList())
        if (std::find(read.begin(), read.end(), child->GetType()) == read.end()) Keep(e->GetType(), child);
}

void KeptElements::KeepAttributes(const OOXML::CSDObject* e, std::initializer_list<DWORD> attributes)
{
    if (!e) return;
    for (const DWORD attribute : attributes)
        if (const char* value = e->GetAttributeText(attribute))
            m_defaults.push_back({e->GetType(), attribute, std::string(value)});
}

void KeptElements::KeepDefaultAttributes(const OOXML::CSDObject* e, std::initializer_list<DWORD> attributes)
{
    if (!e) return;
    for (const DWORD attribute : attributes) {
        const char* value = e->GetAttributeText(attribute);
        if (!value) continue;
        const std::string_view text(value);
        if (text.empty() || text == "0" || text == "false" || text == "f" || text == "off")
            m_defaults.push_back({e->GetType(), attribute, std::string(text)});
    }
}

namespace {

// Whether an attribute's text says the same as the schema default's text:
// numbers as numbers, yes/no in any of their spellings, other texts as they
// are.
bool SameAsDefault(std::string_view text, std::string_view value)
{
    auto truth = [](std::string_view t) {
        if (t == "1" || t == "true" || t == "t" || t == "on") return 1;
        if (t == "0" || t == "false" || t == "f" || t == "off") return 0;
        return -1;
    };
    if (value == "true" || value == "false") return truth(text) == truth(value);
    if (text == value) return true;
    char* end = nullptr;
    const std::string a(text), b(value);
    const long long x = std::strtoll(a.c_str(), &end, 10);
    if (a.empty() || *end) return false;
    const long long y = std::strtoll(b.c_str(), &end, 10);
    if (b.empty() || *end) return false;
    return x == y;
}

} // namespace

void KeptElements::KeepSchemaDefaults(const OOXML::CSDObject* e,
                                      std::initializer_list<SchemaDefault> defaults)
{
    if (!e) return;
    for (const SchemaDefault& d : defaults)
        if (const char* value = e->GetAttributeText(d.attribute); value && SameAsDefault(value, d.value))
            m_defaults.push_back({e->GetType(), d.attribute, std::string(value)});
}

const std::string* KeptElements::HeldDefault(DWORD element, DWORD attribute) const
{
    for (const DefaultAttribute& d : m_defaults)
        if (d.element == element && d.attribute == attribute) return &d.value;
    return nullptr;
}

namespace {

constexpr long long kWholeTurn = 21600000;

// An angle text as a number (false when it is none).
bool AngleValue(const char* text, long long& value)
{
    if (!text || !*text) return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtoll(text, &end, 10);
    return !*end && errno == 0;
}

long long Canonical(long long angle)
{
    const long long turn = angle % kWholeTurn;
    return turn < 0 ? turn + kWholeTurn : turn;
}

// From 256 degrees on, a single precision angle in degrees is exact to
// within two 60000ths of a degree only.
constexpr long long kInexactAngle = 256LL * 60000;
constexpr long long kAngleSlack = 2;

// Single precision holds integers exactly up to 2^24.
constexpr long long kExactLength = 1LL << 24;

} // namespace

void KeptElements::KeepAngles(const OOXML::CSDObject* e, std::initializer_list<DWORD> attributes)
{
    if (!e) return;
    for (const DWORD attribute : attributes) {
        const char* text = e->GetAttributeText(attribute);
        long long value = 0;
        if (AngleValue(text, value) && (value < 0 || value >= kWholeTurn || value >= kInexactAngle))
            m_angles.push_back({e->GetType(), attribute, std::string(text)});
    }
}

const std::string* KeptElements::AngleAsRead(DWORD element, DWORD attribute, long long written) const
{
    for (const DefaultAttribute& a : m_angles) {
        long long read = 0;
        if (a.element != element || a.attribute != attribute || !AngleValue(a.value.c_str(), read)) continue;
        const long long from = Canonical(read), to = Canonical(written);
        const long long apart = std::min(std::llabs(from - to), kWholeTurn - std::llabs(from - to));
        if (apart == 0 || (from >= kInexactAngle && apart <= kAngleSlack)) return &a.value;
    }
    return nullptr;
}

void KeptElements::KeepLengths(const OOXML::CSDObject* e, std::initializer_list<DWORD> attributes)
{
    if (!e) return;
    for (const DWORD attribute : attributes) {
        const char* text = e->GetAttributeText(attribute);
        long long value = 0;
        if (AngleValue(text, value) && (value > kExactLength || value < -kExactLength))
            m_lengths.push_back({e->GetType(), attribute, std::string(text)});
    }
}

const std::string* KeptElements::LengthAsRead(DWORD element, DWORD attribute, long long written) const
{
    for (const DefaultAttribute& a : m_lengths) {
        long long read = 0;
        if (a.element != element || a.attribute != attribute || !AngleValue(a.value.c_str(), read)) continue;
        // Within two steps of the single precision value nearest the one
        // read (a sum of such values, as a flip makes, may be a step off).
        const float held = static_cast<float>(read);
        const double step = static_cast<double>(std::nextafter(std::fabs(held), INFINITY)) - std::fabs(held);
        if (std::fabs(static_cast<double>(written) - static_cast<double>(read)) <= 2.0 * step)
            return &a.value;
    }
    return nullptr;
}

void KeptElements::KeepLooseRelations(OOXML::COOXMLPart* part, std::initializer_list<int> modelled)
{
    if (!part) return;
    // The modelled types with their lengths (the UTF-8 spelling's: the
    // types are ASCII), so that most types differ at their length, and
    // those of the same length mostly at their end, rather than after the
    // prefix they all share.
    struct Type
    {
        const WCHAR* name;
        size_t length;
    };
    std::vector<Type> types;
    types.reserve(modelled.size());
    for (int type : modelled) {
        const WCHAR* name = OOXMLUtil::GetRelationshipType(type);
        const char* utf8 = OOXMLUtil::GetRelationshipTypeUtf8(type);
        if (name && utf8) types.push_back({name, std::strlen(utf8)});
    }
    const auto isModelled = [&](const OOXML::COOXMLRelationship& rel) {
        const size_t length = size_t(rel.type.GetLength());
        const WCHAR* text = rel.type.GetString();
        for (const Type& type : types) {
            if (type.length != length) continue;
            size_t i = length;
            while (i > 0 && type.name[i - 1] == text[i - 1])
                --i;
            if (i == 0) return true;
        }
        return false;
    };
    // The ids of the relations the model does not write back itself: only
    // these can be loose. Most parts have none, and then the markup is not
    // searched for the ids it names.
    std::set<std::string> unnamed;
    for (int i = 0; i < part->GetRelationshipCount(); ++i) {
        OOXML::COOXMLRelationship rel;
        if (part->GetRelationshipAt(i, &rel) && !isModelled(rel))
            unnamed.insert(QelUtf16ToUtf8(rel.id.GetString()));
    }
    if (unnamed.empty()) return;
    // The markup is searched only until it has named them all.
    if (const OOXML::CSDObject* root = part->GetRootElement()) {
        constexpr std::string_view kRelationships =
            "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
        std::vector<const OOXML::CSDObject*> pending{root};
        while (!pending.empty() && !unnamed.empty()) {
            const OOXML::CSDObject* e = pending.back();
            pending.pop_back();
            e->ForEachAttributeText([&](std::string_view ns, std::string_view, std::string_view value) {
                if (ns == kRelationships)
                    if (const auto found = unnamed.find(std::string(value)); found != unnamed.end())
                        unnamed.erase(found);
            });
            // Ids named in extension text count as named too.
            if (e->HasMaintainData()) {
                const std::string text = QelUtf16ToUtf8(e->GetMaintainData().GetString());
                for (auto id = unnamed.begin(); id != unnamed.end();)
                    id =
                        text.find("\"" + *id + "\"") != std::string::npos ? unnamed.erase(id) : std::next(id);
            }
            // In document order: a page's background, which names its
            // picture, comes before its shapes.
            const auto& children = e->GetChildList();
            for (auto child = children.rbegin(); child != children.rend(); ++child)
                pending.push_back(*child);
        }
    }
    if (unnamed.empty()) return;
    std::vector<KeptRelation> loose = KeepRelations(part, [&](const OOXML::COOXMLRelationship& rel) {
        return unnamed.count(QelUtf16ToUtf8(rel.id.GetString())) && !isModelled(rel);
    });
    m_loose.insert(m_loose.end(), loose.begin(), loose.end());
}

void KeptElements::WriteLooseRelations(OOXML::COOXMLPart* part) const
{
    if (part && !m_loose.empty()) WriteRelations(part, m_loose);
}

void KeptElements::WriteInto(OOXML::CSDObject* e) const
{
    if (!e) return;
    // Defaults the file wrote out go back where the writer left them out (a
    // value the model changed was written and stays).
    for (const DefaultAttribute& kept : m_defaults)
        if (kept.element == e->GetType() && !e->HasAttribute(kept.attribute))
            e->SetAttributeText(kept.attribute, kept.value);
    WriteChildrenInto(e, nullptr);
}

void KeptElements::WriteChildrenInto(OOXML::CSDObject* e,
                                     const std::function<bool(const OOXML::CSDObject*)>& wanted) const
{
    if (!e) return;
    // What the model wrote wins: a kept element of a kind e holds with the
    // same attributes is left out (an extension list the model wrote, but not
    // an extension of another uri).
    std::set<std::pair<DWORD, std::string>> written;
    for (const OOXML::CSDObject* child : e->GetChildList())
        if (child->GetType() != 0) written.emplace(child->GetType(), KeptAttributesOf(child));
    std::vector<const Entry*> entries;
    std::set<std::string> named;
    for (const Entry& entry : m_kept) {
        if ((entry.parent != e->GetType() && entry.parent != kAnyParent) ||
            (!entry.alongside &&
             written.count({entry.copy->GetType(), KeptAttributesOf(entry.copy.get())})) ||
            (wanted && !wanted(entry.copy.get())))
            continue;
        entries.push_back(&entry);
        CollectKeptIds(entry.copy.get(), named);
        for (const KeptRelation& relation : m_relations)
            if (NamesIdInText(entry.copy.get(), relation.id)) named.insert(relation.id);
    }
    if (entries.empty()) return;
    // The parts the copies name, related again from the part they go into.
    std::vector<KeptRelation> relations;
    for (const KeptRelation& relation : m_relations)
        if (named.count(relation.id)) relations.push_back(relation);
    const RelationshipRenames renames =
        relations.empty() ? RelationshipRenames() : WriteRelations(e->GetPart(), relations);
    for (const Entry* entry : entries) {
        OOXML::CSDObjectPtr copy = entry->copy->Clone();
        if (!copy) continue;
        if (!renames.empty()) RenameKeptIds(copy.get(), renames);
        // A copy that cannot go into e goes with its owner.
        e->AppendChild(std::move(copy));
    }
}

KeptMarkupPtr KeptElements::Share(std::unique_ptr<KeptElements> kept, OOXML::COOXMLPart* from)
{
    if (!kept || kept->IsEmpty()) return nullptr;
    // Without the part they came from, extensions naming parts in their text
    // cannot keep their ids true: they are left out.
    if (!from) {
        std::vector<Entry> left;
        for (Entry& entry : kept->m_kept)
            if (DropLinkedExtensions(entry.copy.get())) left.push_back(std::move(entry));
        kept->m_kept = std::move(left);
        if (kept->IsEmpty()) return nullptr;
    }
    std::set<std::string> named;
    for (const Entry& entry : kept->m_kept)
        CollectKeptIds(entry.copy.get(), named);
    if (from) {
        for (int i = 0; i < from->GetRelationshipCount(); ++i) {
            OOXML::COOXMLRelationship rel;
            if (!from->GetRelationshipAt(i, &rel)) continue;
            const std::string id = QelUtf16ToUtf8(rel.id.GetString());
            for (const Entry& entry : kept->m_kept)
                if (NamesIdInText(entry.copy.get(), id)) named.insert(id);
        }
    }
    if (from && !named.empty())
        kept->m_relations = KeepRelations(from, [&](const OOXML::COOXMLRelationship& rel) {
            return named.count(QelUtf16ToUtf8(rel.id.GetString())) != 0;
        });
    return KeptMarkupPtr(std::move(kept));
}

KeptMarkupPtr KeptElements::Join(const KeptMarkupPtr& held, std::unique_ptr<KeptElements> more,
                                 OOXML::COOXMLPart* from)
{
    KeptMarkupPtr added = Share(std::move(more), from);
    const auto* old = dynamic_cast<const KeptElements*>(held.get());
    if (!old || old->IsEmpty()) return added ? added : held;
    if (!added) return held;
    const auto* extra = static_cast<const KeptElements*>(added.get());
    auto joined = std::make_unique<KeptElements>();
    for (const KeptElements* source : {old, extra}) {
        for (const Entry& entry : source->m_kept)
            if (OOXML::CSDObjectPtr copy = entry.copy->Clone())
                joined->m_kept.push_back({entry.parent, std::move(copy), entry.alongside});
        joined->m_defaults.insert(joined->m_defaults.end(), source->m_defaults.begin(),
                                  source->m_defaults.end());
        joined->m_angles.insert(joined->m_angles.end(), source->m_angles.begin(), source->m_angles.end());
        joined->m_lengths.insert(joined->m_lengths.end(), source->m_lengths.begin(), source->m_lengths.end());
        joined->m_relations.insert(joined->m_relations.end(), source->m_relations.begin(),
                                   source->m_relations.end());
        joined->m_loose.insert(joined->m_loose.end(), source->m_loose.begin(), source->m_loose.end());
        if (source->m_alternate) joined->m_alternate = source->m_alternate;
    }
    return KeptMarkupPtr(std::move(joined));
}

void WriteKeptElements(const KeptMarkupPtr& kept, OOXML::CSDObject* e)
{
    if (const auto* elements = dynamic_cast<const KeptElements*>(kept.get())) elements->WriteInto(e);
}

void LeaveOutAddedDefaults(const KeptMarkupPtr& kept, OOXML::CSDObject* e,
                           std::initializer_list<KeptElements::SchemaDefault> defaults)
{
    if (!e) return;
    const auto* elements = dynamic_cast<const KeptElements*>(kept.get());
    for (const KeptElements::SchemaDefault& d : defaults) {
        const char* value = e->GetAttributeText(d.attribute);
        if (!value || !SameAsDefault(value, d.value)) continue;
        // A default the file wrote goes out as the file spelled it.
        if (const std::string* held = elements ? elements->HeldDefault(e->GetType(), d.attribute) : nullptr)
            e->SetAttributeText(d.attribute, *held);
        else
            e->RemoveAttribute(d.attribute);
    }
}

namespace {

using SchemaDefault = KeptElements::SchemaDefault;

constexpr std::initializer_list<SchemaDefault> kPlacementDefaults = {
    {OOXML::At::rot, "0"}, {OOXML::At::flipH, "false"}, {OOXML::At::flipV, "false"}};
constexpr std::initializer_list<SchemaDefault> kShadowDefaults = {
    {OOXML::At::blurRad, "0"}, {OOXML::At::dist, "0"},    {OOXML::At::dir, "0"},
    {OOXML::At::sx, "100000"}, {OOXML::At::sy, "100000"}, {OOXML::At::kx, "0"},
    {OOXML::At::ky, "0"},      {OOXML::At::algn, "b"},    {OOXML::At::rotWithShape, "true"}};
constexpr std::initializer_list<SchemaDefault> kReflectionDefaults = {
    {OOXML::At::blurRad, "0"},     {OOXML::At::stA, "100000"},
    {OOXML::At::stPos, "0"},       {OOXML::At::endA, "0"},
    {OOXML::At::endPos, "100000"}, {OOXML::At::dist, "0"},
    {OOXML::At::dir, "0"},         {OOXML::At::fadeDir, "5400000"},
    {OOXML::At::sx, "100000"},     {OOXML::At::sy, "100000"},
    {OOXML::At::kx, "0"},          {OOXML::At::ky, "0"},
    {OOXML::At::algn, "b"},        {OOXML::At::rotWithShape, "true"}};

// The placement elements of a drawing element (a shape's, picture's,
// connector's or group's properties, a frame's own placement) and the
// effect list of its properties, each with the defaults its writer writes.
template <class Element, class Visit>
void ForPlacementAndEffects(Element* element, Visit&& visit)
{
    if (!element) return;
    for (auto* child : element->GetChildList()) {
        switch (child->GetType()) {
        case OOXML::El::p_xfrm:
            visit(child, kPlacementDefaults);
            break;
        case OOXML::El::p_spPr:
        case OOXML::El::p_grpSpPr:
            for (auto* property : child->GetChildList()) {
                if (property->GetType() == OOXML::El::a_xfrm) visit(property, kPlacementDefaults);
                if (property->GetType() != OOXML::El::a_effectLst) continue;
                for (auto* effect : property->GetChildList()) {
                    if (effect->GetType() == OOXML::El::a_outerShdw) visit(effect, kShadowDefaults);
                    if (effect->GetType() == OOXML::El::a_reflection) visit(effect, kReflectionDefaults);
                }
            }
            break;
        default:
            break;
        }
    }
}

} // namespace

void KeepPlacementAndEffectDefaults(const OOXML::CSDObject* element, KeptElements& kept)
{
    ForPlacementAndEffects(element, [&](const OOXML::CSDObject* e, std::initializer_list<SchemaDefault> d) {
        kept.KeepSchemaDefaults(e, d);
        if (d.begin() != kPlacementDefaults.begin()) return;
        kept.KeepAngles(e, {OOXML::At::rot});
        for (const OOXML::CSDObject* part : e->GetChildList())
            kept.KeepLengths(part, {OOXML::At::x, OOXML::At::y, OOXML::At::cx, OOXML::At::cy});
    });
}

void LeaveOutPlacementAndEffectDefaults(const KeptMarkupPtr& kept, OOXML::CSDObject* element)
{
    const auto* elements = dynamic_cast<const KeptElements*>(kept.get());
    ForPlacementAndEffects(element, [&](OOXML::CSDObject* e, std::initializer_list<SchemaDefault> d) {
        LeaveOutAddedDefaults(kept, e, d);
        // An unchanged rotation goes out as the file spelled it (a turn
        // below zero stays below zero).
        long long written = 0;
        const char* text = e->GetAttributeText(OOXML::At::rot);
        if (elements && d.begin() == kPlacementDefaults.begin() && (!text || AngleValue(text, written)))
            if (const std::string* read = elements->AngleAsRead(e->GetType(), OOXML::At::rot, written))
                e->SetAttributeText(OOXML::At::rot, *read);
        // Places and sizes beyond the model's exact integers, as read.
        if (!elements || d.begin() != kPlacementDefaults.begin()) return;
        for (OOXML::CSDObject* part : e->GetChildList())
            for (const DWORD attribute : {OOXML::At::x, OOXML::At::y, OOXML::At::cx, OOXML::At::cy}) {
                long long length = 0;
                if (!AngleValue(part->GetAttributeText(attribute), length)) continue;
                if (const std::string* read = elements->LengthAsRead(part->GetType(), attribute, length))
                    part->SetAttributeText(attribute, *read);
            }
    });
}

namespace {

// The lock kinds of the non-visual properties elements.
bool IsLockElement(const OOXML::CSDObject* e)
{
    switch (e ? e->GetType() : 0) {
    case OOXML::El::a_spLocks:
    case OOXML::El::a_cxnSpLocks:
    case OOXML::El::a_picLocks:
    case OOXML::El::a_grpSpLocks:
    case OOXML::El::a_graphicFrameLocks:
        return true;
    default:
        return false;
    }
}

// The element's non-visual kind properties (cNvSpPr, cNvPicPr ...).
template <class Element>
Element* KindPropertiesOf(Element* element)
{
    if (!element) return nullptr;
    for (auto* nv : element->GetChildList()) {
        DWORD kind = 0;
        switch (nv->GetType()) {
        case OOXML::El::p_nvSpPr:
            kind = OOXML::El::p_cNvSpPr;
            break;
        case OOXML::El::p_nvCxnSpPr:
            kind = OOXML::El::p_cNvCxnSpPr;
            break;
        case OOXML::El::p_nvPicPr:
            kind = OOXML::El::p_cNvPicPr;
            break;
        case OOXML::El::p_nvGrpSpPr:
            kind = OOXML::El::p_cNvGrpSpPr;
            break;
        case OOXML::El::p_nvGraphicFramePr:
            kind = OOXML::El::p_cNvGraphicFramePr;
            break;
        default:
            continue;
        }
        return nv->GetFirstChild(kind);
    }
    return nullptr;
}

template <class Element>
Element* LockElementOf(Element* properties)
{
    if (!properties) return nullptr;
    for (auto* child : properties->GetChildList())
        if (IsLockElement(child)) return child;
    return nullptr;
}

} // namespace

void KeepLocks(const OOXML::CSDObject* element, KeptElements& kept)
{
    const OOXML::CSDObject* locks = LockElementOf(KindPropertiesOf(element));
    if (!locks) return;
    bool setsLock = false;
    locks->ForEachAttributeText([&](std::string_view, std::string_view, std::string_view value) {
        if (value == "1" || value == "true" || value == "t" || value == "on") setsLock = true;
    });
    // The writer makes no element for one that sets no lock: it goes back
    // whole (unless the model holds a lock by then).
    if (!setsLock) kept.KeepChild(locks);
    kept.KeepDefaultAttributes(
        locks, {OOXML::At::noGrp, OOXML::At::noSelect, OOXML::At::noRot, OOXML::At::noChangeAspect,
                OOXML::At::noMove, OOXML::At::noResize, OOXML::At::noEditPoints, OOXML::At::noAdjustHandles,
                OOXML::At::noChangeArrowheads, OOXML::At::noChangeShapeType, OOXML::At::noTextEdit,
                OOXML::At::noCrop, OOXML::At::noUngrp, OOXML::At::noDrilldown});
    kept.KeepChildren(locks, {OOXML::El::a_extLst});
}

void WriteKeptLocks(const KeptMarkupPtr& kept, OOXML::CSDObject* element)
{
    const auto* elements = dynamic_cast<const KeptElements*>(kept.get());
    OOXML::CSDObject* properties = KindPropertiesOf(element);
    if (!elements || !properties) return;
    // A lock element the writer made (from locks the model holds) wins over
    // the one kept whole.
    if (!LockElementOf(properties))
        elements->WriteChildrenInto(properties, [](const OOXML::CSDObject* e) { return IsLockElement(e); });
    if (OOXML::CSDObject* locks = LockElementOf(properties)) elements->WriteInto(locks);
}

} // namespace Qel::Shape::OOXml
