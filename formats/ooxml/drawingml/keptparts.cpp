/*
 * Copies the relationships of a package part into plain records and later builds relationships and
 * parts from those records again. KeepRelatedParts and WriteRelatedParts go one level deep, while
 * KeepRelations and WriteRelations also follow the relationships of the related parts. A writer
 * asks for each old id but takes the one it is given, so its caller must pass the returned
 * renames, with the XML that uses the ids, to one of the two rename functions. Calls share the
 * table behind ShareKeptBytes, guarded by a mutex, and, where the caller passes one, a map of the
 * parts already written.
 */
#include "formats/ooxml/drawingml/keptparts.h"

#include "foundation/file/filenames.h"
#include "ooxml/ooxmlpackage.h"
#include "ooxml/partname.h"
#include "platform/base/convert.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <mutex>
#include <string_view>
#include <unordered_map>

namespace {

std::u16string KeptPartsText(const CQelStringW& text)
{
    return std::u16string(text.GetString(), static_cast<size_t>(text.GetLength()));
}

// The extension of a name ("png"), "bin" without one.
std::string KeptPartsExtensionOf(const std::u16string& name)
{
    const std::u16string extension = PathExtension(std::u16string_view(name));
    return extension.empty() ? "bin" : QelUtf16ToUtf8(extension.c_str());
}

// The folder a target names ("../media/x.png" gives "media/"), empty when it
// names none.
std::string TargetFolder(const std::u16string& target)
{
    const size_t slash = target.rfind(u'/');
    if (slash == std::u16string::npos) return std::string();
    // For "../media/x.png" slash is 8 and before is 2, so the folder is the text from 3 to 7,
    // "media". For "/x.png" both are 0; the test before >= slash then sets start to 0 and the
    // folder comes out empty.
    const size_t before = target.rfind(u'/', slash == 0 ? 0 : slash - 1);
    const size_t start = before == std::u16string::npos || before >= slash ? 0 : before + 1;
    const std::u16string folder = target.substr(start, slash - start);
    // Dots only lead to another folder and name none, so "../x.png" counts as a target without a
    // folder.
    if (folder.empty() || folder == u"." || folder == u"..") return std::string();
    return QelUtf16ToUtf8(folder.c_str()) + "/";
}

// The colon belongs to the set so that walking back from the equals sign yields "r:embed" whole;
// the blank before the name ends the walk.
bool IsNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ':' ||
           c == '_' || c == '-' || c == '.';
}

// Calls rename(name, value) for every attribute value of the text; the
// value it answers replaces the old one (unchanged when it is the same).
template <class F>
void RewriteAttributeValues(std::string& xml, F rename)
{
    std::string out;
    out.reserve(xml.size());
    // Everything before this position in xml is already in out. It moves only when a value is
    // replaced, so unchanged stretches are copied in one piece with the next replacement.
    size_t copied = 0;
    for (size_t at = xml.find('='); at != std::string::npos; at = xml.find('=', at + 1)) {
        const size_t open = at + 1;
        // An equals sign without a quote right after it, as in running text, starts no value.
        if (open >= xml.size() || (xml[open] != '"' && xml[open] != '\'')) continue;
        // The value ends at the same kind of quote that opened it, so the other kind may stand
        // inside it.
        const size_t close = xml.find(xml[open], open + 1);
        if (close == std::string::npos) break;
        size_t begin = at;
        while (begin > 0 && IsNameChar(xml[begin - 1]))
            --begin;
        const std::string name = xml.substr(begin, at - begin);
        const std::string value = xml.substr(open + 1, close - open - 1);
        // The callback answers a reference, either to value or to a string that outlives this
        // pass. It must not answer a temporary of its own.
        const std::string& renamed = rename(name, value);
        if (renamed != value) {
            // In <a r:id="rId1"/> the equals sign is at 7, open at 8 and close at 13. The text up
            // to and including the opening quote goes out, then the new value, and copied becomes
            // 13, so the closing quote comes with the next piece.
            out.append(xml, copied, open + 1 - copied);
            out += renamed;
            copied = close;
        }
        // Going on from the closing quote keeps an equals sign inside a value, such as one in a
        // web address, from being taken for an attribute.
        at = close;
    }
    // A replacement leaves copied at a closing quote, which is never position 0, so 0 means
    // nothing changed and xml stays as it is.
    if (copied == 0) return;
    out.append(xml, copied, std::string::npos);
    xml = std::move(out);
}

