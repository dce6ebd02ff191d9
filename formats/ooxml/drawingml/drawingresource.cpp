/*
 * Turns an XML drawing, read from a file or from memory, into a small package held in memory, so
 * that its elements can reach their pictures by relationship id as in a document. ReadFile and
 * ReadMemory parse under a fresh root and hand it to Take, which detaches the wanted body elements
 * and gathers the relationships, adding a picture part to the drawing for each. BuildPackage then
 * makes the package's parts, pictures before elements, because each element's part is related to
 * the pictures. GetObjectByID finds an element afterwards by its type.
 */
#include "formats/ooxml/drawingml/drawingresource.h"

#include "ooxml/ooxmlids.h"
#include "ooxml/ooxmlpackage.h"
#include "ooxml/ooxmlutil.h"
#include "ooxml/saxreader.h"
#include "ooxml/sdobject.h"
#include "platform/base/convert.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <string>

namespace Qel::Shape::OOXml {

namespace {

// The folder pictures are looked for in: the given one, else the current
// directory (a directory name longer than 260 characters counts as none).
CQelStringW DrawingResourceFolder(const CQelStringW& folder)
{
    if (!folder.IsEmpty()) return folder;
    char buffer[PATH_MAX];
    // An empty folder is a valid answer: the Target then stands alone as the picture's path.
    if (!getcwd(buffer, sizeof buffer)) return CQelStringW();
    const std::u16string wide = QelUtf8ToUtf16(buffer);
    if (wide.size() > 260) return CQelStringW();
    return CQelStringW(wide.c_str());
}

// Only attributes without a namespace match, and case counts. A missing attribute and an empty one
// both give an empty string.
CQelStringW DrawingResourceAttribute(const OOXML::CSDObject& element, const char* name)
{
    for (const OOXML::CSDObject::AttributeText& attribute : element.GetAttributeTexts())
        if (attribute.ns.empty() && attribute.local == name)
            return CQelStringW(QelUtf8ToUtf16(attribute.value).c_str());
    return CQelStringW();
}

// Takes only elements of type 0, told apart by their exact local name; the namespace is not
// compared.
bool DrawingResourceIsNamed(const OOXML::CSDObject& element, const char16_t* local)
{
    return element.GetType() == 0 && element.GetLocalName() == CQelStringW(local);
}

// The extension of a Target with its dot, lower-cased, when it is a short
// run of letters and digits; empty otherwise.
std::string DrawingResourceExtension(const CQelStringW& target)
{
    const std::string text = QelUtf16ToUtf8(std::u16string_view(target.GetString(), target.GetLength()));
    const size_t dot = text.rfind('.');
    const size_t slash = text.find_last_of("/\\");
    // A dot before the last slash belongs to a folder: "a.b/pic" has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string extension = text.substr(dot);
    // The size counts the dot, so one to five characters may follow it: ".jpeg" has size 5 and
    // passes.
    if (extension.size() < 2 || extension.size() > 6) return {};
    for (size_t i = 1; i < extension.size(); ++i) {
        char& c = extension[i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        // This also turns away queries and non-ASCII bytes: "a.png?x" gives ".png?x", short enough
        // but refused at the "?". The result becomes part of a part name in BuildPackage.
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return {};
    }
    return extension;
}

// Compares exactly, so it relies on the lower-casing done by DrawingResourceExtension. An empty or
// unlisted extension gets the general binary type.
const char* DrawingResourceContentType(const std::string& extension)
{
    if (extension == ".png") return "image/png";
    if (extension == ".jpg" || extension == ".jpeg") return "image/jpeg";
    if (extension == ".gif") return "image/gif";
    if (extension == ".bmp") return "image/bmp";
    if (extension == ".tif" || extension == ".tiff") return "image/tiff";
    if (extension == ".emf") return "image/x-emf";
    if (extension == ".wmf") return "image/x-wmf";
    if (extension == ".svg") return "image/svg+xml";
    return "application/octet-stream";
}

} // namespace

// The drawing owns the picture part made here; the relationship keeps just the id and Target as
// text. A missing Id or Target still adds a part.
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
    // No separator is put in: "/pics" and "/a.png" give "/pics/a.png". If appending fails the path
    // is emptied, so BuildPackage does not try to open a half-made one.
    if (!(path += m_target)) path = CQelStringW();
    part->SetDataPath(path);
    owner.AddImagePart(std::move(part));
    return 0;
}

QelDrawingBody::QelDrawingBody() = default;

QelDrawingBody::~QelDrawingBody() = default;

// Null when no element of that type was taken or its part could not be made. The element belongs
// to its part, so callers must not delete it.
OOXML::CSDObject* QelDrawingBody::GetObjectByID(DWORD elementId) const
{
    const auto it = m_parts.find(elementId);
    return it == m_parts.end() || !it->second ? nullptr : it->second->GetRootElement();
}

QelDrawing::QelDrawing() = default;
QelDrawing::~QelDrawing() = default;

void QelDrawing::AddImagePart(std::unique_ptr<QelDrawingImageRootPart> part)
{
    // Null is dropped here because the loops over the list use its entries unchecked.
    if (part) m_parts.push_back(std::move(part));
}

const QelDrawingImageRootPart* QelDrawing::FindImagePart(const CQelStringW& id) const
{
    // With a repeated id the first in list order is returned.
    for (const auto& part : m_parts)
        if (part->GetRelationshipId() == id) return part.get();
    return nullptr;
}

namespace {

// Sorts entries by the text their key gives, ascending or descending; equal
// keys keep their order.
template <class Entries, class Key>
void SortByName(Entries& entries, bool descending, const Key& key)
{
    std::stable_sort(entries.begin(), entries.end(), [&](const auto& a, const auto& b) {
        // Compares UTF-16 code units, not numbers: "rId10" comes before "rId2". Descending swaps
        // the operands instead of reversing the list, which keeps equal keys in order.
        const std::u16string x(key(*a).GetString()), y(key(*b).GetString());
        return descending ? y < x : x < y;
    });
}

} // namespace

void QelDrawingRelationships::SortEntries(bool descending)
{
    SortByName(m_list, descending,
               [](const QelDrawingRelationship& r) -> const CQelStringW& { return r.GetId(); });
}

void QelDrawing::SortEntries(bool descending)
{
    SortByName(m_parts, descending,
               [](const QelDrawingImageRootPart& p) -> const CQelStringW& { return p.GetName(); });
}

void QelDrawing::Take(OOXML::CSDObject& root, const CQelStringW& folder)
{
    OOXML::CSDObject* body = root.GetFirstChild(OOXML::El::zp_body);
    // Without a body the drawing stays empty, yet ReadFile and ReadMemory still return it; null
    // from them means the parse did not succeed.
    if (!body) return;
    m_body = std::make_unique<QelDrawingBody>();
    const CQelStringW pictures = DrawingResourceFolder(folder);
    static const DWORD kKept[] = {OOXML::El::p_clrMap, OOXML::El::a_theme, OOXML::El::p_spTree,
                                  OOXML::El::a_tblStyleLst};
    // The body's objects are taken out of the tree; the first of a kind
    // counts. The relationships may stand anywhere in the body.
    std::vector<std::pair<DWORD, std::unique_ptr<OOXML::CSDObject>>> objects;
    // A copy of the list, since DetachChild changes the body's children during the loop.
    const std::vector<OOXML::CSDObject*> children(body->GetChildList().begin(), body->GetChildList().end());
    for (OOXML::CSDObject* child : children) {
        if (!child) continue;
        if (DrawingResourceIsNamed(*child, u"Relationships")) {
            // Several Relationships elements are merged into one list.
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
        const bool taken = std::any_of(objects.begin(), objects.end(),
                                       [type](const auto& object) { return object.first == type; });
        if (taken) continue;
        // Detaching hands over ownership, so the element outlives the parsed tree, which goes when
        // the reading function returns.
        objects.emplace_back(type, body->DetachChild(child));
    }
    // The relationships and their pictures in the order of their ids.
    if (m_body->m_relationships) m_body->m_relationships->SortEntries(false);
    // Must come before BuildPackage, which numbers the pictures in list order.
    SortEntries(false);
    BuildPackage(objects);
}

// Needs m_body set and the pictures already gathered. The elements are moved out of the list
// given.
void QelDrawing::BuildPackage(std::vector<std::pair<DWORD, std::unique_ptr<OOXML::CSDObject>>>& objects)
{
    m_package = std::make_unique<OOXML::COOXMLPackage>();
    // Every relationship is a picture part whose data is its file. A file
    // that is not there leaves its part without data: the picture then
    // shows as missing, as one a package lacks.
    int number = 0;
    for (const auto& image : m_parts) {
        const std::string extension = DrawingResourceExtension(image->GetTarget());
        // The number moves on even if the part cannot be made, so it matches the picture's
        // position: a third picture with Target "x.PNG" becomes "/media/image3.png".
        OOXML::COOXMLPart* part = m_package->CreatePartUtf8(
            "/media/image" + std::to_string(++number) + extension, DrawingResourceContentType(extension));
        if (!part) continue;
        image->SetPart(part);
        const CQelStringW& path = image->GetDataPath();
        image->SetHasData(!path.IsEmpty() && SUCCEEDED(part->SetDataFromFile(path.GetString())));
    }
    const WCHAR* imageType = OOXMLUtil::GetRelationshipType(OOXML::OOX_RELATIONSHIP_IMAGE);
    number = 0;
    for (auto& [type, element] : objects) {
        if (!element) continue;
        OOXML::COOXMLPart* part =
            m_package->CreatePartUtf8("/body/object" + std::to_string(++number) + ".xml", "application/xml");
        // Skipping here leaves the type out of m_parts, so GetObjectByID answers null for it.
        if (!part || !part->SetRootElement(std::move(element))) continue;
        // Relationship ids are looked up per part, so each element's part is related to the
        // pictures under their original ids. A picture without an id could not be referred to and
        // is left out.
        for (const auto& image : m_parts)
            if (image->GetPart() && !image->GetRelationshipId().IsEmpty())
                part->AddRelationship(imageType, image->GetPart(), image->GetRelationshipId().GetString());
        m_body->m_parts[type] = part;
    }
}

std::unique_ptr<QelDrawing> QelDrawing::ReadFile(const CQelStringW& path, const CQelStringW& folder)
{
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
