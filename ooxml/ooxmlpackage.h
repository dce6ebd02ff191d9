// OOXML packages (Open Packaging Conventions on a zip file) and their parts.
//
// A package is opened from a file: [Content_Types].xml, the package
// relationships (_rels/.rels, held by the root part "/") and the part
// relationships are read; part data stays in the file until it is asked for.
// An XML part is parsed into an element tree on the first request for its root
// element. Saving writes every part that was never changed with its original
// bytes (the pass-through copy) and serializes the changed ones; the file is
// written beside the target and renamed over it only when everything
// succeeded.
//
// Entries whose names would escape the package are rejected, sizes are capped
// (see COOXMLPackageLimits), and a part that cannot be read or parsed fails on
// its own with a status, never the process. Part data is never extracted under
// names taken from the package: a local copy is a private temporary file
// deleted when the package closes.
#pragma once

#include "foundation/string/qelstring.h"
#include "ooxml/sdobjectptr.h"
#include "platform/base/wintypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CZorFileSource;

namespace OOXML {

class CZipFile;
class COOXMLPackage;

constexpr int OOXML_TARGETMODE_INTERNAL = 0;
constexpr int OOXML_TARGETMODE_EXTERNAL = 1;

struct COOXMLRelationship
{
    CQelStringW id;
    CQelStringW type;
    CQelStringW target; // as written: relative to the source part, or an external URI
    int targetMode = OOXML_TARGETMODE_INTERNAL;
};

struct COOXMLPackageLimits
{
    uint32_t maxEntries = 10000;          // zip entries
    uint64_t maxTotalSize = 4ull << 30;   // sum of the uncompressed sizes
    uint64_t maxPartSize = 1ull << 30;    // uncompressed size of one entry
    uint64_t maxXmlSize = 64ull << 20;    // an XML part that is parsed
    uint32_t maxRatio = 1000;             // uncompressed : compressed size ...
    uint64_t ratioThreshold = 1ull << 20; // ... of entries larger than this
    uint32_t maxDepth = 256;              // XML element nesting
    // What the files outside the package that its parts link to (linked
    // pictures) may hold in all to be read.
    uint64_t maxLinkedBytes = 256ull << 20;

    bool operator==(const COOXMLPackageLimits&) const = default;
};

class COOXMLPart
{
public:
    COOXMLPackage* GetPackage() const { return m_package; }
    // The root part "/" holds the package relationships and no data.
    [[nodiscard]] BOOL IsRootPart() const;
    // The part name, "/ppt/slides/slide1.xml" (the key of the part registries).
    CQelStringW GetName() const;
    const std::string& GetNameUtf8() const { return m_name; }
    CQelStringW GetContentType() const;
    const std::string& GetContentTypeUtf8() const { return m_contentType; }
    // What tells the bytes the part reads from its package's file from any
    // other part's without reading them: the same for every part that reads
    // one entry of one opened archive, however it came by it; 0 when the
    // part's bytes come from anywhere else (memory, a file, a changed tree).
    uint64_t GetContentKey() const;
    // The content type number (OOXML::OOX_ContentType), -1 when the table has none.
    int GetContentTypeId() const;
    // Gives the part another content type (written with the package).
    void SetContentType(const std::string& type);

    // Relationships from this part, in document order.
    int GetRelationshipCount();
    [[nodiscard]] BOOL GetRelationshipAt(int index, COOXMLRelationship* rel);
    [[nodiscard]] BOOL GetRelationshipByID(const WCHAR* id, COOXMLRelationship* rel);
    // The part a relationship id leads to (null: none, external, or outside the package).
    COOXMLPart* GetPartByID(const WCHAR* id);
    // The first related part of a relationship type (null when none).
    COOXMLPart* GetPartByRelationType(const WCHAR* type);
    int GetPartsByRelationType(const WCHAR* type, std::vector<COOXMLPart*>& parts);
    // The same for a relationship type by its number (OOX_RELATIONSHIP_*).
    COOXMLPart* GetPartByRelationTypeId(int typeId);
    // The first related part of a content type (null when none).
    COOXMLPart* GetPartByContentType(const WCHAR* contentType);
    // The root element of the related part (null when none or unreadable).
    CSDObject* GetObjClassByRelationType(const WCHAR* type);
    CSDObject* GetObjClassByRelationTypeId(int typeId);
    CSDObject* GetObjClassByID(const WCHAR* id, CQelStringW* partName = nullptr);
    // The id of a relationship from this part to another part; empty when none.
    CQelStringW GetRelationshipID(const COOXMLPart* target);
    // Relates another part of the same package; answers the new id, or the id of
    // an existing relationship of the same type to the same part. Empty on failure.
    // A wanted id is used when no relationship of the part has it yet (a part
    // written back with the relationships it was read with).
    CQelStringW AddRelationship(const WCHAR* type, COOXMLPart* target, const WCHAR* wantedId = nullptr);
    // An external relationship (a hyperlink, a linked file); answers the new id.
    CQelStringW AddExternalRelationship(const WCHAR* type, const WCHAR* target,
                                        const WCHAR* wantedId = nullptr);
    // An internal relationship to a target given as written from this part
    // (a link written back as it was read), whether or not a part of that
    // name is in the package; answers the id, or the id of an internal
    // relationship of the same type and target that the part has already.
    // Empty for an empty type or target.
    CQelStringW AddRelationshipToTarget(const WCHAR* type, const WCHAR* target,
                                        const WCHAR* wantedId = nullptr);
    BOOL RemoveRelationship(const WCHAR* id);
    // Keeps an id that the part's XML names without a relationship (a link
    // written back as it was read) from being given to a relationship added
    // later; FALSE when a relationship has it already.
    [[nodiscard]] BOOL ReserveRelationshipId(const WCHAR* id);
    // Status of the relationships: S_OK, or why they could not be read.
    [[nodiscard]] HRESULT GetRelationshipStatus();