// The prefixes the text binds to the namespace of relationship ids.
std::vector<std::string> RelationshipPrefixes(const std::string& xml)
{
    static const std::string kNamespace =
        "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    std::vector<std::string> prefixes;
    std::string text = xml; // read only: every value is answered unchanged
    RewriteAttributeValues(text,
                           [&](const std::string& name, const std::string& value) -> const std::string& {
                               // A default namespace (plain xmlns) is not collected, since in XML
                               // it does not apply to attributes. Bindings are gathered from the
                               // whole text, whatever element they stand on.
                               if (value == kNamespace && name.compare(0, 6, "xmlns:") == 0)
                                   prefixes.push_back(name.substr(6));
                               return value;
                           });
    return prefixes;
}

// Whether an attribute's name is in the namespace of relationship ids.
bool IsRelationshipAttribute(const std::string& name, const std::vector<std::string>& prefixes)
{
    const size_t colon = name.find(':');
    if (colon == std::string::npos) return false;
    const std::string prefix = name.substr(0, colon);
    return std::find(prefixes.begin(), prefixes.end(), prefix) != prefixes.end();
}

// The result refers into renames or to value itself, so both must outlive its use. Each value is
// looked up once against the old ids, so with {rId1, rId2} and {rId2, rId3} an rId1 becomes rId2
// and is not carried on to rId3.
const std::string& Renamed(const RelationshipRenames& renames, const std::string& value)
{
    for (const auto& r : renames)
        if (r.first == value) return r.second;
    return value;
}

// The kept bytes still held somewhere, by their hash: a part kept again
// with equal bytes shares the held copy. Entries whose copy is gone are
// dropped as the table grows.
class KeptBytesTable
{
public:
    // Finds a live copy by hash and then by full comparison, since different bytes can have the
    // same hash; failing that, it stores a new one. The table holds weak references, so the bytes
    // go away with their last user.
    std::shared_ptr<const std::string> Share(std::string bytes)
    {
        const size_t hash = std::hash<std::string_view>{}(bytes);
        const std::lock_guard<std::mutex> lock(m_mutex);
        auto [at, end] = m_entries.equal_range(hash);
        while (at != end) {
            // The lock gives a strong reference, so the copy cannot vanish while it is compared or
            // before it is returned.
            if (std::shared_ptr<const std::string> held = at->second.lock()) {
                if (*held == bytes) return held;
                ++at;
            } else {
                // Erasing an entry leaves the other iterators of the multimap valid, so end can
                // still be used.
                at = m_entries.erase(at);
            }
        }
        auto kept = std::make_shared<const std::string>(std::move(bytes));
        m_entries.emplace(hash, kept);
        if (m_entries.size() >= m_sweepAt) {
            std::erase_if(m_entries, [](const auto& entry) { return entry.second.expired(); });
            // The next sweep waits until the table has doubled, which keeps the cost per call low.
            // With 50 live entries left it comes at 100, with 10 left at 64.
            m_sweepAt = std::max<size_t>(64, m_entries.size() * 2);
        }
        return kept;
    }

private:
    std::mutex m_mutex;
    std::unordered_multimap<size_t, std::weak_ptr<const std::string>> m_entries;
    size_t m_sweepAt = 64;
};

// A static string, because WriteRelations binds a reference to it that must stay valid while the
// part is written.
const std::string& NoKeptBytes()
{
    static const std::string none;
    return none;
}

