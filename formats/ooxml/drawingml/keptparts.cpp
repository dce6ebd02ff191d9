#include "formats/ooxml/drawingml/keptparts.h"

#include "ooxml/ooxmlpackage.h"
#include "platform/base/convert.h"

#include <cstring>

namespace {

std::u16string KeptPartsText(const CQelStringW& text)
{
    return std::u16string(text.GetString(), static_cast<size_t>(text.GetLength()));
}

std::string KeptPartsBytes(OOXML::COOXMLPart* part)
{
    std::string bytes;
    if (!part || FAILED(part->ReadData(bytes))) bytes.clear();
    return bytes;
}

// The extension of a name ("png"), "bin" without one.
std::string KeptPartsExtensionOf(const std::u16string& name)
{
    const size_t slash = name.rfind(u'/');
    const std::u16string file = slash == std::u16string::npos ? name : name.substr(slash + 1);
    const size_t dot = file.rfind(u'.');
    if (dot == std::u16string::npos || dot + 1 == file.size()) return "bin";
    return QelUtf16ToUtf8(file.substr(dot + 1).c_str());
}

// The folder a target names ("../media/x.png" gives "media/"), empty when it
// names none.
std::string TargetFolder(const std::u16string& target)
{
    const size_t slash = target.rfind(u'/');
    if (slash == std::u16string::npos) return std::string();
    const size_t before = target.rfind(u'/', slash == 0 ? 0 : slash - 1);
    const size_t start = before == std::u16string::npos || before >= slash ? 0 : before + 1;
    const std::u16string folder = target.substr(start, slash - start);
    if (folder.empty() || folder == u"." || folder == u"..") return std::string();
    return QelUtf16ToUtf8(folder.c_str()) + "/";
}

// The folder of a part name ("/ppt/charts/").
std::string FolderOf(const std::string& name)
{
    const size_t slash = name.rfind('/');
    return slash == std::string::npos ? std::string("/") : name.substr(0, slash + 1);
}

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
    size_t copied = 0;
    for (size_t at = xml.find('='); at != std::string::npos; at = xml.find('=', at + 1)) {
        const size_t open = at + 1;
        if (open >= xml.size() || (xml[open] != '"' && xml[open] != '\'')) continue;
        const size_t close = xml.find(xml[open], open + 1);
        if (close == std::string::npos) break;
        size_t begin = at;
        while (begin > 0 && IsNameChar(xml[begin - 1]))
            --begin;
        const std::string name = xml.substr(begin, at - begin);
        const std::string value = xml.substr(open + 1, close - open - 1);
        const std::string& renamed = rename(name, value);
        if (renamed != value) {
            out.append(xml, copied, open + 1 - copied);
            out += renamed;
            copied = close;
        }
        at = close;
    }
    if (copied == 0) return;
    out.append(xml, copied, std::string::npos);
    xml = std::move(out);
}

const std::string& Renamed(const RelationshipRenames& renames, const std::string& value)
{
    for (const auto& r : renames)
        if (r.first == value) return r.second;
    return value;
}

} // namespace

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
        if (rel.targetMode == OOXML::OOXML_TARGETMODE_INTERNAL) {
            OOXML::COOXMLPart* target = part->GetPartByID(rel.id.GetString());
            if (!target) continue;
            related.contentType = target->GetContentType();
            related.partName = target->GetName();
            const std::string bytes = KeptPartsBytes(target);
            related.bytes.assign(bytes.begin(), bytes.end());
        }
        kept.push_back(std::move(related));
    }
    return kept;
}

std::string ContentFolderOf(const OOXML::COOXMLPart* part)
{
    const std::string& name = part->GetNameUtf8();
    const size_t second = name.find('/', 1);
    return second == std::string::npos ? "/" : name.substr(0, second + 1);
}

std::string KeptPartBase(const std::u16string& name)
{
    const size_t slash = name.rfind(u'/');
    std::u16string file = slash == std::u16string::npos ? name : name.substr(slash + 1);
    file = file.substr(0, file.rfind(u'.'));
    while (!file.empty() && file.back() >= u'0' && file.back() <= u'9')
        file.pop_back();
    return file.empty() ? std::string("part") : QelUtf16ToUtf8(file.c_str());
}

OOXML::COOXMLPart* CreateKeptPart(OOXML::COOXMLPart* from, const std::string& folder, const std::string& base,
                                  const std::string& extension, const std::string& contentType,
                                  std::string bytes)
{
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
            if (written && !key.empty()) {
                const auto found = written->find(key);
                if (found != written->end()) target = found->second;
            }
            if (!target) {
                const std::u16string where = KeptPartsText(kept.target);
                const std::string folder = TargetFolder(where);
                target = CreateKeptPart(
                    part, folder.empty() ? FolderOf(part->GetNameUtf8()) : ContentFolderOf(part) + folder,
                    KeptPartBase(where), KeptPartsExtensionOf(where),
                    QelUtf16ToUtf8(kept.contentType.GetString()),
                    std::string(kept.bytes.begin(), kept.bytes.end()));
                if (target && written && !key.empty()) (*written)[key] = target;
            }
            if (target)
                id = part->AddRelationship(kept.relationshipType.GetString(), target,
                                           kept.relationshipId.GetString());
        }
        if (!id.IsEmpty() && id.Compare(kept.relationshipId.GetString()) != 0)
            renames.emplace_back(QelUtf16ToUtf8(kept.relationshipId.GetString()),
                                 QelUtf16ToUtf8(id.GetString()));
    }
    return renames;
}

void RenameRelationshipIds(std::string& xml, const RelationshipRenames& renames, const char* skipName)
{
    if (renames.empty()) return;
    RewriteAttributeValues(xml, [&](const std::string& name, const std::string& value) -> const std::string& {
        if (skipName && name == skipName) return value;
        return Renamed(renames, value);
    });
}

void RenameRelationshipIdsIn(std::string& xml, const RelationshipRenames& renames, const char* name)
{
    if (renames.empty() || !name) return;
    RewriteAttributeValues(xml,
                           [&](const std::string& attribute, const std::string& value) -> const std::string& {
                               return attribute == name ? Renamed(renames, value) : value;
                           });
}
