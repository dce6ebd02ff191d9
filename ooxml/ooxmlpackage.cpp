/*
 * Holds a zip package as a graph of parts and writes it back, copying what was not changed.
 * Opening indexes the entries and reads [Content_Types].xml; relationships, bytes and element
 * trees are loaded on first use from the shared archive. A part's content is taken from a changed
 * tree first, then from memory, a file path or its zip entry, and reading and saving keep to that
 * order. Flags on parts, relationships and tables decide what Save generates anew. AdoptContent
 * and CopyPart carry parts over from other packages, following their relationships.
 */
#include "ooxml/ooxmlpackage.h"
#include "ooxml/utf.h"

#include "ooxml/elementaccess.h"
#include "ooxml/filesource.h"
#include "ooxml/ooxmlerror.h"
#include "ooxml/ooxmlutil.h"
#include "ooxml/partname.h"
#include "ooxml/schema.h"
#include "ooxml/zipfile.h"
#include "platform/base/convert.h"
#include "platform/base/error.h"
#include "platform/base/tempfile.h"
#include "platform/base/xmlcheck.h"

#include <cctype>
#include <pugixml.hpp>
#include <zip.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <map>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>

namespace OOXML {

namespace {

constexpr const char* kContentTypesName = "/[Content_Types].xml";
constexpr const char* kContentTypesNs = "http://schemas.openxmlformats.org/package/2006/content-types";
constexpr const char* kRelationshipsNs = "http://schemas.openxmlformats.org/package/2006/relationships";
constexpr const char* kExternal = "External";

// Changes A to Z only, so the result does not depend on the locale and the bytes of UTF-8
// sequences stay as they are.
std::string LowerAscii(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Skips a namespace prefix: "ct:Default" gives "Default". The answer points into the given name
// and lives as long as it does. The prefix is not checked against a namespace.
const char* LocalName(const char* name)
{
    const char* colon = strchr(name, ':');
    return colon ? colon + 1 : name;
}

// Serials are not reused, so a key in the adopted table cannot match a later package that happens
// to get the address of a deleted one.
std::atomic<uint64_t> g_nextSerial{1};

struct Relationship
{
    std::string id;
    std::string type;
    std::string target;
    int mode = OOXML_TARGETMODE_INTERNAL;
};

// Relationship types whose targets an exporter writes itself: a part taken
// over from another package relates to the part of the same name here.
bool IsSharedTarget(std::string_view type)
{
    static const int kShared[] = {OOX_RELATIONSHIP_SLIDELAYOUT,   OOX_RELATIONSHIP_SLIDEMASTER,
                                  OOX_RELATIONSHIP_NOTESMASTER,   OOX_RELATIONSHIP_HANDOUTMASTER,
                                  OOX_RELATIONSHIP_THEME,         OOX_RELATIONSHIP_OFFICEDOCUMENT,
                                  OOX_RELATIONSHIP_COMMENTAUTHORS};
    for (int id : kShared)
        if (type == OOXMLUtil::GetRelationshipTypeUtf8(id)) return true;
    return false;
}

// A UTF-16 relationship type or id to look relationships up by. ASCII text
// (as types and ids are) is compared in place with the relationships' UTF-8
// text, without a converted copy per look-up; other text through its UTF-8
// form.
class RelationshipKey
{
public:
    // The key only views the caller's text and must not outlive it. Null becomes an empty text,
    // which matches no relationship read from a file, since LoadRelationships skips those with an
    // empty id or type.
    explicit RelationshipKey(const WCHAR* text) : m_wide(text ? text : u"")
    {
        for (char16_t c : m_wide)
            if (c >= 0x80) {
                m_utf8 = ToUtf8(text);
                m_ascii = false;
                break;
            }
    }

    bool Matches(const std::string& text) const
    {
        if (!m_ascii) return text == m_utf8;
        // For ASCII text one UTF-16 unit stands for one byte, so lengths can be compared first. A
        // byte of 0x80 or more in the other text never equals a unit of the key.
        if (text.size() != m_wide.size()) return false;
        // From the end: relationship types differ in their last word.
        for (size_t i = text.size(); i-- > 0;)
            if (static_cast<unsigned char>(text[i]) != m_wide[i]) return false;
        return true;
    }

private:
    std::u16string_view m_wide;
    std::string m_utf8;
    bool m_ascii = true;
};

} // namespace

// ClearSource runs before a part's content is replaced, so at most one of entry, memory and file
// path is set. An element tree may exist beside it.
struct COOXMLPart::Data
{
    // Where the bytes come from when the part has no changed tree.
    std::shared_ptr<CZipFile> zip;
    // Belongs to the archive in zip, so the two are set, copied and cleared together.
    const CZipFile::Entry* entry = nullptr;
    // A flag of its own because empty memory is valid content: a part set to zero bytes differs
    // from a part without content.
    bool hasMemory = false;
    std::string memory;
    std::string filePath;

    // The memory holds what this program serialized from an element tree
    // (an exporter's flush), not bytes as read.
    bool serialized = false;

    std::vector<Relationship> rels;
    // Ids the XML names without a relationship, which no new one is given.
    std::set<std::string> reservedIds;
    bool relsLoaded = false;
    bool relsModified = false;
    HRESULT relsStatus = S_OK;
    // Kept apart from zip because ClearSource lets go of the content's archive while the
    // relationships may still have to be read or copied from theirs.
    std::shared_ptr<CZipFile> relsZip;
    const CZipFile::Entry* relsEntry = nullptr;

