// The program's resource documents of DrawingML and PresentationML content
// kept outside any package (the default forms, the default table styles): a
// zp:drawing root with one zp:body holding any of a colour map (p:clrMap), a
// theme (a:theme), a shape tree (p:spTree), a table style list
// (a:tblStyleLst) and a relationship list (Relationships) whose entries name
// the picture files the content refers to by relationship id. The loaders
// read the document, take the objects they need out of the body by element
// id, and find pictures through the image parts made from the
// relationships.
//
// The body's objects are held as the root elements of parts of a small
// package the document keeps in memory; every relationship is an image part
// of that package whose data is its picture file, related from each object
// under its id. A picture the content names by relationship id (a blip's
// r:embed) is thus found as in a package: through the part of the element
// (OOXML::CSDObject::GetPart, then COOXMLPart::GetPartByID).
#pragma once

#include "foundation/string/qelstring.h"
#include "platform/base/wintypes.h"

#include <map>
#include <memory>
#include <vector>

namespace OOXML {
class COOXMLPackage;
class COOXMLPart;
class CSDObject;
} // namespace OOXML

namespace Qel::Shape::OOXml {

// The ids of the document's own objects.
constexpr DWORD kQelDrawingId = 0xf0000001;
constexpr DWORD kQelDrawingBodyId = 0xf0000002;
constexpr DWORD kQelDrawingRelationshipsId = 0xf0000003;
constexpr DWORD kQelDrawingRelationshipId = 0xf0000004;

// A picture file the content refers to: its relationship id, its Target (also
// its name), the path of its data file and the package part that holds it
// (null when the document keeps no package).
class QelDrawingImageRootPart
{
public:
    const CQelStringW& GetRelationshipId() const { return m_id; }
    const CQelStringW& GetTarget() const { return m_target; }
    const CQelStringW& GetName() const { return m_target; }
    const CQelStringW& GetDataPath() const { return m_dataPath; }
    OOXML::COOXMLPart* GetPart() const { return m_part; }
    // Whether the part holds the picture file (false when it is not there).
    bool HasData() const { return m_hasData; }
    void SetRelationshipId(const CQelStringW& id) { m_id = id; }
    void SetTarget(const CQelStringW& target) { m_target = target; }
    void SetDataPath(const CQelStringW& path) { m_dataPath = path; }
    void SetPart(OOXML::COOXMLPart* part) { m_part = part; }
    void SetHasData(bool hasData) { m_hasData = hasData; }

private:
    CQelStringW m_id;
    CQelStringW m_target;
    CQelStringW m_dataPath;
    OOXML::COOXMLPart* m_part = nullptr;
    bool m_hasData = false;
};

class QelDrawing;

// One Relationship entry.
class QelDrawingRelationship
{
public:
    DWORD GetObjectId() const { return kQelDrawingRelationshipId; }
    // Reads "Id" and "Target" and adds an image part for them to the
    // document: its data path is the folder followed directly by the Target
    // (at most 260 characters of folder; empty when it cannot be built).
    // Answers 0.
    int ReadAttributes(const OOXML::CSDObject& element, const CQelStringW& folder, QelDrawing& owner);

    const CQelStringW& GetId() const { return m_id; }
    const CQelStringW& GetTarget() const { return m_target; }
    // The drawing elements' entry sort: an entry holds no list, nothing to
    // sort.
    void SortEntries(bool) {}

private:
    CQelStringW m_id;
    CQelStringW m_target;
};

class QelDrawingRelationships
{
public:
    DWORD GetObjectId() const { return kQelDrawingRelationshipsId; }
    const std::vector<std::unique_ptr<QelDrawingRelationship>>& GetRelationships() const { return m_list; }
    void Add(std::unique_ptr<QelDrawingRelationship> relationship)
    {
        m_list.push_back(std::move(relationship));
    }
    // Sorts the relationships by their ids, ascending or, with descending,
    // descending (ids compared as text, unit by unit; equal ids keep their
    // order).
    void SortEntries(bool descending);

private:
    std::vector<std::unique_ptr<QelDrawingRelationship>> m_list;
};

class QelDrawingBody
{
public:
    QelDrawingBody();
    ~QelDrawingBody();
    QelDrawingBody(const QelDrawingBody&) = delete;
    QelDrawingBody& operator=(const QelDrawingBody&) = delete;

    DWORD GetObjectId() const { return kQelDrawingBodyId; }
    // The body's object of an element id (OOXML::El::p_clrMap, a_theme,
    // p_spTree, a_tblStyleLst); null when the document has none.
    OOXML::CSDObject* GetObjectByID(DWORD elementId) const;
    QelDrawingRelationships* GetRelationships() const { return m_relationships.get(); }
    // The body holds no list of named entries of its own: nothing to sort.
    void SortEntries(bool) {}

private:
    friend class QelDrawing;
    // The part that holds each object as its root element.
    std::map<DWORD, OOXML::COOXMLPart*> m_parts;
    std::unique_ptr<QelDrawingRelationships> m_relationships;
};

class QelDrawing
{
public:
    QelDrawing();
    ~QelDrawing();
    QelDrawing(const QelDrawing&) = delete;
    QelDrawing& operator=(const QelDrawing&) = delete;

    // Reads a resource document; folder is where the relationships' Targets
    // are looked for (empty: the current directory). Null when the file
    // cannot be read as a drawing.
    static std::unique_ptr<QelDrawing> ReadFile(const CQelStringW& path, const CQelStringW& folder = {});
    static std::unique_ptr<QelDrawing> ReadMemory(const void* data, size_t size,
                                                  const CQelStringW& folder = {});

    DWORD GetObjectId() const { return kQelDrawingId; }
    // The body (kQelDrawingBodyId); null when the document has none.
    QelDrawingBody* GetObjectByID(DWORD id) const { return id == kQelDrawingBodyId ? m_body.get() : nullptr; }
    QelDrawingBody* GetBody() const { return m_body.get(); }

    // The image parts, one per relationship, by relationship id.
    void AddImagePart(std::unique_ptr<QelDrawingImageRootPart> part);
    const QelDrawingImageRootPart* FindImagePart(const CQelStringW& id) const;
    size_t GetImagePartCount() const { return m_parts.size(); }
    // Sorts the image parts by their names (their Targets), in the order
    // QelDrawingRelationships::SortEntries sorts.
    void SortEntries(bool descending);

private:
    void Take(OOXML::CSDObject& root, const CQelStringW& folder);
    // The package of the body's objects (taken out of the tree) and of the
    // pictures the relationships name.
    void BuildPackage(std::vector<std::pair<DWORD, std::unique_ptr<OOXML::CSDObject>>>& objects);

    // Declared first: the parts of the body point into it.
    std::unique_ptr<OOXML::COOXMLPackage> m_package;
    std::unique_ptr<QelDrawingBody> m_body;
    std::vector<std::unique_ptr<QelDrawingImageRootPart>> m_parts;
};

} // namespace Qel::Shape::OOXml