// Whether the part holds exactly these bytes and content type and relates
// nothing itself.
bool HoldsSameLeaf(OOXML::COOXMLPart* part, const std::string& contentType, const std::string& bytes)
{
    // The cheap checks come first, so the bytes are read only when content type and relationship
    // count already fit.
    if (part->GetContentTypeUtf8() != contentType || part->GetRelationshipCount() != 0) return false;
    std::string held;
    return SUCCEEDED(part->ReadData(held)) && held == bytes;
}

} // namespace

std::shared_ptr<const std::string> ShareKeptBytes(std::string bytes)
{
    // One table for the whole process, so equal bytes are shared across parts and documents.
    static KeptBytesTable table;
    return table.Share(std::move(bytes));
}

std::vector<ChartRelatedPart> KeepRelatedParts(OOXML::COOXMLPart* part)
{
    std::vector<ChartRelatedPart> kept;
    const int count = part ? part->GetRelationshipCount() : 0;
    for (int i = 0; i < count; ++i) {
        OOXML::COOXMLRelationship rel;
        if (!part->GetRelationshipAt(i, &rel)) continue;
        ChartRelatedPart related;
        related.relationshipId = rel.id;
        related.relationshipType = rel.type;
        related.target = rel.target;
        // Only internal relationships get a content type. WriteRelatedParts takes an empty one as
        // the sign of an external relationship.
        if (rel.targetMode == OOXML::OOXML_TARGETMODE_INTERNAL) {
            OOXML::COOXMLPart* target = part->GetPartByID(rel.id.GetString());
            std::string bytes;
            // A part that cannot be read (damaged, or over the size cap) is
            // left out with its relationship: written back it would be empty.
            if (!target || FAILED(target->ReadData(bytes))) continue;
            related.contentType = target->GetContentType();
            related.partName = target->GetName();
            related.bytes.assign(bytes.begin(), bytes.end());
        }
        kept.push_back(std::move(related));
    }
    return kept;
}

std::string ContentFolderOf(const OOXML::COOXMLPart* part)
{
    const std::string& name = part->GetNameUtf8();
    // The search starts after the leading slash: "/ppt/slides/slide1.xml" gives "/ppt/", and
    // "/x.xml" has no second slash and gives "/". The part must not be null.
    const size_t second = name.find('/', 1);
    return second == std::string::npos ? "/" : name.substr(0, second + 1);
}

std::string KeptPartBase(const std::u16string& name)
{
    const size_t slash = name.rfind(u'/');
    std::u16string file = slash == std::u16string::npos ? name : name.substr(slash + 1);
    file = file.substr(0, file.rfind(u'.'));
    // The old number is dropped because the new name is numbered afresh: "image12" becomes
    // "image", while "123" leaves nothing and becomes "part".
    while (!file.empty() && file.back() >= u'0' && file.back() <= u'9')
        file.pop_back();
    return file.empty() ? std::string("part") : QelUtf16ToUtf8(file.c_str());
}

OOXML::COOXMLPart* CreateKeptPart(OOXML::COOXMLPart* from, const std::string& folder, const std::string& base,
                                  const std::string& extension, const std::string& contentType,
                                  std::string bytes)
{
    // The part serves only to reach the package. The new part is not related to it here; that is
    // left to the caller.
    OOXML::COOXMLPackage* package = from ? from->GetPackage() : nullptr;
    if (!package || contentType.empty()) return nullptr;
    const std::string name = package->MakeUniquePartName(folder, base, "." + extension);
    OOXML::COOXMLPart* part = package->CreatePartUtf8(name, contentType);
    if (!part || FAILED(part->SetData(std::move(bytes)))) return nullptr;
    return part;
}