    // The temporary file last written by GetLocalFilePath; the package deletes it.
    std::string localCopy;
};

struct COOXMLPackage::Source
{
    std::shared_ptr<CZipFile> zip;
};

struct COOXMLPackage::Tables
{
    std::map<std::string, std::string> defaults;  // extension -> content type
    std::map<std::string, std::string> overrides; // part name key -> content type
    std::unordered_map<std::string, COOXMLPart*> index;
    const CZipFile::Entry* sourceEntry = nullptr; // the [Content_Types].xml read
    // Starts true, so a new package gets a generated [Content_Types].xml. OpenArchive sets it to
    // false, and Save then copies the entry as read until a part is created or deleted or a
    // content type changes.
    bool modified = true;
    // Parts taken over from other packages: (package serial, name key) -> part here.
    std::map<std::pair<uint64_t, std::string>, COOXMLPart*> adopted;
    // Parts made from whole files, under a key of what they hold.
    std::multimap<std::string, COOXMLPart*> byContent;
};

// -- parts ----------------------------------------------------------------------

COOXMLPart::COOXMLPart(COOXMLPackage* package, std::string name)
    : m_package(package), m_name(std::move(name)), m_data(std::make_unique<Data>())
{}

COOXMLPart::~COOXMLPart() = default;

BOOL COOXMLPart::IsRootPart() const
{
    return m_name == "/" ? TRUE : FALSE;
}

CQelStringW COOXMLPart::GetName() const
{
    return ToWide(m_name);
}

CQelStringW COOXMLPart::GetContentType() const
{
    return ToWide(m_contentType);
}

int COOXMLPart::GetContentTypeId() const
{
    return OOXMLUtil::FindContentTypeUtf8(m_contentType);
}

void COOXMLPart::SetContentType(const std::string& type)
{
    // An empty or equal type is ignored, which also keeps the content types from being generated
    // anew for nothing.
    if (type.empty() || type == m_contentType) return;
    m_contentType = type;
    m_package->m_tables->modified = true;
}

bool COOXMLPart::LoadRelationships()
{
    Data& d = *m_data;
    if (d.relsLoaded) return d.relsStatus == S_OK;
    // Set before the read is tried, so a broken relationships entry is read once and its error
    // stays in relsStatus.
    d.relsLoaded = true;
    // A part without a relationships entry is normal: the list is empty and the status stays S_OK.
    if (!d.relsEntry) return true;
    std::string xml;
    HRESULT hr = d.relsZip->Read(*d.relsEntry, xml, m_package->m_limits.maxXmlSize);
    if (hr != S_OK) {
        d.relsStatus = hr;
        return false;
    }
    // Parsed in place: the text is this function's own.
    pugi::xml_document doc;
    if (!doc.load_buffer_inplace(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_auto)) {
        d.relsStatus = OOXML_E_BADRELS;
        return false;
    }
    // The ids seen, as views of the document's text.
    std::unordered_set<std::string_view> ids;
    for (pugi::xml_node n : doc.document_element().children()) {
        if (n.type() != pugi::node_element || strcmp(LocalName(n.name()), "Relationship") != 0) continue;
        const std::string_view id = n.attribute("Id").value();
        const char* type = n.attribute("Type").value();
        // The first relationship with an id wins and later ones are dropped. The id is claimed
        // last in this test, so an entry without a type does not block a later complete one with
        // the same id.
        if (id.empty() || !*type || !ids.insert(id).second) continue;
        Relationship& rel = d.rels.emplace_back();
        rel.id = id;
        rel.type = type;
        rel.target = n.attribute("Target").value();
        // Only the exact text "External" makes a relationship external; a missing or different
        // mode counts as internal.
        rel.mode = strcmp(n.attribute("TargetMode").value(), kExternal) == 0 ? OOXML_TARGETMODE_EXTERNAL
                                                                             : OOXML_TARGETMODE_INTERNAL;
    }
    return true;
}

HRESULT COOXMLPart::GetRelationshipStatus()
{
    LoadRelationships();
    return m_data->relsStatus;
}

// Relationships that cannot be read also give 0. GetRelationshipStatus tells that case from a part
// that has none.
int COOXMLPart::GetRelationshipCount()
{
    LoadRelationships();
    return static_cast<int>(m_data->rels.size());
}

namespace {

void FillRelationship(const Relationship& r, COOXMLRelationship* rel)
{
    rel->id = ToWide(r.id);
    rel->type = ToWide(r.type);
    rel->target = ToWide(r.target);
    rel->targetMode = r.mode;
}

} // namespace

BOOL COOXMLPart::GetRelationshipAt(int index, COOXMLRelationship* rel)
{
    LoadRelationships();
    if (index < 0 || static_cast<size_t>(index) >= m_data->rels.size() || !rel) return FALSE;
    FillRelationship(m_data->rels[static_cast<size_t>(index)], rel);
    return TRUE;
}

BOOL COOXMLPart::GetRelationshipByID(const WCHAR* id, COOXMLRelationship* rel)
{
    LoadRelationships();
    const RelationshipKey key(id);
    for (const Relationship& r : m_data->rels) {
        if (key.Matches(r.id)) {
            if (rel) FillRelationship(r, rel);
            return TRUE;
        }
    }
    return FALSE;
}

// Ids are unique within a part, so the first match decides. An external relationship gives null,
// as does a target that names no part of the package.
COOXMLPart* COOXMLPart::GetPartByID(const WCHAR* id)
{
    LoadRelationships();
    const RelationshipKey key(id);
    for (const Relationship& r : m_data->rels)
        if (key.Matches(r.id))
            return r.mode == OOXML_TARGETMODE_INTERNAL
                       ? m_package->GetPartUtf8(PartName::Resolve(m_name, r.target))
                       : nullptr;
    return nullptr;
}

// Appends to the caller's list without clearing it and returns how many were added. Dangling
// targets are skipped, and a part related twice by the type is added twice.
int COOXMLPart::GetPartsByRelationType(const WCHAR* type, std::vector<COOXMLPart*>& parts)
{
    LoadRelationships();
    const RelationshipKey key(type);
    int n = 0;
    for (const Relationship& r : m_data->rels) {
        if (r.mode != OOXML_TARGETMODE_INTERNAL || !key.Matches(r.type)) continue;
        if (COOXMLPart* p = m_package->GetPartUtf8(PartName::Resolve(m_name, r.target))) {
            parts.push_back(p);
            ++n;
        }
    }
    return n;
}

COOXMLPart* COOXMLPart::GetPartByRelationType(const WCHAR* type)
{
    std::vector<COOXMLPart*> parts;
    GetPartsByRelationType(type, parts);
    return parts.empty() ? nullptr : parts.front();
}

// Works like GetPartByRelationType but compares UTF-8 text directly and stops at the first part
// found. A dangling relationship does not hide a later one of the same type.
COOXMLPart* COOXMLPart::GetPartByRelationTypeId(int typeId)
{
    const char* text = OOXMLUtil::GetRelationshipTypeUtf8(typeId);
    if (!text) return nullptr;
    LoadRelationships();
    const std::string_view type(text);
    for (const Relationship& r : m_data->rels) {
        if (r.mode != OOXML_TARGETMODE_INTERNAL || r.type != type) continue;
        if (COOXMLPart* p = m_package->GetPartUtf8(PartName::Resolve(m_name, r.target))) return p;
    }
    return nullptr;
}

COOXMLPart* COOXMLPart::GetPartByContentType(const WCHAR* contentType)
{
    LoadRelationships();
    // Content types are compared without regard to ASCII case, unlike relationship types, which
    // must match exactly.
    std::string key = LowerAscii(ToUtf8(contentType));
    for (const Relationship& r : m_data->rels) {
        if (r.mode != OOXML_TARGETMODE_INTERNAL) continue;
        COOXMLPart* p = m_package->GetPartUtf8(PartName::Resolve(m_name, r.target));
        if (p && LowerAscii(p->m_contentType) == key) return p;
    }
    return nullptr;
}

CSDObject* COOXMLPart::GetObjClassByRelationType(const WCHAR* type)
{
    COOXMLPart* p = GetPartByRelationType(type);
    return p ? p->GetRootElement() : nullptr;
}

CSDObject* COOXMLPart::GetObjClassByRelationTypeId(int typeId)
{
    COOXMLPart* p = GetPartByRelationTypeId(typeId);
    return p ? p->GetRootElement() : nullptr;
}

CSDObject* COOXMLPart::GetObjClassByID(const WCHAR* id, CQelStringW* partName)
{
    COOXMLPart* p = GetPartByID(id);
    if (!p) return nullptr;
    // Filled in as soon as the part is found, so the caller has the name even when the root cannot
    // be parsed and null is returned.
    if (partName) *partName = p->GetName();
    return p->GetRootElement();
}

CQelStringW COOXMLPart::GetRelationshipID(const COOXMLPart* target)
{
    if (!target) return CQelStringW();
    LoadRelationships();
    // Targets are compared as resolved name keys, not as text, because the same part can be
    // written in several ways, such as relative to this part or from the package root.
    std::string key = PartName::Key(target->m_name);
    for (const Relationship& r : m_data->rels)
        if (r.mode == OOXML_TARGETMODE_INTERNAL && PartName::Key(PartName::Resolve(m_name, r.target)) == key)
            return ToWide(r.id);
    return CQelStringW();
}

namespace {

// Whether a relationship has the id or the part's XML names it without one.
bool IdTaken(const std::vector<Relationship>& rels, const std::set<std::string>& reserved,
             const std::string& id)
{
    if (reserved.count(id)) return true;
    for (const Relationship& r : rels)
        if (r.id == id) return true;
    return false;
}

// Goes one past the highest number in use and does not fill gaps. With "rId3", "rId10" and "rIdx",
// next goes from 1 to 4 to 11, "rIdx" is passed over because it does not end in a number, and the
// answer is "rId11".
std::string FreshId(const std::vector<Relationship>& rels, const std::set<std::string>& reserved)
{
    unsigned long long next = 1;
    for (const Relationship& r : rels) {
        if (r.id.size() > 3 && r.id.compare(0, 3, "rId") == 0) {
            char* end = nullptr;
            unsigned long long n = strtoull(r.id.c_str() + 3, &end, 10);
            // The upper bound keeps n + 1 from overflowing: strtoull answers its largest value for
            // a number too long to hold, and such an id is left out of the count.
            if (end && !*end && n >= next && n < (1ull << 62)) next = n + 1;
        }
    }
    // Reserved ids took no part in the maximum above, so they are stepped over here: with "rId11"
    // reserved the example gives "rId12".
    for (;;) {
        std::string id = "rId" + std::to_string(next);
        if (!IdTaken(rels, reserved, id)) return id;
        ++next;
    }
}

// The wanted id when it is a name no relationship has yet, else a fresh one.
std::string ChooseId(const std::vector<Relationship>& rels, const std::set<std::string>& reserved,
                     const WCHAR* wanted)
{
    if (wanted && *wanted) {
        std::string id = ToUtf8(wanted);
        // Follows the form of an XML ID: "rId5" and "_a.1" pass, while "5a" and "a b" do not.
        // Bytes from 0x80 up are accepted without looking at the character. A wanted id that is
        // invalid or taken is no error, so callers must use the id returned.
        bool valid = !id.empty() && !((id[0] >= '0' && id[0] <= '9') || id[0] == '-' || id[0] == '.');
        for (const char c : id)
            valid = valid && (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' ||
                              c == '.' || static_cast<unsigned char>(c) >= 0x80);
        if (valid && !IdTaken(rels, reserved, id)) return id;
    }
    return FreshId(rels, reserved);
}

} // namespace

CQelStringW COOXMLPart::AddRelationship(const WCHAR* type, COOXMLPart* target, const WCHAR* wantedId)
{
    // Both parts must be in this package, since the target is stored as a name and looked up here.
    // The root part has no content to point to.
    if (!target || target->m_package != m_package || target->IsRootPart() || !type || !*type)
        return CQelStringW();
    LoadRelationships();
    std::string typeText = ToUtf8(type);
    std::string key = PartName::Key(target->m_name);
    // A second relationship of the same type to the same part is not made. The existing id is
    // returned and wantedId is then ignored.
    for (const Relationship& r : m_data->rels)
        if (r.type == typeText && r.mode == OOXML_TARGETMODE_INTERNAL &&
            PartName::Key(PartName::Resolve(m_name, r.target)) == key)
            return ToWide(r.id);
    Relationship rel;
    rel.id = ChooseId(m_data->rels, m_data->reservedIds, wantedId);
    rel.type = std::move(typeText);
    rel.target = PartName::MakeRelative(m_name, target->m_name);
    m_data->rels.push_back(rel);
    m_data->relsModified = true;
    return ToWide(rel.id);
}

// Unlike AddRelationship it does not look for an equal relationship, so the same target added
// twice gets two ids. An empty target is accepted, null is not.
CQelStringW COOXMLPart::AddExternalRelationship(const WCHAR* type, const WCHAR* target, const WCHAR* wantedId)
{
    if (!type || !*type || !target) return CQelStringW();
    LoadRelationships();
    Relationship rel;
    rel.id = ChooseId(m_data->rels, m_data->reservedIds, wantedId);
    rel.type = ToUtf8(type);
    rel.target = ToUtf8(target);
    rel.mode = OOXML_TARGETMODE_EXTERNAL;
    m_data->rels.push_back(rel);
    m_data->relsModified = true;
    return ToWide(rel.id);
}

// Stores the target text as given, without checking that a part of that name exists. An existing
// relationship is reused only when its text is identical, so "a.xml" and "./a.xml" get separate
// ids.
CQelStringW COOXMLPart::AddRelationshipToTarget(const WCHAR* type, const WCHAR* target, const WCHAR* wantedId)
{
    if (!type || !*type || !target || !*target) return CQelStringW();
    LoadRelationships();
    std::string typeText = ToUtf8(type);
    std::string targetText = ToUtf8(target);
    for (const Relationship& r : m_data->rels)
        if (r.type == typeText && r.mode == OOXML_TARGETMODE_INTERNAL && r.target == targetText)
            return ToWide(r.id);
    Relationship rel;
    rel.id = ChooseId(m_data->rels, m_data->reservedIds, wantedId);
    rel.type = std::move(typeText);
    rel.target = std::move(targetText);
    m_data->rels.push_back(rel);
    m_data->relsModified = true;
    return ToWide(rel.id);
}

BOOL COOXMLPart::ReserveRelationshipId(const WCHAR* id)
{
    if (!id || !*id) return FALSE;
    LoadRelationships();
    const std::string key = ToUtf8(id);
    // The empty set leaves earlier reservations out of the test, so reserving an id twice succeeds
    // both times; only a real relationship refuses it. Reservations steer the choice of ids and
    // are not saved.
    if (IdTaken(m_data->rels, {}, key)) return FALSE;
    m_data->reservedIds.insert(key);
    return TRUE;
}

// Removes just the relationship. The target part stays in the package and is saved even when
// nothing relates to it any more.
BOOL COOXMLPart::RemoveRelationship(const WCHAR* id)
{
    LoadRelationships();
    std::string key = ToUtf8(id);
    auto& rels = m_data->rels;
    for (auto it = rels.begin(); it != rels.end(); ++it) {
        if (it->id == key) {
            rels.erase(it);
            m_data->relsModified = true;
            return TRUE;
        }
    }
    return FALSE;
}

HRESULT COOXMLPart::ParseRoot()
{
    Data& d = *m_data;
    const uint64_t maxSize = m_package->m_limits.maxXmlSize;
    HRESULT hr = S_OK;
    // The size is tested before memory is set aside for it. This applies only while the zip entry
    // is the content in use.
    if (d.entry && !d.hasMemory && d.filePath.empty()) {
        if (d.entry->status != S_OK) return d.entry->status;
        if (d.entry->size > maxSize) return OOXML_E_TOOLARGE;
    }
    if (d.entry && !d.hasMemory && d.filePath.empty() && d.entry->size <= CZipFile::kGrowingReadSize) {
        // Read straight into the tree's memory, which keeps the text. A
        // larger part is read as its data comes (below), not into room for
        // the size its directory entry claims.
        const QelRefHolder<ElementArena> arena = ElementArena::Create();
        hr = d.zip->ReadInto(*d.entry, arena->AllocateText(static_cast<size_t>(d.entry->size)));
        if (hr == S_OK) m_root = ParseElementTree(arena.get(), this, m_package->m_limits, &hr);
        return hr;
    }
    std::string xml;
    hr = ReadData(xml);
    // ReadData keeps to maxPartSize for entries and files and sets no limit for bytes in memory,
    // so the XML limit needs its own test here.
    if (hr == S_OK && xml.size() > maxSize) hr = OOXML_E_TOOLARGE;
    if (hr != S_OK) return hr;
    m_root = ParseElementTree(xml, this, m_package->m_limits, &hr);
    return hr;
}

// Parses on first use and keeps the tree. A failure is remembered in m_status and not tried again
// until new content sets the status back to S_OK. The root part holds relationships only and
// answers null.
CSDObject* COOXMLPart::GetRootElement()
{
    if (m_root) return m_root.get();
    if (IsRootPart() || FAILED(m_status)) return nullptr;
    m_status = ParseRoot();
    return m_root.get();
}

namespace {

// Drops the content but leaves the relationships alone. The local copy is only forgotten here: its
// file remains until the package is destroyed, and the next GetLocalFilePath writes a new one.
void ClearSource(COOXMLPart::Data& d)
{
    d.zip.reset();
    d.entry = nullptr;
    d.hasMemory = false;
    d.memory.clear();
    d.serialized = false;
    d.filePath.clear();
    d.localCopy.clear();
}

} // namespace

CSDObject* COOXMLPart::CreateRootElement(DWORD type)
{
    if (IsRootPart()) return nullptr;
    CSDObjectPtr root = CSDObject::Create(type);
    // Taken before the move, which leaves root empty; the part owns the element afterwards.
    CSDObject* raw = root.get();
    return SetRootElement(std::move(root)) ? raw : nullptr;
}

BOOL COOXMLPart::SetRootElement(CSDObjectPtr&& root)
{
    // An element that already sits in a tree or belongs to a part is refused. On FALSE nothing has
    // been moved, so the caller still owns the root.
    if (!root || IsRootPart() || root->GetParent() || root->GetPart()) return FALSE;
    ClearSource(*m_data);
    m_root = std::move(root);
    CElementAccess::SetPart(m_root.get(), this);
    m_status = S_OK;
    m_modified = true;
    return TRUE;
}

// Takes the tree away from the source, which keeps its own bytes and may parse them again.
// Relationships and content type are not moved, so relationship ids named in the tree are now
// looked up among this part's own.
BOOL COOXMLPart::MoveRootClass(COOXMLPart* source)
{
    if (!source || source == this || IsRootPart() || !source->GetRootElement()) return FALSE;
    Data& d = *m_data;
    const Data& s = *source->m_data;
    ClearSource(d);
    // An unchanged tree keeps the source's bytes, so saving copies them.
    d.zip = s.zip;
    d.entry = s.entry;
    d.hasMemory = s.hasMemory;
    d.memory = s.memory;
    d.serialized = s.serialized;
    d.filePath = s.filePath;
    m_modified = source->m_modified;
    m_root = std::move(source->m_root);
    CElementAccess::SetPart(m_root.get(), this);
    m_status = S_OK;
    source->m_status = S_OK;
    return TRUE;
}

// Two parts with the same nonzero key share one entry of one archive, even in different packages.
// 0 means the content is not an unchanged zip entry and cannot be compared this way.
uint64_t COOXMLPart::GetContentKey() const
{
    const Data& d = *m_data;
    if ((m_root && m_modified) || d.hasMemory || !d.filePath.empty() || !d.zip || !d.entry ||
        d.entry->index >= (uint64_t(1) << 20))
        return 0;
    // The entry index takes the low 20 bits: serial 3 and index 5 give 3 * 1048576 + 5 = 3145733.
    // An index of 1048576 or more would run into the serial, so it was answered with 0 above.
    return d.zip->GetSerial() << 20 | d.entry->index;
}

HRESULT COOXMLPart::ReadData(std::string& bytes)
{
    bytes.clear();
    Data& d = *m_data;
    // Once a tree is changed, the bytes it was parsed from are out of date, so it comes before the
    // other sources.
    if (m_root && m_modified) {
        bytes = SerializeElementTree(m_root.get());
        return S_OK;
    }
    if (d.hasMemory) {
        bytes = d.memory;
        return S_OK;
    }
    if (!d.filePath.empty()) {
        FILE* f = fopen(d.filePath.c_str(), "rb");
        if (!f) {
            QelSetFileError(errno);
            return OOXML_E_READ;
        }
        char buffer[65536];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) {
            bytes.append(buffer, n);
            // Tested after each block of up to 64 KB, so a huge or growing file is given up soon
            // after passing the limit.
            if (bytes.size() > m_package->m_limits.maxPartSize) {
                fclose(f);
                bytes.clear();
                return OOXML_E_TOOLARGE;
            }
        }
        bool error = ferror(f) != 0;
        fclose(f);
        return error ? OOXML_E_READ : S_OK;
    }
    if (d.entry) return d.zip->Read(*d.entry, bytes, m_package->m_limits.maxPartSize);
    // Reached without a byte source. A part with no content at all answers S_OK and no bytes;
    // HasContent tells it from one whose content is empty.
    if (m_root) bytes = SerializeElementTree(m_root.get());
    return S_OK;
}

// Gives the bytes and the tree from a single read. The return value speaks for the bytes alone;
// the result of parsing goes to m_status.
HRESULT COOXMLPart::ReadDataAndParse(std::string& bytes)
{
    const HRESULT hr = ReadData(bytes);
    if (hr != S_OK || m_root || IsRootPart() || FAILED(m_status)) return hr;
    // As GetRootElement would parse it (a failed read leaves that to it).
    if (bytes.size() > m_package->m_limits.maxXmlSize) {
        m_status = OOXML_E_TOOLARGE;
        return hr;
    }
    HRESULT parsed = S_OK;
    m_root = ParseElementTree(std::string_view(bytes), this, m_package->m_limits, &parsed);
    m_status = parsed;
    return hr;
}

BOOL COOXMLPart::HasContent() const
{
    const Data& d = *m_data;
    return m_root || d.hasMemory || !d.filePath.empty() || d.entry ? TRUE : FALSE;
}

// Frees the tree, after which pointers to its elements are invalid. A changed tree is first turned
// into bytes in memory; an unchanged one is dropped without touching the byte source.
HRESULT COOXMLPart::Serialize()
{
    if (!m_root) return S_OK;
    if (m_modified) {
        std::string bytes = SerializeElementTree(m_root.get());
        ClearSource(*m_data);
        m_data->hasMemory = true;
        m_data->memory = std::move(bytes);
        // Marks the bytes as written by this program, so Save sends them through the same check as
        // a tree.
        m_data->serialized = true;
    }
    m_root.reset();
    return S_OK;
}

// Loses the changes made to the tree; the part falls back to its byte source, and one that had
// only the tree has no content afterwards.
void COOXMLPart::DiscardTree()
{
    m_root.reset();
    m_modified = false;
}

HRESULT COOXMLPart::SetData(std::string bytes)
{
    if (IsRootPart()) return E_INVALIDARG;
    ClearSource(*m_data);
    m_root.reset();
    m_data->hasMemory = true;
    m_data->memory = std::move(bytes);
    m_status = S_OK;
    // With this flag set, a tree parsed later from these bytes takes their place: ReadData and
    // Save then serialize the tree.
    m_modified = true;
    return S_OK;
}

HRESULT COOXMLPart::SetDataFromFile(const WCHAR* path)
{
    if (IsRootPart() || !path) return E_INVALIDARG;
    std::string file = ToUtf8(path);
    struct stat st;
    if (stat(file.c_str(), &st) != 0) {
        // Saved at once, since errno may be changed by later calls and is needed twice.
        int err = errno;
        QelSetFileError(err);
        return HRESULT_FROM_WIN32(QelWin32ErrorFromErrno(err));
    }
    if (!S_ISREG(st.st_mode)) return E_INVALIDARG;
    // The old content goes only after the path has passed the tests, so a failed call leaves the
    // part as it was.
    ClearSource(*m_data);
    m_root.reset();
    m_data->filePath = std::move(file);
    m_status = S_OK;
    m_modified = true;
    return S_OK;
}

CQelStringW COOXMLPart::GetLocalFilePath()
{
    Data& d = *m_data;
    // An earlier copy is reused only for an unmodified part. A modified one gets a new file on
    // each call, because its tree may have changed since.
    if (!d.localCopy.empty() && !m_modified) return ToWide(d.localCopy);
    if (IsRootPart()) return CQelStringW();
    int fd = -1;
    std::string path = m_package->MakeTempFile(PartName::Extension(m_name), &fd);
    if (path.empty()) return CQelStringW();
    HRESULT hr = S_OK;
    // The entry is copied directly only when it is the content in use; otherwise ReadData picks
    // the source.
    if (d.entry && !d.hasMemory && d.filePath.empty() && !(m_root && m_modified)) {
        hr = d.zip->CopyTo(*d.entry, fd);
    } else {
        std::string bytes;
        hr = ReadData(bytes);
        for (size_t off = 0; hr == S_OK && off < bytes.size();) {
            ssize_t w = write(fd, bytes.data() + off, bytes.size() - off);
            // write may be interrupted or take fewer bytes than asked. An interrupted call is
            // repeated, and a short one goes on from off.
            if (w < 0 && errno == EINTR) continue;
            if (w < 0) {
                QelSetFileError(errno);
                hr = OOXML_E_WRITE;
                break;
            }
            off += static_cast<size_t>(w);
        }
    }
    // Some write errors show up only on closing, so the result counts unless an earlier error is
    // already known.
    if (close(fd) != 0 && hr == S_OK) hr = OOXML_E_WRITE;
    if (hr != S_OK) {
        unlink(path.c_str());
        return CQelStringW();
    }
    d.localCopy = path;
    return ToWide(path);
}

namespace {

// The state of one AdoptContent call, handed down through the recursion: source part to the part
// that stands for it here.
struct Adoption
{
    std::map<const COOXMLPart*, COOXMLPart*> done;
};

} // namespace

// Replaces this part's content and relationships by those of a part that is usually in another
// package, and copies the parts it relates to. The part keeps its name.
BOOL COOXMLPart::AdoptContent(COOXMLPart* source)
{
    if (!source || source == this || IsRootPart() || source->IsRootPart()) return FALSE;
    Adoption adoption;
    adoption.done[source] = this;
    COOXMLPackage* pkg = m_package;
    // Noted before the relationships are followed, so a chain that leads back to the source, such
    // as slide to notes to slide, ends at this part instead of copying the source again.
    pkg->m_tables->adopted[{source->m_package->m_serial, PartName::Key(source->m_name)}] = this;

    Data& d = *m_data;
    const Data& s = *source->m_data;
    ClearSource(d);
    m_root.reset();
    m_status = S_OK;
    // A changed tree is cloned so both parts can be edited separately. Otherwise the byte source
    // is taken over, and a zip entry can later be copied without being parsed.
    if (source->m_root && source->m_modified) {
        m_root = source->m_root->Clone();
        CElementAccess::SetPart(m_root.get(), this);
        m_modified = true;
    } else {
        d.zip = s.zip;
        d.entry = s.entry;
        d.hasMemory = s.hasMemory;
        d.memory = s.memory;
        d.serialized = s.serialized;
        d.filePath = s.filePath;
        m_modified = false;
    }
    // A type this part already has is kept, so a caller can adopt content into a part of a chosen
    // type.
    if (m_contentType.empty() && !source->m_contentType.empty()) {
        m_contentType = source->m_contentType;
        pkg->m_tables->modified = true;
    }

    source->LoadRelationships();
    // Must come before the clear: a load left for later would add this part's old relationships to
    // the adopted ones.
    LoadRelationships();
    d.rels.clear();
    d.relsModified = true;
    for (const Relationship& r : source->m_data->rels) {
        // The copy keeps its id, so ids named in the adopted XML still find their relationships;
        // only the target is rewritten for the new place.
        Relationship rel = r;
        if (r.mode == OOXML_TARGETMODE_INTERNAL) {
            COOXMLPart* from = source->m_package->GetPartUtf8(PartName::Resolve(source->m_name, r.target));
            COOXMLPart* to = from ? pkg->CopyPart(from, r.type, &adoption) : nullptr;
            if (!to) continue; // a dangling relationship stays behind
            rel.target = PartName::MakeRelative(m_name, to->m_name);
        }
        d.rels.push_back(std::move(rel));
    }
    return TRUE;
}

// The key merely narrows the search. The current bytes are compared in full, so different contents
// under one key are not mixed up, and a part changed since it was noted no longer matches.
COOXMLPart* COOXMLPackage::FindPartHolding(const std::string& key, const std::string& bytes)
{
    const auto range = m_tables->byContent.equal_range(key);
    for (auto it = range.first; it != range.second; ++it) {
        std::string held;
        if (SUCCEEDED(it->second->ReadData(held)) && held == bytes) return it->second;
    }
    return nullptr;
}

void COOXMLPackage::NotePartHolding(const std::string& key, COOXMLPart* part)
{
    // Parts of other packages are not taken, because DeletePart clears the table only for parts of
    // this package.
    if (part && part->m_package == this) m_tables->byContent.emplace(key, part);
}

// Decides in advance what a foreign part becomes here: when CopyPart later meets source, it
// answers target instead of making a copy. A later call for the same source replaces the earlier
// choice.
void COOXMLPackage::StandIn(COOXMLPart* source, COOXMLPart* target)
{
    if (!source || !target || target->m_package != this || source->m_package == this) return;
    m_tables->adopted[{source->m_package->m_serial, PartName::Key(source->m_name)}] = target;
}

// The part of this package that stands for a part of another package: one
// already taken over, the part of the same name for shared targets, or a copy.
COOXMLPart* COOXMLPackage::CopyPart(COOXMLPart* from, const std::string& relationshipType, void* state)
{
    Adoption& adoption = *static_cast<Adoption*>(state);
    auto done = adoption.done.find(from);
    if (done != adoption.done.end()) return done->second;
    std::pair<uint64_t, std::string> origin{from->m_package->m_serial, PartName::Key(from->m_name)};
    // The adopted table outlives a single call, so a picture used by two slides adopted one after
    // the other is copied once.
    auto it = m_tables->adopted.find(origin);
    if (it != m_tables->adopted.end()) {
        adoption.done[from] = it->second;
        return it->second;
    }
    if (from->m_package == this) return from;
    // An adopted slide thus uses the layout of the same name in this package when there is one.
    // Without one, the layout is copied like other parts.
    if (IsSharedTarget(relationshipType)) {
        if (COOXMLPart* same = GetPartUtf8(from->m_name)) {
            adoption.done[from] = same;
            return same;
        }
    }
    std::string name = from->m_name;
    if (GetPartUtf8(name)) {
        size_t slash = name.rfind('/');
        std::string folder = name.substr(0, slash + 1);
        std::string file = name.substr(slash + 1);
        size_t dot = file.rfind('.');
        std::string ext = dot == std::string::npos ? std::string() : file.substr(dot);
        std::string base = dot == std::string::npos ? file : file.substr(0, dot);
        // Trailing digits are dropped so that numbering starts afresh. If "/ppt/media/image12.png"
        // is taken, the pieces are "/ppt/media/", "image" and ".png", and the copy gets the first
        // free name from "/ppt/media/image1.png" on.
        while (!base.empty() && base.back() >= '0' && base.back() <= '9')
            base.pop_back();
        name = MakeUniquePartName(folder, base, ext);
    }
    COOXMLPart* to = CreatePartUtf8(name, from->m_contentType);
    if (!to) return nullptr;
    // Entered before the recursion below, so parts that relate to each other in a circle find the
    // copy and the recursion ends.
    adoption.done[from] = to;
    m_tables->adopted[origin] = to;

    // The copy shares the bytes (or a copy of the changed tree) and relates
    // what the original relates.
    COOXMLPart::Data& d = *to->m_data;
    const COOXMLPart::Data& s = *from->m_data;
    if (from->m_root && from->m_modified) {
        to->m_root = from->m_root->Clone();
        CElementAccess::SetPart(to->m_root.get(), to);
        to->m_modified = true;
    } else {
        d.zip = s.zip;
        d.entry = s.entry;
        d.hasMemory = s.hasMemory;
        d.memory = s.memory;
        d.serialized = s.serialized;
        d.filePath = s.filePath;
        // CreatePartUtf8 marked the part as modified. Taking that back means a tree parsed from
        // the shared bytes counts as unchanged and Save still copies the entry.
        to->m_modified = false;
    }
    from->LoadRelationships();
    d.relsLoaded = true;
    d.relsModified = true;
    for (const Relationship& r : from->m_data->rels) {
        Relationship rel = r;
        if (r.mode == OOXML_TARGETMODE_INTERNAL) {
            COOXMLPart* next = from->m_package->GetPartUtf8(PartName::Resolve(from->m_name, r.target));
            COOXMLPart* target = next ? CopyPart(next, r.type, state) : nullptr;
            if (!target) continue;
            rel.target = PartName::MakeRelative(to->m_name, target->m_name);
        }
        d.rels.push_back(std::move(rel));
    }
    return to;
}

// -- the package ----------------------------------------------------------------

COOXMLPackage::COOXMLPackage() : m_serial(g_nextSerial++)
{
    Reset();
}

// Temporary files live as long as the package, so paths from GetLocalFilePath must not be used
// after it is gone.
COOXMLPackage::~COOXMLPackage()
{
    m_parts.clear();
    for (const std::string& path : m_tempFiles)
        unlink(path.c_str());
}

// Destroys the parts, so part pointers handed out before are invalid. Limits, error text and the
// list of temporary files are kept.
void COOXMLPackage::Reset()
{
    m_parts.clear();
    m_tables = std::make_unique<Tables>();
    m_source.reset();
    m_path.clear();
    m_linkedBytesRead = 0;
    m_rejected.clear();
    // The root part has to come first: GetPartAt, GetPartsByContentType and Save skip m_parts[0]
    // as the root.
    AddPart("/");
}

void COOXMLPackage::Fail(HRESULT, std::string text)
{
    m_errorText = std::move(text);
}

COOXMLPart* COOXMLPackage::AddPart(std::string name)
{
    std::string key = PartName::Key(name);
    return AddPart(std::move(name), std::move(key));
}

// Does not test whether the name is taken; callers must. A second part of the same name would take
// over the index slot while the first stayed in m_parts.
COOXMLPart* COOXMLPackage::AddPart(std::string name, std::string key)
{
    m_parts.emplace_back(new COOXMLPart(this, std::move(name)));
    COOXMLPart* part = m_parts.back().get();
    m_tables->index[std::move(key)] = part;
    return part;
}

CQelStringW COOXMLPackage::GetFilePath() const
{
    return ToWide(m_path);
}

COOXMLPart* COOXMLPackage::GetPart(const WCHAR* name)
{
    return GetPartUtf8(ToUtf8(name));
}

COOXMLPart* COOXMLPackage::GetPartUtf8(std::string_view name)
{
    if (name.empty()) return nullptr;
    auto it = m_tables->index.find(PartName::Key(name));
    return it == m_tables->index.end() ? nullptr : it->second;
}

COOXMLPart* COOXMLPackage::GetPartAt(int index)
{
    if (index < 0 || index >= GetPartCount()) return nullptr;
    // Callers count without the root part, so index 0 is m_parts[1].
    return m_parts[static_cast<size_t>(index) + 1].get();
}

int COOXMLPackage::GetPartsByContentType(const WCHAR* contentType, std::vector<COOXMLPart*>& parts)
{
    std::string key = LowerAscii(ToUtf8(contentType));
    int n = 0;
    for (size_t i = 1; i < m_parts.size(); ++i) {
        if (LowerAscii(m_parts[i]->m_contentType) == key) {
            parts.push_back(m_parts[i].get());
            ++n;
        }
    }
    return n;
}

COOXMLPart* COOXMLPackage::CreatePart(const WCHAR* name, const WCHAR* contentType)
{
    return CreatePartUtf8(ToUtf8(name), ToUtf8(contentType));
}

COOXMLPart* COOXMLPackage::CreatePartUtf8(std::string_view name, std::string_view contentType)
{
    // Besides invalid and taken names this refuses [Content_Types].xml and the names of
    // relationships parts, since Save writes those entries itself and they would appear twice.
    if (!PartName::IsValid(name) || GetPartUtf8(name) ||
        PartName::Key(name) == PartName::Key(kContentTypesName) ||
        !PartName::SourceOfRelationshipsPart(name).empty())
        return nullptr;
    COOXMLPart* part = AddPart(std::string(name));
    part->m_contentType.assign(contentType);
    part->m_data->relsLoaded = true;
    part->m_modified = true;
    m_tables->modified = true;
    return part;
}

// Counts up from 1 to the first free name: with image1.png and image3.png present the answer is
// image2.png. The name is not reserved, so the part must be created before the next request or the
// same name comes back.
std::string COOXMLPackage::MakeUniquePartName(std::string_view folder, std::string_view base,
                                              std::string_view extension)
{
    std::string prefix(folder);
    if (prefix.empty() || prefix[0] != '/') prefix.insert(prefix.begin(), '/');
    if (prefix.back() != '/') prefix += '/';
    prefix += base;
    for (unsigned n = 1;; ++n) {
        std::string name = prefix + std::to_string(n) + std::string(extension);
        if (!GetPartUtf8(name)) return name;
    }
}

BOOL COOXMLPackage::DeletePart(COOXMLPart* part)
{
    if (!part || part->m_package != this || part->IsRootPart()) return FALSE;
    std::string key = PartName::Key(part->m_name);
    for (auto& p : m_parts) {
        if (p.get() == part) continue;
        // Loaded for each remaining part, because relationships not read yet may also point to the
        // part being deleted.
        p->LoadRelationships();
        auto& rels = p->m_data->rels;
        for (auto it = rels.begin(); it != rels.end();) {
            if (it->mode == OOXML_TARGETMODE_INTERNAL &&
                PartName::Key(PartName::Resolve(p->m_name, it->target)) == key) {
                it = rels.erase(it);
                p->m_data->relsModified = true;
            } else {
                ++it;
            }
        }
    }
    // These tables hold plain pointers. An entry left behind would let CopyPart or FindPartHolding
    // answer a destroyed part.
    for (auto it = m_tables->adopted.begin(); it != m_tables->adopted.end();)
        it = it->second == part ? m_tables->adopted.erase(it) : std::next(it);
    for (auto it = m_tables->byContent.begin(); it != m_tables->byContent.end();)
        it = it->second == part ? m_tables->byContent.erase(it) : std::next(it);
    m_tables->index.erase(key);
    m_tables->overrides.erase(key);
    m_tables->modified = true;
    // Destroys the part, so this comes last and the caller's pointer is invalid afterwards. Parts
    // that it related to stay in the package.
    for (auto it = m_parts.begin(); it != m_parts.end(); ++it) {
        if (it->get() == part) {
            m_parts.erase(it);
            break;
        }
    }
    return TRUE;
}

// The open descriptor passes to the caller, who has to close it; the package keeps the path and
// deletes the file at its end.
std::string COOXMLPackage::MakeTempFile(std::string_view extension, int* fd)
{
    std::string path = QelCreateTempFile("part", extension, fd);
    if (!path.empty()) m_tempFiles.push_back(path);
    return path;
}

HRESULT COOXMLPackage::Open(const WCHAR* path)
{
    return OpenUtf8(ToUtf8(path));
}

HRESULT COOXMLPackage::OpenUtf8(const std::string& path)
{
    // Comes first, so a failed open leaves an empty package and not the previous one.
    Reset();
    m_errorText.clear();
    HRESULT hr = S_OK;
    std::string text;
    std::shared_ptr<CZipFile> zip = CZipFile::Open(path, m_limits, &hr, &text);
    if (!zip) {
        Fail(hr, text);
        return hr;
    }
    return OpenArchive(std::move(zip), path);
}

HRESULT COOXMLPackage::Open(CZorFileSource& source)
{
    // The probe's work is taken over only if it ran under the same limits, as other limits might
    // have refused the file. Otherwise the package is read again from the source's archive.
    if (std::unique_ptr<COOXMLPackage> probed = source.TakeProbedPackage();
        probed && probed->m_limits == m_limits && m_tempFiles.empty()) {
        // The probe opened this source's package already (and only read it):
        // its parts, tables and archive become this package's.
        m_parts = std::move(probed->m_parts);
        // The probed package is destroyed at the end of this block, so its parts must point to
        // their new owner before that.
        for (auto& part : m_parts)
            part->m_package = this;
        m_tables = std::move(probed->m_tables);
        m_source = std::move(probed->m_source);
        m_path = std::move(probed->m_path);
        m_linkedBytesRead = 0;
        m_rejected = std::move(probed->m_rejected);
        m_errorText.clear();
        return S_OK;
    }
    Reset();
    m_errorText.clear();
    HRESULT hr = S_OK;
    std::string text;
    std::shared_ptr<CZipFile> zip = source.GetZip(&hr, &text);
    if (!zip) {
        Fail(hr, text);
        return hr;
    }
    return OpenArchive(std::move(zip), QelUtf16ToUtf8(source.GetPath()));
}

HRESULT COOXMLPackage::OpenArchive(std::shared_ptr<CZipFile> zip, const std::string& path)
{
    HRESULT hr = S_OK;
    const CZipFile::Entry* types = nullptr;
    std::unordered_map<std::string, const CZipFile::Entry*> rels;
    std::string typesKey = PartName::Key(kContentTypesName);
    for (const CZipFile::Entry& entry : zip->GetEntries()) {
        if (entry.rawName.empty() || entry.rawName.back() == '/') continue;
        if (entry.partName.empty()) {
            // An entry with an unusable name does not stop the opening. It is listed in m_rejected
            // and left out.
            m_rejected.emplace_back(entry.rawName, OOXML_E_UNSAFENAME);
            continue;
        }
        std::string key = PartName::Key(entry.partName);
        if (key == typesKey) {
            if (types) {
                Reset();
                Fail(OOXML_E_DUPCONTENTTYPES, "the package holds [Content_Types].xml twice");
                return OOXML_E_DUPCONTENTTYPES;
            }
            types = &entry;
            continue;
        }
        std::string source = PartName::SourceOfRelationshipsPart(entry.partName);
        if (!source.empty()) {
            // Entries may come in any order, so relationships are collected by the key of their
            // source part and attached after the loop. A second one for the same part is rejected.
            if (!rels.emplace(PartName::Key(source), &entry).second)
                m_rejected.emplace_back(entry.rawName, OOXML_E_BADNAME);
            continue;
        }
        if (m_tables->index.count(key) != 0) {
            // The first entry of a name wins; a later one with the same key is listed as rejected.
            m_rejected.emplace_back(entry.rawName, OOXML_E_BADNAME);
            continue;
        }
        COOXMLPart* part = AddPart(entry.partName, std::move(key));
        part->m_data->zip = zip;
        part->m_data->entry = &entry;
    }
    if (!types) {
        Reset();
        Fail(OOXML_E_NOCONTENTTYPES, "the package has no [Content_Types].xml");
        return OOXML_E_NOCONTENTTYPES;
    }
    std::string xml;
    hr = zip->Read(*types, xml, m_limits.maxXmlSize);
    pugi::xml_document doc;
    if (hr != S_OK ||
        !doc.load_buffer_inplace(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_auto) ||
        strcmp(LocalName(doc.document_element().name()), "Types") != 0) {
        Reset();
        Fail(OOXML_E_BADCONTENTTYPES, "[Content_Types].xml cannot be read");
        return OOXML_E_BADCONTENTTYPES;
    }
    for (pugi::xml_node n : doc.document_element().children()) {
        if (n.type() != pugi::node_element) continue;
        const char* local = LocalName(n.name());
        if (strcmp(local, "Default") == 0) {
            // Extensions are stored in lower case, so "PNG" and "png" are one default. emplace
            // keeps the first type given for an extension.
            std::string ext = LowerAscii(n.attribute("Extension").value());
            if (!ext.empty()) m_tables->defaults.emplace(ext, n.attribute("ContentType").value());
        } else if (strcmp(local, "Override") == 0) {
            // Names are kept decoded: "/ppt/a%20b.xml" becomes "/ppt/a b.xml". Save encodes them
            // again for the Override elements.
            std::string name = PartName::PercentDecode(n.attribute("PartName").value());
            if (!name.empty())
                m_tables->overrides.emplace(PartName::Key(name), n.attribute("ContentType").value());
        }
    }
    m_tables->sourceEntry = types;
    for (const auto& [key, part] : m_tables->index) {
        // Relationships whose source part is not in the package find no match here and are not
        // used.
        auto r = rels.find(key);
        if (r != rels.end()) {
            part->m_data->relsZip = zip;
            part->m_data->relsEntry = r->second;
        }
        if (part->IsRootPart()) continue;
        // An Override for the part name goes before the Default of its extension. A part with
        // neither keeps an empty content type.
        auto o = m_tables->overrides.find(key);
        if (o != m_tables->overrides.end()) {
            part->m_contentType = o->second;
        } else {
            auto d = m_tables->defaults.find(PartName::Extension(part->m_name));
            if (d != m_tables->defaults.end()) part->m_contentType = d->second;
        }
    }
    m_source = std::make_shared<Source>();
    m_source->zip = zip;
    m_path = path;
    m_tables->modified = false;
    return S_OK;
}

// -- saving ---------------------------------------------------------------------

namespace {

void AppendAttribute(std::string& out, const char* name, std::string_view value)
{
    out += ' ';
    out += name;
    out += "=\"";
    AppendEscaped(out, value, true);
    out += '"';
}

bool IsXmlContentType(std::string_view ct)
{
    std::string lower = LowerAscii(ct);
    // "image/svg+xml" also passes this test, which is why IsMarkupPart sorts out the media types
    // first. The length test keeps size() - 4 from wrapping around for short texts.
    return lower.size() >= 4 && (lower.compare(lower.size() - 4, 4, "+xml") == 0 ||
                                 lower == "application/xml" || lower == "text/xml");
}

// A part of the package's own markup: named .xml or .rels, or of an XML
// content type other than a medium's (an SVG picture is the user's file,
// written as it came).
bool IsMarkupPart(const std::string& name, std::string_view contentType)
{
    const std::string lower = LowerAscii(name);
    const auto endsWith = [&](std::string_view tail) {
        return lower.size() >= tail.size() &&
               lower.compare(lower.size() - tail.size(), tail.size(), tail) == 0;
    };
    // The name decides before the content type, so a part named .xml counts as markup even under a
    // media type.
    if (endsWith(".xml") || endsWith(".rels")) return true;
    const std::string type = LowerAscii(contentType);
    for (std::string_view medium : {"image/", "audio/", "video/", "model/"})
        if (type.compare(0, medium.size(), medium) == 0) return false;
    return IsXmlContentType(type);
}

// The bytes of a file, for the check of a part set from it; false when it
// cannot be read whole.
bool ReadFileBytes(const std::string& path, std::string& bytes)
{
    bytes.clear();
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    char buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        bytes.append(buffer, n);
    const bool whole = !std::ferror(file);
    std::fclose(file);
    return whole;
}

} // namespace

HRESULT COOXMLPackage::Save(const WCHAR* path)
{
    return SaveUtf8(ToUtf8(path));
}

HRESULT COOXMLPackage::SaveUtf8(const std::string& path)
{
    m_errorText.clear();
    int error = 0;
    zip_t* out = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!out) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, error);
        Fail(OOXML_E_WRITE, std::string("cannot write the file: ") + zip_error_strerror(&ze));
        zip_error_fini(&ze);
        return OOXML_E_WRITE;
    }
    // libzip reads the buffers only in zip_close, so they must stay in place until then. A deque
    // does not move its strings when it grows; a vector would, and short texts stored inside the
    // string object would move with them.
    std::deque<std::string> buffers;
    bool ok = true;
    auto add = [&](const std::string& partName, zip_source_t* src, bool compress = true) {
        if (!src) {
            ok = false;
            return;
        }
        zip_int64_t index = zip_file_add(out, PartName::ToZipName(partName).c_str(), src, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            // zip_file_add takes over the source only on success, so a refused one is freed here.
            // The failure is noted in ok and tested once after the parts are added.
            zip_source_free(src);
            ok = false;
        } else if (compress) {
            // zlib's usual level: much faster than the strongest, nearly as small.
            zip_set_file_compression(out, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 6);
        }
    };
    // Every markup part this save writes is checked when the check is on:
    // element trees, relationships and content types, and parts given
    // their bytes whole (kept charts, diagrams and related parts whose
    // relationship ids were renamed in their text, parts set from files).
    // Entries copied as they were read are the file's own.
    auto addWritten = [&](const std::string& partName, std::string bytes) {
        QelCheckSavedXml(partName, bytes);
        buffers.push_back(std::move(bytes));
        add(partName, zip_source_buffer(out, buffers.back().data(), buffers.back().size(), 0));
    };
    auto addBuffer = [&](const std::string& partName, std::string bytes) {
        buffers.push_back(std::move(bytes));
        add(partName, zip_source_buffer(out, buffers.back().data(), buffers.back().size(), 0));
    };
    const bool checking = QelSavedXmlCheckEnabled();
    auto addSet = [&](const COOXMLPart& part, std::string bytes) {
        if (checking && IsMarkupPart(part.m_name, part.m_contentType))
            addWritten(part.m_name, std::move(bytes));
        else
            addBuffer(part.m_name, std::move(bytes));
    };
    auto addFile = [&](const COOXMLPart& part, const std::string& path) {
        std::string bytes;
        // If the file cannot be read for the check, it goes the same way as without a check, and
        // libzip reports the error.
        if (checking && IsMarkupPart(part.m_name, part.m_contentType) && ReadFileBytes(path, bytes))
            addWritten(part.m_name, std::move(bytes));
        else
            add(part.m_name, zip_source_file(out, path.c_str(), 0, -1));
    };
    auto addEntry = [&](const std::string& partName, const std::shared_ptr<CZipFile>& zip,
                        const CZipFile::Entry* entry) {
        // Copies the compressed data as it is, from the start to the end (-1), so no compression
        // is set for it. The source archive must stay open until zip_close.
        add(partName, zip_source_zip(out, zip->GetArchive(), entry->index, ZIP_FL_COMPRESSED, 0, -1), false);
    };

    // [Content_Types].xml
    if (!m_tables->modified && m_tables->sourceEntry && m_source) {
        addEntry(kContentTypesName, m_source->zip, m_tables->sourceEntry);
    } else {
        std::map<std::string, std::string> defaults = m_tables->defaults;
        // emplace leaves a default read from the package in place and adds the missing ones.
        defaults.emplace("rels", OOXMLUtil::GetContentTypeUtf8(OOX_CONTENTTYPE_RELATIONSHIPS));
        defaults.emplace("xml", "application/xml");
        for (size_t i = 1; i < m_parts.size(); ++i) {
            const COOXMLPart& p = *m_parts[i];
            std::string ext = PartName::Extension(p.m_name);
            // The first part with a new extension sets its default: an "image/png" part named .png
            // gives Default png. XML types are left out, since parts sharing the extension "xml"
            // have different types.
            if (!ext.empty() && !p.m_contentType.empty() && !defaults.count(ext) &&
                !IsXmlContentType(p.m_contentType))
                defaults.emplace(ext, p.m_contentType);
        }
        std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<Types xmlns=\"";
        xml += kContentTypesNs;
        xml += "\">";
        for (const auto& [ext, type] : defaults) {
            xml += "<Default";
            AppendAttribute(xml, "Extension", ext);
            AppendAttribute(xml, "ContentType", type);
            xml += "/>";
        }
        for (size_t i = 1; i < m_parts.size(); ++i) {
            const COOXMLPart& p = *m_parts[i];
            auto d = defaults.find(PartName::Extension(p.m_name));
            // An Override is written only where the default does not fit: a slide named .xml
            // differs from "application/xml" and gets one, while a .png part of type "image/png"
            // does not.
            if (p.m_contentType.empty() || (d != defaults.end() && d->second == p.m_contentType)) continue;
            xml += "<Override";
            AppendAttribute(xml, "PartName", PartName::PercentEncode(p.m_name));
            AppendAttribute(xml, "ContentType", p.m_contentType);
            xml += "/>";
        }
        xml += "</Types>";
        addWritten(kContentTypesName, std::move(xml));
    }

    for (auto& part : m_parts) {
        COOXMLPart& p = *part;
        COOXMLPart::Data& d = *p.m_data;
        if (!p.IsRootPart()) {
            // The same order of sources as in ReadData, so what is saved is what a reader would
            // have got. A part without content still becomes an empty entry.
            if (p.m_root && p.m_modified)
                addWritten(p.m_name, SerializeElementTree(p.m_root.get()));
            else if (d.hasMemory && d.serialized)
                addWritten(p.m_name, d.memory);
            else if (d.hasMemory)
                addSet(p, d.memory);
            else if (!d.filePath.empty())
                addFile(p, d.filePath);
            else if (d.entry)
                addEntry(p.m_name, d.zip, d.entry);
            else if (p.m_root)
                addWritten(p.m_name, SerializeElementTree(p.m_root.get()));
            else if (IsXmlContentType(p.m_contentType))
                addWritten(p.m_name, std::string());
            else
                addBuffer(p.m_name, std::string());
        }
        std::string relsName = PartName::RelationshipsPartOf(p.m_name);
        // Untouched relationships are copied even if they could not be parsed. Otherwise a list is
        // written when it has members or replaces an entry, so removing the last relationship
        // leaves an empty list in the file.
        if (!d.relsModified && d.relsEntry) {
            addEntry(relsName, d.relsZip, d.relsEntry);
        } else if (d.relsLoaded && (!d.rels.empty() || d.relsEntry)) {
            std::string xml =
                "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<Relationships xmlns=\"";
            xml += kRelationshipsNs;
            xml += "\">";
            for (const Relationship& r : d.rels) {
                xml += "<Relationship";
                AppendAttribute(xml, "Id", r.id);
                AppendAttribute(xml, "Type", r.type);
                AppendAttribute(xml, "Target", r.target);
                if (r.mode == OOXML_TARGETMODE_EXTERNAL) AppendAttribute(xml, "TargetMode", kExternal);
                xml += "/>";
            }
            xml += "</Relationships>";
            addWritten(relsName, std::move(xml));
        }
    }

    if (!ok) {
        // Drops the new archive before it is written, so a file already at the path stays as it
        // was.
        zip_discard(out);
        Fail(OOXML_E_WRITE, "cannot add the parts to the new file");
        return OOXML_E_WRITE;
    }
    // libzip writes a temporary file beside the target and renames it over
    // the target only when everything was written.
    if (zip_close(out) != 0) {
        // After a failed zip_close the archive is still open: its error text has to be read first,
        // and then it must be discarded to free it.
        Fail(OOXML_E_WRITE, std::string("cannot write the file: ") + zip_strerror(out));
        zip_discard(out);
        return OOXML_E_WRITE;
    }
    return S_OK;
}

} // namespace OOXML
