// Access to the inside of elements and parts for the XML reader and writer
// and the package. Internal to ooxml.
#pragma once

#include "ooxml/elementarena.h"
#include "ooxml/ooxmlpackage.h"
#include "ooxml/sdobject.h"

#include <span>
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
    // The mc:AlternateContent block the element was read from (the chosen
    // branch gave this element alone), as text that stands alone; written in
    // the element's place when writeAlternate is set.
    std::string alternate;
    bool writeAlternate = false;
    std::vector<std::pair<int, LONG>> values; // kept by the program, never written
};

class CElementAccess
{
public:
    using Attribute = CSDObject::Attribute;

    // Elements made in the arena (which they hold).
    static CSDObject* NewElement(ElementArena* arena, DWORD type, uint16_t typeIndex)
    {
        return CSDObject::Make(arena, type, typeIndex);
    }
    static CSDObject* NewUnknown(ElementArena* arena, UnknownName name);
    static ElementArena* Arena(const CSDObject* e) { return e->m_arena; }
    static uint16_t TypeIndex(const CSDObject* e) { return e->m_typeIndex; }
    // A child of the reader: its place in the parent's list is given later,
    // when the reader has every child (SetParsedChildren).
    static void AdoptParsed(CSDObject* parent, CSDObject* child) { child->SetParent(parent); }
    static void SetParsedChildren(CSDObject* e, CSDObject* const* first, CSDObject* const* last);
    static std::span<const Attribute> Attributes(const CSDObject* e) { return {e->m_attrs, e->m_attrCount}; }
    // The attributes of a newly read element, in the element's arena (values
    // already there or in the arena's text stay where they are).
    static void SetParsedAttributes(CSDObject* e, const Attribute* attributes, size_t count);
    // The text of a newly read element.
    static void SetParsedText(CSDObject* e, std::string_view text);
    static const CSDObject::Extra* GetExtra(const CSDObject* e) { return e->m_extra.get(); }
    static CSDObject::Extra& Extra(CSDObject* e) { return e->GetExtra(); }
    static void SetPart(CSDObject* root, COOXMLPart* part) { root->SetRootPart(part); }
    // Moves the attributes, text, children and kept content of one element into another.
    static void TakeContent(CSDObject* target, CSDObject* source);
    static std::unique_ptr<CSDObject>& Root(COOXMLPart* part) { return part->m_root; }
};

// Parses the text of an XML part into an element tree owned by the caller;
// markup compatibility is applied and uninterpreted extension content kept as
// text. The tree is made in the arena, which holds the text (AllocateText):
// attribute values point into it. Null with a result on failure.
std::unique_ptr<CSDObject> ParseElementTree(ElementArena* arena, COOXMLPart* part,
                                            const COOXMLPackageLimits& limits, HRESULT* hr);
// The same for text given as bytes (copied into a new arena).
std::unique_ptr<CSDObject> ParseElementTree(std::string_view xml, COOXMLPart* part,
                                            const COOXMLPackageLimits& limits, HRESULT* hr);
// Whether a text is a well-formed XML fragment (extension content).
bool IsWellFormedFragment(std::string_view xml);
// The XML of an element tree, with its declaration.
std::string SerializeElementTree(const CSDObject* root);
// Appends XML-escaped text (attribute values escape quotes and line breaks too).
void AppendEscaped(std::string& out, std::string_view text, bool attribute);

} // namespace OOXML
