// The element model: every XML part of a package is a tree of CSDObject
// elements, one per XML element, typed by an element id (namespace in the high
// byte, OOXML::El) and described by the generated element table (attribute
// types, schema defaults, enumeration values, content order).
//
// Elements belong to their parent and the root to its package part; callers
// free none of them. A free-standing tree (made by Create or Clone, or taken
// out of its tree by DetachChild) is held by a CSDObjectPtr, which ends the
// tree when it goes, until AppendChild or a part's SetRootElement adopts it.
//
// Attribute getters return the schema default when the attribute is absent;
// the forms with an out-parameter return FALSE for an absent (or unreadable)
// attribute and leave the out-value unchanged. Enumerations are positions in
// the schema's list of values, counted from 0.
#pragma once

#include "foundation/string/qelstring.h"
#include "ooxml/ooxmlids.h"
#include "ooxml/sdobjectptr.h"
#include "platform/base/wintypes.h"

#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace OOXML {

class COOXMLPart;
class CSDObject;
class ElementArena;
using CSDObjectList = std::vector<CSDObject*>;

// ST_AdjCoordinate: a coordinate in EMU or the name of a geometry guide.
class CST_AdjCoordinate
{
public:
    bool IsGuide() const { return m_isGuide; }
    LONGLONG GetLiteral() const { return m_value; }
    const CQelStringW& GetGuide() const { return m_guide; }
    void SetLiteral(LONGLONG value);
    void SetGuide(const WCHAR* name);

private:
    bool m_isGuide = false;
    LONGLONG m_value = 0;
    CQelStringW m_guide;
};

// ST_AdjAngle: an angle in 60000ths of a degree or the name of a guide.
class CST_AdjAngle
{
public:
    bool IsGuide() const { return m_isGuide; }
    LONG GetLiteral() const { return m_value; }
    const CQelStringW& GetGuide() const { return m_guide; }
    void SetLiteral(LONG value);
    void SetGuide(const WCHAR* name);

private:
    bool m_isGuide = false;
    LONG m_value = 0;
    CQelStringW m_guide;
};

// ST_TLTime: milliseconds (type 1) or indefinite (type 2).
class CST_TLTime
{
public:
    int GetType() const { return m_type; }
    ULONG GetunsignedInt() const { return m_value; }
    void SetunsignedInt(ULONG ms)
    {
        m_type = 1;
        m_value = ms;
    }
    void SetTLTimeIndefinite()
    {
        m_type = 2;
        m_value = 0;
    }

private:
    int m_type = 1;
    ULONG m_value = 0;
};

// ST_TLTimeAnimateValueTime: a position in thousandths of a percent (type 1)
// or indefinite (type 2).
class CST_TLTimeAnimateValueTime
{
public:
    int GetType() const { return m_type; }
    LONG GetPositiveFixedPercentage() const { return m_value; }
    void SetPositiveFixedPercentage(LONG value)
    {
        m_type = 1;
        m_value = value;
    }
    void SetTLTimeIndefinite()
    {
        m_type = 2;
        m_value = 0;
    }

private:
    int m_type = 2;
    LONG m_value = 0;
};

class CSDObject
{
public:
    // A free-standing element of a kind; null for a kind the table does not know.
    static CSDObjectPtr Create(DWORD type);
    // A free-standing deep copy.
    CSDObjectPtr Clone() const;

    DWORD GetType() const { return m_type; }
    // The part of the tree's root (null for a free-standing tree).
    COOXMLPart* GetPart() const;
    CSDObject* GetParent() const { return m_up & 1 ? nullptr : reinterpret_cast<CSDObject*>(m_up); }
    // The name as written: "p:sld"; for an element the table does not know, its local name.
    CQelStringW GetName() const;
    // The namespace URI and local name (also of elements the table does not know).
    CQelStringW GetNamespaceURI() const;
    CQelStringW GetLocalName() const;
    // An attribute the table does not know (of an element it does not know,
    // or in a namespace it does not know), by its namespace URI ("" for an
    // unqualified one) and local name; FALSE when the element has none.
    [[nodiscard]] BOOL GetUnknownAttribute(const char* ns, const char* local, CQelStringW* value) const;

    // Children in document order (valid until the children change).
    std::span<CSDObject* const> GetChildList() const { return {m_children, m_childCount}; }
    size_t GetChildCount() const { return m_childCount; }
    CSDObject* GetChildAt(size_t index) const { return index < m_childCount ? m_children[index] : nullptr; }
    // Appends the children of one kind to out; returns how many there are.
    size_t GetChildren(DWORD type, CSDObjectList& out) const;
    CSDObject* GetFirstChild(DWORD type) const;

