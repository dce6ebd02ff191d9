// Access to the inside of elements and parts for the XML reader and writer
// and the package. Internal to ooxml.
#pragma once

#include "ooxml/ooxmlpackage.h"
#include "ooxml/sdobject.h"

#include <string>
#include <string_view>

namespace OOXML {

struct UnknownName
{
    std::string ns; // namespace URI ("" for none)
    std::string prefix;
    std::string local;
};

struct UnknownAttribute
{
    UnknownName name;
    std::string value;
};

struct CSDObject::Extra
{
    UnknownName name; // of an element the table does not know
    std::vector<UnknownAttribute> attributes;
    std::string raw; // extension content kept as XML text
    bool hasRaw = false;
    std::vector<std::pair<int, LONG>> values; // kept by the program, never written
};

class CElementAccess
{
public:
    using Attribute = CSDObject::Attribute;

    static CSDObject* NewElement(DWORD type, uint16_t typeIndex) { return new CSDObject(type, typeIndex); }
    static CSDObject* NewUnknown(UnknownName name);
    static uint16_t TypeIndex(const CSDObject* e) { return e->m_typeIndex; }
    static CSDObjectList& Children(CSDObject* e) { return e->m_children; }
    static void AppendParsed(CSDObject* parent, CSDObject* child)
    {
        child->m_parent = parent;
        child->m_part = parent->m_part;
        parent->m_children.push_back(child);
    }
    static std::vector<Attribute>& Attributes(CSDObject* e) { return e->m_attrs; }
    static const std::vector<Attribute>& Attributes(const CSDObject* e) { return e->m_attrs; }
    static std::string& Text(CSDObject* e) { return e->m_text; }
    static const CSDObject::Extra* GetExtra(const CSDObject* e) { return e->m_extra.get(); }
    static CSDObject::Extra& Extra(CSDObject* e) { return e->GetExtra(); }
    static void SetPart(CSDObject* root, COOXMLPart* part) { root->SetPartRecursive(part); }
    // Moves the attributes, text, children and kept content of one element into another.
    static void TakeContent(CSDObject* target, CSDObject* source);
    static std::unique_ptr<CSDObject>& Root(COOXMLPart* part) { return part->m_root; }
};

// Parses the bytes of an XML part into an element tree owned by the caller;
// markup compatibility is applied and uninterpreted extension content kept as
// text. Null with a result on failure.
std::unique_ptr<CSDObject> ParseElementTree(std::string_view xml, COOXMLPart* part,
                                            const COOXMLPackageLimits& limits, HRESULT* hr);
// Whether a text is a well-formed XML fragment (extension content).
bool IsWellFormedFragment(std::string_view xml);
// The XML of an element tree, with its declaration.
std::string SerializeElementTree(const CSDObject* root);
// Appends XML-escaped text (attribute values escape quotes and line breaks too).
void AppendEscaped(std::string& out, std::string_view text, bool attribute);

} // namespace OOXML