RelationshipRenames WriteRelatedParts(OOXML::COOXMLPart* part, const std::vector<ChartRelatedPart>& related,
                                      WrittenKeptParts* written)
{
    RelationshipRenames renames;
    if (!part) return renames;
    for (const ChartRelatedPart& kept : related) {
        CQelStringW id;
        if (kept.contentType.IsEmpty()) {
            id = part->AddExternalRelationship(kept.relationshipType.GetString(), kept.target.GetString(),
                                               kept.relationshipId.GetString());
        } else {
            const std::u16string key = KeptPartsText(kept.partName);
            OOXML::COOXMLPart* target = nullptr;
            // Parts without a recorded name are not shared, since an empty key would make
            // unrelated parts look like one.
            if (written && !key.empty()) {
                const auto found = written->find(key);
                if (found != written->end()) target = found->second;
            }
            if (!target) {
                const std::u16string where = KeptPartsText(kept.target);
                const std::string folder = TargetFolder(where);
                // For the part "/ppt/charts/chart1.xml" and the target "../media/image3.png", the
                // new part goes into "/ppt/" plus "media/" with the base "image" and the extension
                // "png".
                target = CreateKeptPart(part,
                                        folder.empty() ? OOXML::PartName::Folder(part->GetNameUtf8())
                                                       : ContentFolderOf(part) + folder,
                                        KeptPartBase(where), KeptPartsExtensionOf(where),
                                        QelUtf16ToUtf8(kept.contentType.GetString()),
                                        std::string(kept.bytes.begin(), kept.bytes.end()));
                if (target && written && !key.empty()) (*written)[key] = target;
            }
            if (target)
                id = part->AddRelationship(kept.relationshipType.GetString(), target,
                                           kept.relationshipId.GetString());
        }
        // An empty id means no relationship was made, so there is nothing to rename to.
        if (!id.IsEmpty() && id.Compare(kept.relationshipId.GetString()) != 0)
            renames.emplace_back(QelUtf16ToUtf8(kept.relationshipId.GetString()),
                                 QelUtf16ToUtf8(id.GetString()));
    }
    return renames;
}

void RenameRelationshipIds(std::string& xml, const RelationshipRenames& renames)
{
    if (renames.empty()) return;
    const std::vector<std::string> prefixes = RelationshipPrefixes(xml);
    // Without a bound prefix no attribute can be in the namespace, so the text is left alone.
    if (prefixes.empty()) return;
    RewriteAttributeValues(xml, [&](const std::string& name, const std::string& value) -> const std::string& {
        return IsRelationshipAttribute(name, prefixes) ? Renamed(renames, value) : value;
    });
}

void RenameRelationshipIdsIn(std::string& xml, const RelationshipRenames& renames, const char* name)
{
    if (renames.empty() || !name) return;
    RewriteAttributeValues(xml,
                           [&](const std::string& attribute, const std::string& value) -> const std::string& {
                               // The name is compared whole, prefix included, and the namespace
                               // plays no part.
                               return attribute == name ? Renamed(renames, value) : value;
                           });
}

namespace {

std::vector<KeptRelation> KeepRelationsTo(OOXML::COOXMLPart* part,
                                          const std::function<bool(const OOXML::COOXMLRelationship&)>& wanted,
                                          int depth)
{
    std::vector<KeptRelation> kept;
    // The depth bounds the recursion, because parts may relate each other in a circle. At depth 0
    // no relationships are read, so the parts of the last level are kept with their bytes but
    // without relations.
    const int count = part && depth > 0 ? part->GetRelationshipCount() : 0;
    for (int i = 0; i < count; ++i) {
        OOXML::COOXMLRelationship rel;
        // An empty filter accepts every relationship. The recursion below passes none, so the
        // caller's filter applies to the first level only.
        if (!part->GetRelationshipAt(i, &rel) || (wanted && !wanted(rel))) continue;
        KeptRelation entry;
        entry.id = QelUtf16ToUtf8(rel.id.GetString());
        entry.type = QelUtf16ToUtf8(rel.type.GetString());
        if (rel.targetMode == OOXML::OOXML_TARGETMODE_EXTERNAL) {
            entry.external = true;
            entry.target = QelUtf16ToUtf8(rel.target.GetString());
        } else {
            OOXML::COOXMLPart* target = part->GetPartByID(rel.id.GetString());
            std::string bytes;
            if (!target || FAILED(target->ReadData(bytes))) continue;
            entry.bytes = ShareKeptBytes(std::move(bytes));
            entry.partName = target->GetNameUtf8();
            entry.contentType = target->GetContentTypeUtf8();
            entry.related = KeepRelationsTo(target, nullptr, depth - 1);
        }
        kept.push_back(std::move(entry));
    }
    return kept;
}

} // namespace