    // Creates a child of a kind at its place in the content order and returns
    // it. A child that occurs at most once replaces the existing one, and so
    // does a member of a choice that holds one member (the other members go).
    CSDObject* SetChild(DWORD type);
    // Creates one more child of a kind at the end of its run.
    CSDObject* AddChild(DWORD type);
    // Adopts a free-standing element as the last child of its kind (or last)
    // and returns it. Null for a null element and for the element itself or
    // one of its ancestors (the tree that holds this element): the caller's
    // owner then keeps the element.
    CSDObject* AppendChild(CSDObjectPtr&& child);
    // Deletes a child and its subtree; FALSE when it is not a child.
    BOOL RemoveChild(CSDObject* child);
    // Takes a child out of the tree and hands it to the caller; null when it
    // is not a child.
    [[nodiscard]] CSDObjectPtr DetachChild(CSDObject* child);

    [[nodiscard]] BOOL HasAttribute(DWORD attr) const;
    BOOL RemoveAttribute(DWORD attr);
    // The ids of the attributes the table knows that the element holds, in
    // its order, handed one by one to visit.
    template <class Visit>
    void ForEachAttributeId(Visit&& visit) const
    {
        for (uint16_t i = 0; i < m_attrCount; ++i)
            visit(DWORD(m_attrs[i].id));
    }

    [[nodiscard]] BOOL GetBool(DWORD attr) const;
    [[nodiscard]] BOOL GetBool(DWORD attr, BOOL* value) const;
    LONG GetInt(DWORD attr) const;
    [[nodiscard]] BOOL GetInt(DWORD attr, LONG* value) const;
    ULONG GetUInt(DWORD attr) const;
    [[nodiscard]] BOOL GetUInt(DWORD attr, ULONG* value) const;
    LONGLONG GetLong(DWORD attr) const;
    [[nodiscard]] BOOL GetLong(DWORD attr, LONGLONG* value) const;
    double GetDouble(DWORD attr) const;
    [[nodiscard]] BOOL GetDouble(DWORD attr, double* value) const;
    // -1 when absent without a default, or not a value of the enumeration.
    [[nodiscard]] int GetEnum(DWORD attr) const;
    [[nodiscard]] BOOL GetEnum(DWORD attr, int* value) const;
    CQelStringW GetString(DWORD attr) const;
    [[nodiscard]] BOOL GetString(DWORD attr, CQelStringW* value) const;
    [[nodiscard]] BOOL GetAdjCoordinate(DWORD attr, CST_AdjCoordinate* value) const;
    [[nodiscard]] BOOL GetAdjAngle(DWORD attr, CST_AdjAngle* value) const;
    [[nodiscard]] BOOL GetTLTime(DWORD attr, CST_TLTime* value) const;
    [[nodiscard]] BOOL GetTLTimeAnimateValueTime(DWORD attr, CST_TLTimeAnimateValueTime* value) const;

    // Setters answer FALSE when the element's type has no such attribute (or
    // the enumeration no such position).
    BOOL SetBool(DWORD attr, BOOL value);
    BOOL SetInt(DWORD attr, LONG value);
    BOOL SetUInt(DWORD attr, ULONG value);
    BOOL SetLong(DWORD attr, LONGLONG value);
    BOOL SetDouble(DWORD attr, double value);
    BOOL SetEnum(DWORD attr, int position);
    BOOL SetString(DWORD attr, const WCHAR* value);
    BOOL SetAdjCoordinate(DWORD attr, const CST_AdjCoordinate& value);
    BOOL SetAdjAngle(DWORD attr, const CST_AdjAngle& value);
    BOOL SetTLTime(DWORD attr, const CST_TLTime& value);
    BOOL SetTLTimeAnimateValueTime(DWORD attr, const CST_TLTimeAnimateValueTime& value);

    // The value as written in the file (UTF-8), or null when absent.
    const char* GetAttributeText(DWORD attr) const;
    BOOL SetAttributeText(DWORD attr, std::string_view utf8);