    // The root element, parsed on the first request; null when the part holds
    // no readable XML (GetStatus says why). A part read with elements or
    // attributes left out for their names has the status OOXML_S_NAMESDROPPED.
    CSDObject* GetRootElement();
    [[nodiscard]] HRESULT GetStatus() const { return m_status; }
    [[nodiscard]] BOOL IsParsed() const { return m_root != nullptr; }
    // Replaces the content with a new empty root element of a kind.
    CSDObject* CreateRootElement(DWORD type);
    // Replaces the content with a free-standing element, which the part then
    // owns; FALSE (the caller's owner keeps it) for the package's root part.
    [[nodiscard]] BOOL SetRootElement(CSDObjectPtr&& root);
    // Takes over the parsed root element of another part (of any package).
    [[nodiscard]] BOOL MoveRootClass(COOXMLPart* source);
    // Whether the content differs from the bytes the part was read with.
    [[nodiscard]] BOOL IsModified() const { return m_modified; }
    void MarkModified() { m_modified = true; }
    // Whether the part holds data or an element tree.
    [[nodiscard]] BOOL HasContent() const;
    // Turns a changed element tree into the bytes that will be saved and
    // frees the tree (an exporter's flush); a later GetRootElement parses
    // those bytes again. Element pointers into the tree become invalid.
    HRESULT Serialize();
    // Frees the element tree and forgets what was changed in it: the part
    // holds the bytes it was read with again, and a later GetRootElement
    // parses them. Only for a part whose content came from its package and
    // whose changes are kept elsewhere (a page that took them when it read
    // the part). Element pointers into the tree become invalid.
    void DiscardTree();

    // The bytes of the part (serialized when its tree was changed).
    [[nodiscard]] HRESULT ReadData(std::string& bytes);
    // The same; a part not parsed yet is parsed from those bytes too (for a
    // reader that keeps the bytes and reads the elements: one read for both).
    [[nodiscard]] HRESULT ReadDataAndParse(std::string& bytes);
    // Replaces the content with bytes, or with the content of a file (read when
    // the package is saved).
    [[nodiscard]] HRESULT SetData(std::string bytes);
    [[nodiscard]] HRESULT SetDataFromFile(const WCHAR* path);
    // A private local copy of the part, deleted when the package closes; empty on failure.
    CQelStringW GetLocalFilePath();
    // Takes over the content of a part of another package (its bytes unchanged,
    // or its parsed tree) and its relationships: external ones are copied;
    // internal ones lead to the part of this package with the same name, and a
    // part that does not exist here is copied the same way.
    [[nodiscard]] BOOL AdoptContent(COOXMLPart* source);

    ~COOXMLPart();
    COOXMLPart(const COOXMLPart&) = delete;
    COOXMLPart& operator=(const COOXMLPart&) = delete;

    struct Data; // where the content comes from, and the relationships

private:
    friend class COOXMLPackage;
    friend class CElementAccess;

    COOXMLPart(COOXMLPackage* package, std::string name);
    bool LoadRelationships();
    [[nodiscard]] HRESULT ParseRoot();

    COOXMLPackage* m_package;
    std::string m_name;
    std::string m_contentType;
    std::unique_ptr<CSDObject> m_root;
    HRESULT m_status = S_OK;
    bool m_modified = false;
    std::unique_ptr<Data> m_data;
};

class COOXMLPackage
{
public:
    COOXMLPackage();
    ~COOXMLPackage();
    COOXMLPackage(const COOXMLPackage&) = delete;
    COOXMLPackage& operator=(const COOXMLPackage&) = delete;