std::vector<KeptRelation> KeepRelations(OOXML::COOXMLPart* part,
                                        const std::function<bool(const OOXML::COOXMLRelationship&)>& wanted)
{
    return KeepRelationsTo(part, wanted, 8);
}

RelationshipRenames WriteRelations(OOXML::COOXMLPart* part, const std::vector<KeptRelation>& kept,
                                   WrittenKeptParts* written)
{
    RelationshipRenames renames;
    OOXML::COOXMLPackage* package = part ? part->GetPackage() : nullptr;
    if (!package) return renames;
    for (const KeptRelation& entry : kept) {
        const std::u16string type = QelUtf8ToUtf16(entry.type);
        const std::u16string wanted = QelUtf8ToUtf16(entry.id);
        CQelStringW id;
        if (entry.external) {
            id = part->AddExternalRelationship(type.c_str(), QelUtf8ToUtf16(entry.target).c_str(),
                                               wanted.c_str());
        } else {
            const std::u16string key = QelUtf8ToUtf16(entry.partName);
            OOXML::COOXMLPart* target = nullptr;
            if (written) {
                // The old name alone decides here and the bytes are not compared, so one map must
                // hold names from a single file read.
                const auto found = written->find(key);
                if (found != written->end()) target = found->second;
            }
            const std::string& bytes = entry.bytes ? *entry.bytes : NoKeptBytes();
            // Only a part without relationships is compared with one in the package; for others,
            // equal bytes would not show that their ids lead to the same parts.
            if (!target && !entry.partName.empty() && entry.related.empty()) {
                // Another page wrote the same part under its old name.
                OOXML::COOXMLPart* same = package->GetPartUtf8(entry.partName);
                if (same && HoldsSameLeaf(same, entry.contentType, bytes)) target = same;
            }
            if (!target) {
                std::string name = entry.partName;
                // The old name is kept when free. If "/ppt/media/image3.png" is taken, a unique
                // name is made in "/ppt/media/" from "image" and "png"; a record without a name
                // gets the base "part" and the extension "bin" in "/".
                if (name.empty() || package->GetPartUtf8(name)) {
                    const size_t slash = entry.partName.rfind('/');
                    const std::string folder =
                        slash == std::string::npos ? std::string("/") : entry.partName.substr(0, slash + 1);
                    std::string extension = KeptPartsExtensionOf(key);
                    name = package->MakeUniquePartName(folder, KeptPartBase(key), "." + extension);
                }
                target = package->CreatePartUtf8(name, entry.contentType);
                // A part that cannot be made or filled is passed over without a relationship, and
                // the remaining entries are still written.
                if (!target || FAILED(target->SetData(bytes))) continue;
                // Its own relationships lead to parts written for it (a
                // fresh part: the old ids are free).
                WriteRelations(target, entry.related, written);
                if (written && !key.empty()) (*written)[key] = target;
            }
            id = part->AddRelationship(type.c_str(), target, wanted.c_str());
        }
        if (!id.IsEmpty() && id.Compare(wanted.c_str()) != 0)
            renames.emplace_back(entry.id, QelUtf16ToUtf8(id.GetString()));
    }
    return renames;
}