    // Every attribute the element holds, in its order: the ones the table
    // knows, then the others as they were read. Names are the namespace URI
    // ("" for none) and the local name; values are the text as written (UTF-8).
    struct AttributeText
    {
        std::string ns;
        std::string local;
        std::string value;
    };
    std::vector<AttributeText> GetAttributeTexts() const;
    // The same, handed one by one to visit (namespace URI, local name,
    // value) without copying them.
    template <class Visit>
    void ForEachAttributeText(Visit&& visit) const
    {
        using Callee = std::remove_reference_t<Visit>;
        VisitAttributeTexts(
            const_cast<void*>(static_cast<const void*>(&visit)),
            [](void* callee, std::string_view ns, std::string_view local, std::string_view value) {
                (*static_cast<Callee*>(callee))(ns, local, value);
            });
    }

    // Text content of elements with simple content (a:t, dc:title ...).
    CQelStringW GetText() const;
    BOOL SetText(const WCHAR* text);
    const std::string& GetTextUtf8() const { return m_text ? *m_text : NoText(); }
    BOOL SetTextUtf8(std::string_view text);

    // Extension content the program does not interpret (p:ext, a:ext), kept as
    // XML text and written back unchanged.
    [[nodiscard]] BOOL HasMaintainData() const;
    CQelStringW GetMaintainData() const;
    // Moves the content out of the element.
    CQelStringW DetachMaintainElementList();
    // Sets the content; FALSE (and no change) when the text is not well-formed XML.
    [[nodiscard]] BOOL AttachMaintainData(const WCHAR* xml);

    // The mc:AlternateContent block (every branch, as text) the element was
    // read from, when its chosen branch held this element alone; null
    // otherwise.
    const std::string* GetAlternateBlock() const;
    // Writes the block in the element's place (the caller has checked that
    // the element is what the block's chosen branch holds).
    void WriteAsAlternateBlock(std::string block);

    // Numbers the program keeps with an element while it builds a tree (the
    // effect and direction of a generated time node); never written to a file.
    void SetValue(int key, LONG value);
    [[nodiscard]] BOOL GetValue(int key, LONG* value) const;

    ~CSDObject();
    CSDObject(const CSDObject&) = delete;
    CSDObject& operator=(const CSDObject&) = delete;
    // Elements live in the memory of their tree: delete (as the owners do)
    // ends the element and gives its memory back to the tree's arena.
    void operator delete(CSDObject* e, std::destroying_delete_t);

private:
    friend class CElementAccess;

    // An attribute value: NUL-terminated text in the part's XML or the arena.
    struct Attribute
    {
        uint32_t id;
        uint32_t size;
        const char* text;
        std::string_view Value() const { return std::string_view(text, size); }
    };
    struct Extra;

    CSDObject(ElementArena* arena, DWORD type, uint16_t typeIndex);
    static CSDObject* Make(ElementArena* arena, DWORD type, uint16_t typeIndex);
    static const std::string& NoText();
    const Attribute* FindValue(DWORD attr) const;
    const char* DefaultValue(DWORD attr) const;
    [[nodiscard]] BOOL StoreValue(DWORD attr, std::string_view value);
    void InsertAttribute(size_t pos, const Attribute& a);
    CSDObject* CopyInto(ElementArena* arena) const;
    void ReserveChildren(size_t count);
    void InsertChildAt(size_t pos, CSDObject* child);
    void EraseChildAt(size_t pos);
    CSDObject* CreateChild(DWORD type, bool replace);
    void Insert(CSDObject* child, bool replace);
    void Adopt(CSDObject* child);
    void Touch();
    void SetParent(CSDObject* parent) { m_up = reinterpret_cast<uintptr_t>(parent); }
    void SetRootPart(COOXMLPart* part) { m_up = part ? reinterpret_cast<uintptr_t>(part) | 1 : 0; }
    Extra& GetExtra();
    void VisitAttributeTexts(void* callee,
                             void (*call)(void*, std::string_view, std::string_view, std::string_view)) const;

    DWORD m_type;
    uint16_t m_typeIndex;
    uint16_t m_attrCount = 0;
    uint16_t m_attrCapacity = 0;
    uint32_t m_childCount = 0;
    uint32_t m_childCapacity = 0;
    uintptr_t m_up = 0; // the parent; for a root the part it belongs to, marked by the low bit
    ElementArena* m_arena;
    Attribute* m_attrs = nullptr;  // in the arena
    std::string* m_text = nullptr; // in the arena; null: no text
    std::unique_ptr<Extra> m_extra;
    CSDObject** m_children = nullptr; // in the arena
};

// The XML of an element and its content, standing alone (with its
// declaration and the namespaces it uses declared on it).
std::string ElementXml(const CSDObject* e);

} // namespace OOXML
