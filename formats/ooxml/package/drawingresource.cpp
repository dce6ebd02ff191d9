/*
 * Reads a drawing from a file or from memory into a QelDrawing that no longer needs the parsed
 * tree. Both readers parse under a fresh root and pass it to Take, which detaches the kept objects
 * from the body and makes an image part for each relationship entry. Objects are then found by
 * element id and image parts by relationship id.
 */
#include "formats/ooxml/package/drawingresource.h"

#include "ooxml/ooxmlids.h"
#include "ooxml/saxreader.h"
#include "ooxml/sdobject.h"
#include "platform/base/convert.h"

#include <unistd.h>

#include <algorithm>
#include <climits>

namespace Qel::Shape::OOXml {

namespace {

// The folder pictures are looked for in: the given one, else the current
// directory (a directory name longer than 260 characters counts as none).
CQelStringW DrawingResourceFolder(const CQelStringW& folder)
{
    if (!folder.IsEmpty()) return folder;
    char buffer[PATH_MAX];
    if (!getcwd(buffer, sizeof buffer)) return CQelStringW();
    const std::u16string wide = QelUtf8ToUtf16(buffer);
    // The length is counted in UTF-16 units: 260 still passes, 261 gives an empty folder, and the
    // picture path is then the bare Target.
    if (wide.size() > 260) return CQelStringW();
    return CQelStringW(wide.c_str());
}

// Only attributes without a namespace match. A missing attribute and an empty one both give an
// empty string.
CQelStringW DrawingResourceAttribute(const OOXML::CSDObject& element, const char* name)
{
    for (const OOXML::CSDObject::AttributeText& attribute : element.GetAttributeTexts())
        if (attribute.ns.empty() && attribute.local == name)
            return CQelStringW(QelUtf8ToUtf16(attribute.value).c_str());
    return CQelStringW();
}

bool DrawingResourceIsNamed(const OOXML::CSDObject& element, const char16_t* local)
{
    // An element of any type other than 0 does not match, even with the same local name; the
    // namespace is not compared.
    return element.GetType() == 0 && element.GetLocalName() == CQelStringW(local);
}

} // namespace

int QelDrawingRelationship::ReadAttributes(const OOXML::CSDObject& element, const CQelStringW& folder,
                                           QelDrawing& owner)
{
    m_id = DrawingResourceAttribute(element, "Id");
    m_target = DrawingResourceAttribute(element, "Target");
    auto part = std::make_unique<QelDrawingImageRootPart>();
    part->SetRelationshipId(m_id);
    part->SetTarget(m_target);
    // The Target is appended to the folder as it is written.
    CQelStringW path = folder;
    // If the append yields false the path is emptied, yet the part is still added with its id and
    // target.
    if (!(path += m_target)) path = CQelStringW();
    part->SetDataPath(path);
    owner.AddImagePart(std::move(part));
    return 0;
}

QelDrawingBody::QelDrawingBody() = default;

QelDrawingBody::~QelDrawingBody() = default;

OOXML::CSDObject* QelDrawingBody::GetObjectByID(DWORD elementId) const
{
    // The body keeps ownership, so the pointer is good only as long as the body is.
    const auto it = m_objects.find(elementId);
    return it == m_objects.end() ? nullptr : it->second.get();
}

QelDrawing::QelDrawing() = default;
QelDrawing::~QelDrawing() = default;

void QelDrawing::AddImagePart(std::unique_ptr<QelDrawingImageRootPart> part)
{
    // Null parts are kept out, which lets FindImagePart dereference every entry without a test.
    if (part) m_parts.push_back(std::move(part));
}

const QelDrawingImageRootPart* QelDrawing::FindImagePart(const CQelStringW& id) const
{
    // If two parts share an id, the one added first is found.
    for (const auto& part : m_parts)
        if (part->GetRelationshipId() == id) return part.get();
    return nullptr;
}

void QelDrawing::Take(OOXML::CSDObject& root, const CQelStringW& folder)
{
    OOXML::CSDObject* body = root.GetFirstChild(OOXML::El::zp_body);
    // Without a body the drawing stays empty but the readers still return it, so a non-null result
    // does not mean that a body was read.
    if (!body) return;
    m_body = std::make_unique<QelDrawingBody>();
    const CQelStringW pictures = DrawingResourceFolder(folder);
    static const DWORD kKept[] = {OOXML::El::p_clrMap, OOXML::El::a_theme, OOXML::El::p_spTree,
                                  OOXML::El::a_tblStyleLst};
    // The body's objects are taken out of the tree; the first of a kind counts.
    const std::vector<OOXML::CSDObject*> children(body->GetChildList().begin(), body->GetChildList().end());
    // The loop runs over a copy of the child list because DetachChild takes entries out of the
    // original.
    for (OOXML::CSDObject* child : children) {
        if (!child) continue;
        if (DrawingResourceIsNamed(*child, u"Relationships")) {
            // Several Relationships elements add to the same list instead of replacing it.
            if (!m_body->m_relationships)
                m_body->m_relationships = std::make_unique<QelDrawingRelationships>();
            for (OOXML::CSDObject* entry : child->GetChildList()) {
                if (!entry || !DrawingResourceIsNamed(*entry, u"Relationship")) continue;
                auto relationship = std::make_unique<QelDrawingRelationship>();
                relationship->ReadAttributes(*entry, pictures, *this);
                m_body->m_relationships->Add(std::move(relationship));
            }
            continue;
        }
        const DWORD type = child->GetType();
        if (std::find(std::begin(kKept), std::end(kKept), type) == std::end(kKept)) continue;
        // A later object of the same type stays in the tree and goes away with the root.
        if (m_body->m_objects.count(type)) continue;
        m_body->m_objects[type] = body->DetachChild(child);
    }
}

std::unique_ptr<QelDrawing> QelDrawing::ReadFile(const CQelStringW& path, const CQelStringW& folder)
{
    // The root lives only until the return; what Take detached survives because the body's map
    // owns it.
    const OOXML::CSDObjectPtr root = OOXML::CSDObject::Create(OOXML::El::zp_drawing);
    OOXML::COOXMLSaxReader reader;
    if (!root || !reader.ParseFile(path.GetString(), root.get())) return nullptr;
    auto drawing = std::make_unique<QelDrawing>();
    drawing->Take(*root, folder);
    return drawing;
}

std::unique_ptr<QelDrawing> QelDrawing::ReadMemory(const void* data, size_t size, const CQelStringW& folder)
{
    const OOXML::CSDObjectPtr root = OOXML::CSDObject::Create(OOXML::El::zp_drawing);
    OOXML::COOXMLSaxReader reader;
    if (!root || !data || !reader.ParseMemory(data, size, root.get())) return nullptr;
    auto drawing = std::make_unique<QelDrawing>();
    drawing->Take(*root, folder);
    return drawing;
}

} // namespace Qel::Shape::OOXml