    // Limits for the next Open (and for parsing the parts of this package).
    void SetLimits(const COOXMLPackageLimits& limits) { m_limits = limits; }
    const COOXMLPackageLimits& GetLimits() const { return m_limits; }

    // Opens a package file; a failure leaves the package empty. The error
    // state of the base library is set for file errors.
    [[nodiscard]] HRESULT Open(const WCHAR* path);
    [[nodiscard]] HRESULT OpenUtf8(const std::string& path);
    // Opens the package of a file already on the open road: the source's zip
    // archive is shared, the file is not opened again. The source's archive
    // was read with the default entry limits; this package's own limits
    // still govern the parsing of its parts. A package the source's probe
    // opened with the same limits (CZorFileSource::TakeProbedPackage) is
    // taken over, not read again.
    [[nodiscard]] HRESULT Open(CZorFileSource& source);
    // Writes the package to a path (which may be the file it was read from).
    [[nodiscard]] HRESULT Save(const WCHAR* path);
    [[nodiscard]] HRESULT SaveUtf8(const std::string& path);

    CQelStringW GetFilePath() const;
    const std::string& GetFilePathUtf8() const { return m_path; }
    // The bytes the package's links may still read from files outside it
    // (the limits' maxLinkedBytes less what was taken since it was opened).
    uint64_t GetLinkedBytesLeft() const
    {
        return m_linkedBytesRead < m_limits.maxLinkedBytes ? m_limits.maxLinkedBytes - m_linkedBytesRead : 0;
    }
    void TakeLinkedBytes(uint64_t count) { m_linkedBytesRead += count; }
    // Why the last Open or Save failed, in English.
    const std::string& GetErrorText() const { return m_errorText; }
    // Entries that were left out when the package was opened (unsafe names,
    // sizes over the limits, duplicates), with the reason for each.
    const std::vector<std::pair<std::string, HRESULT>>& GetRejectedEntries() const { return m_rejected; }

    COOXMLPart* GetRootPart() { return m_parts.front().get(); }
    // The part of a name (compared without regard to ASCII case); null when none.
    COOXMLPart* GetPart(const WCHAR* name);
    COOXMLPart* GetPartUtf8(std::string_view name);
    int GetPartCount() const { return static_cast<int>(m_parts.size()) - 1; }
    COOXMLPart* GetPartAt(int index);
    int GetPartsByContentType(const WCHAR* contentType, std::vector<COOXMLPart*>& parts);

    // A new empty part; null when the name is invalid or taken.
    COOXMLPart* CreatePart(const WCHAR* name, const WCHAR* contentType);
    COOXMLPart* CreatePartUtf8(std::string_view name, std::string_view contentType);
    // The first free name folder + base + number + extension ("/ppt/slides/",
    // "slide", ".xml" gives "/ppt/slides/slide1.xml" in an empty package).
    std::string MakeUniquePartName(std::string_view folder, std::string_view base,
                                   std::string_view extension);
    // Removes a part and every relationship that leads to it.
    BOOL DeletePart(COOXMLPart* part);
    // Makes target (a part of this package) the part that stands for source
    // (a part of another package): a part copied from there later relates
    // target where its original related source, instead of a copy of its own.
    void StandIn(COOXMLPart* source, COOXMLPart* target);
    // Parts noted under a key of what they hold (their kind and a digest of
    // their bytes): the one that holds exactly these bytes, else null.
    COOXMLPart* FindPartHolding(const std::string& key, const std::string& bytes);
    void NotePartHolding(const std::string& key, COOXMLPart* part);

private:
    friend class COOXMLPart;
    struct Source;

    void Reset();
    void Fail(HRESULT hr, std::string text);
    [[nodiscard]] HRESULT OpenArchive(std::shared_ptr<CZipFile> zip, const std::string& path);
    COOXMLPart* AddPart(std::string name);
    COOXMLPart* AddPart(std::string name, std::string key); // key: PartName::Key(name)
    std::string MakeTempFile(std::string_view extension, int* fd);
    COOXMLPart* CopyPart(COOXMLPart* source, const std::string& relationshipType, void* adoption);

    COOXMLPackageLimits m_limits;
    uint64_t m_serial;
    std::string m_path;
    uint64_t m_linkedBytesRead = 0;
    std::string m_errorText;
    std::vector<std::pair<std::string, HRESULT>> m_rejected;
    std::vector<std::unique_ptr<COOXMLPart>> m_parts; // [0] is the root part
    std::shared_ptr<Source> m_source;
    std::vector<std::string> m_tempFiles;
    struct Tables; // content types and the index of part names
    std::unique_ptr<Tables> m_tables;
};

} // namespace OOXML
