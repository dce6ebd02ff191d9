/*
 * Moves attribute values between an XML element and a parameter set, driven by tables of rules.
 * Each rule's kind picks both the typed accessor of the element and the storage type in the set,
 * so reading and writing have to treat a kind alike. An attribute that is absent or does not parse
 * leaves its key unset, and an unset key is not written, which keeps "not given" apart from zero
 * or false.
 */
#include "formats/ooxml/drawingml/textattributes.h"

#include <algorithm>
#include <iterator>

using OOXMLElement = OOXML::CSDObject;

namespace DrawingTextAttributes {

bool HasAttributeKey(const CQelParameterSet& set, DWORD key)
{
    return set.Get() && set->HasItem(key);
}

namespace {

// Stores a short ASCII value (a language, a name) widened on the stack;
// false for an empty, long or non-ASCII one.
bool SetShortAscii(const CQelParameterSet& set, DWORD key, const char* text)
{
    // Room for 63 characters and the terminator: a text of 63 fits, while the 64th character makes
    // the function return false.
    WCHAR units[64];
    size_t n = 0;
    for (; text && text[n]; ++n) {
        if (n + 1 == std::size(units) || static_cast<unsigned char>(text[n]) >= 0x80) return false;
        units[n] = WCHAR(text[n]);
    }
    // A null or empty text stores nothing here; the caller then takes the general string path.
    if (n == 0) return false;
    units[n] = 0;
    ParamSetString(set, key, units);
    return true;
}

} // namespace

void ReadAttribute(const OOXMLElement* element, const CQelParameterSet& set, const AttrRule& rule)
{
    if (!element->HasAttribute(rule.attribute)) return;
    switch (rule.kind) {
    case AttrKind::Signed:
    case AttrKind::Int32: {
        LONG value = 0;
        // The key is set on a successful parse alone, so a malformed number counts as not given
        // instead of as 0.
        if (element->GetInt(rule.attribute, &value))
            ParamSetInt(set, rule.key, value, rule.kind == AttrKind::Signed ? PARAM_LONG : PARAM_INT32);
        break;
    }
    case AttrKind::Bool: {
        BOOL value = FALSE;
        if (element->GetBool(rule.attribute, &value)) ParamSetInt(set, rule.key, value ? 1 : 0, PARAM_UINT8);
        break;
    }
    case AttrKind::Code: {
        int value = 0;
        if (element->GetEnum(rule.attribute, &value)) ParamSetInt(set, rule.key, value, PARAM_UINT16);
        break;
    }
    case AttrKind::Small:
    case AttrKind::Unsigned: {
        ULONG value = 0;
        // The value passes through LONG and is cast back to ULONG on writing, so 4294967295
        // travels as -1 and comes out unchanged.
        if (element->GetUInt(rule.attribute, &value))
            ParamSetInt(set, rule.key, LONG(value),
                        rule.kind == AttrKind::Small ? PARAM_UINT16 : PARAM_ULONG);
        break;
    }
    case AttrKind::Text: {
        // Short ASCII values skip the making of a string object; whatever that path refuses is
        // read again in full below.
        if (SetShortAscii(set, rule.key, element->GetAttributeText(rule.attribute))) break;
        CQelStringW value;
        if (element->GetString(rule.attribute, &value)) ParamSetString(set, rule.key, value.GetString());
        break;
    }
    }
}

void WriteAttribute(const CQelParameterSet& set, OOXMLElement* element, const AttrRule& rule)
{
    if (!HasAttributeKey(set, rule.key)) return;
    const LONG value = ParamGetInt(set, rule.key);
    switch (rule.kind) {
    case AttrKind::Signed:
    case AttrKind::Int32:
        element->SetInt(rule.attribute, value);
        break;
    case AttrKind::Bool:
        element->SetBool(rule.attribute, value != 0);
        break;
    case AttrKind::Code:
        element->SetEnum(rule.attribute, int(value));
        break;
    case AttrKind::Small:
    case AttrKind::Unsigned:
        element->SetUInt(rule.attribute, ULONG(value));
        break;
    case AttrKind::Text:
        if (const WCHAR* text = ParamGetString(set, rule.key)) element->SetString(rule.attribute, text);
        break;
    }
}

void ReadAttributes(const OOXMLElement* element, const CQelParameterSet& set, std::span<const AttrRule> rules)
{
    if (!element || !set.Get()) return;
    // An element holds a few of the many attributes the rules name: the
    // rules are matched against the ones it holds, in the rules' order.
    DWORD held[16];
    size_t count = 0;
    element->ForEachAttributeId([&](DWORD id) {
        // Counting goes on past the array's end without storing, so a count above 16 tells that
        // the list of held ids is incomplete.
        if (count < std::size(held)) held[count] = id;
        ++count;
    });
    if (count > std::size(held)) {
        // With an incomplete list the search below would miss attributes, so each rule asks the
        // element itself.
        for (const AttrRule& rule : rules)
            ReadAttribute(element, set, rule);
        return;
    }
    for (const AttrRule& rule : rules)
        if (std::find(held, held + count, rule.attribute) != held + count) ReadAttribute(element, set, rule);
}

void WriteAttributes(const CQelParameterSet& set, OOXMLElement* element, std::span<const AttrRule> rules)
{
    if (!element) return;
    for (const AttrRule& rule : rules)
        WriteAttribute(set, element, rule);
}

} // namespace DrawingTextAttributes
