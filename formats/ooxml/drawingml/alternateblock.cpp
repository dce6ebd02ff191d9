#include "formats/ooxml/drawingml/alternateblock.h"

#include "document/shapes/izorshape.h"
#include "document/shapes/shapefactory.h"
#include "formats/ooxml/drawingml/shape/keptelements.h"
#include "ooxml/ooxmlpackage.h"
#include "ooxml/sdobject.h"
#include "platform/base/convert.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <string_view>
#include <utility>

namespace Qel::Shape::OOXml {

namespace {

constexpr const char* kRelationshipsNs =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// What a relationship of the part leads to: its type and an external target,
// or the part's content type and bytes (by length and hash).
std::string LeadsTo(OOXML::COOXMLPart* part, const std::string& id)
{
    OOXML::COOXMLRelationship rel;
    const std::u16string wide = QelUtf8ToUtf16(id);
    if (!part || !part->GetRelationshipByID(wide.c_str(), &rel)) return "none";
    std::string text = QelUtf16ToUtf8(rel.type.GetString()) + " ";
    if (rel.targetMode == OOXML::OOXML_TARGETMODE_EXTERNAL)
        return text + QelUtf16ToUtf8(rel.target.GetString());
    OOXML::COOXMLPart* target = part->GetPartByID(wide.c_str());
    std::string bytes;
    if (!target || FAILED(target->ReadData(bytes))) return text + "missing";
    uint64_t hash = 1469598103934665603ull;
    for (const char c : bytes)
        hash = (hash ^ uint8_t(c)) * 1099511628211ull;
    char digits[48];
    std::snprintf(digits, sizeof digits, " %zu %016llx", bytes.size(), static_cast<unsigned long long>(hash));
    return text + target->GetContentTypeUtf8() + digits;
}

// Whether the attribute of the element is a colour in hexadecimal (a
// hexBinary value: the same colour in either case).
bool IsHexColour(const OOXML::CSDObject* e, const std::string& attribute)
{
    if (attribute != "val" && attribute != "lastClr") return false;
    const CQelStringW name = e->GetLocalName();
    const std::u16string_view local(name.GetString(), static_cast<size_t>(name.GetLength()));
    return (attribute == "val" && local == u"srgbClr") || (attribute == "lastClr" && local == u"sysClr");
}

// The element's items (every element by its path of names, every attribute
// with its value, every text and kept extension text), relationship ids by
// what they lead to; the ids met go into ids. A colour in hexadecimal is
// taken in upper case, as the writers write it.
void CollectItems(const OOXML::CSDObject* e, const std::string& parent, OOXML::COOXMLPart* part,
                  std::vector<std::string>& items, std::vector<std::pair<std::string, std::string>>& ids)
{
    const std::string path =
        parent + "/" + std::to_string(e->GetType()) + ":" + QelUtf16ToUtf8(e->GetName().GetString());
    items.push_back(path);
    for (const auto& a : e->GetAttributeTexts()) {
        std::string value = a.value;
        if (a.ns == kRelationshipsNs) {
            value = LeadsTo(part, a.value);
            ids.emplace_back(a.value, value);
        } else if (a.ns.empty() && IsHexColour(e, a.local)) {
            for (char& c : value)
                if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
        }
        items.push_back(path + " @" + a.ns + " " + a.local + "=" + value);
    }
    if (!e->GetTextUtf8().empty()) items.push_back(path + " #" + e->GetTextUtf8());
    if (e->HasMaintainData())
        items.push_back(path + " #xml " + QelUtf16ToUtf8(e->GetMaintainData().GetString()));
    for (const OOXML::CSDObject* child : e->GetChildList())
        CollectItems(child, path, part, items, ids);
}

} // namespace

std::shared_ptr<const AlternateBlock> KeepAlternateBlock(const OOXML::CSDObject* e)
{
    const std::string* block = e ? e->GetAlternateBlock() : nullptr;
    if (!block) return nullptr;
    auto kept = std::make_shared<AlternateBlock>();
    kept->block = *block;
    OOXML::COOXMLPart* part = e->GetPart();
    CollectItems(e, "", part, kept->items, kept->ids);
    std::sort(kept->items.begin(), kept->items.end());
    // Every relationship the block names that the element does not: the
    // relationships of the part whose id occurs in the block's text.
    std::set<std::string> own;
    for (const auto& id : kept->ids)
        own.insert(id.first);
    kept->more = KeepRelations(part, [&](const OOXML::COOXMLRelationship& rel) {
        const std::string id = QelUtf16ToUtf8(rel.id.GetString());
        if (own.count(id)) return false;
        std::string probe = *block;
        RenameRelationshipIds(probe, {{id, "\x01"}});
        return probe != *block;
    });
    return kept;
}

void WriteAlternateBlock(const AlternateBlock& kept, OOXML::CSDObject* e)
{
    if (!e) return;
    std::vector<std::string> items;
    std::vector<std::pair<std::string, std::string>> ids;
    CollectItems(e, "", e->GetPart(), items, ids);
    std::sort(items.begin(), items.end());
    // Nothing read is missing or changed.
    if (!std::includes(items.begin(), items.end(), kept.items.begin(), kept.items.end())) return;
    RelationshipRenames renames;
    for (const auto& kept_id : kept.ids) {
        const std::string& id = kept_id.first;
        const std::string& leadsTo = kept_id.second;
        if (std::any_of(renames.begin(), renames.end(), [&](const auto& r) { return r.first == id; }))
            continue;
        const auto found = std::find_if(ids.begin(), ids.end(),
                                        [&](const auto& written) { return written.second == leadsTo; });
        if (found == ids.end()) return;
        if (found->first != id) renames.emplace_back(id, found->first);
    }
    if (!kept.more.empty()) {
        const RelationshipRenames more = WriteRelations(e->GetPart(), kept.more);
        renames.insert(renames.end(), more.begin(), more.end());
    }
    std::string block = kept.block;
    RenameRelationshipIds(block, renames);
    e->WriteAsAlternateBlock(std::move(block));
}

void KeepAlternateBlockWith(const OOXML::CSDObject* e, Form* form)
{
    IZorShape* shape = form ? AsZorShape(form) : nullptr;
    std::shared_ptr<const AlternateBlock> block = shape ? KeepAlternateBlock(e) : nullptr;
    if (!block) return;
    auto kept = std::make_unique<KeptElements>();
    kept->KeepAlternate(std::move(block));
    shape->SetKeptMarkup(KeptElements::Join(shape->GetKeptMarkup(), std::move(kept), e->GetPart()));
}

void WriteAlternateBlockOf(const Form* form, OOXML::CSDObject* e)
{
    IZorShape* shape = form && e ? AsZorShape(const_cast<Form*>(form)) : nullptr;
    const auto* kept = shape ? dynamic_cast<const KeptElements*>(shape->GetKeptMarkup().get()) : nullptr;
    if (kept && kept->Alternate()) WriteAlternateBlock(*kept->Alternate(), e);
}

} // namespace Qel::Shape::OOXml
