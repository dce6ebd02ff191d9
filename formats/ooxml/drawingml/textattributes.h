// The attributes of the DrawingML text elements (bodyPr, pPr, rPr) kept in
// a text record's parameter set: one rule per attribute says under which key
// and in which form its value is stored. Read stores only what is present;
// Write writes only what is stored.
#pragma once

#include "foundation/params/qelparameterset.h"
#include "ooxml/sdobject.h"

#include <span>

namespace DrawingTextAttributes {

enum class AttrKind
{
    Signed,   // 32-bit signed (PARAM_LONG)
    Int32,    // 32-bit signed (PARAM_INT32)
    Bool,     // 0 or 1 (PARAM_UINT8)
    Code,     // position in the attribute's enumeration (PARAM_UINT16)
    Small,    // small unsigned number (PARAM_UINT16)
    Unsigned, // 32-bit unsigned (PARAM_ULONG)
    Text,
};

struct AttrRule
{
    DWORD key;
    DWORD attribute;
    AttrKind kind;
};

bool HasAttributeKey(const CQelParameterSet& set, DWORD key);
void ReadAttribute(const OOXML::CSDObject* element, const CQelParameterSet& set, const AttrRule& rule);
void WriteAttribute(const CQelParameterSet& set, OOXML::CSDObject* element, const AttrRule& rule);
void ReadAttributes(const OOXML::CSDObject* element, const CQelParameterSet& set,
                    std::span<const AttrRule> rules);
void WriteAttributes(const CQelParameterSet& set, OOXML::CSDObject* element, std::span<const AttrRule> rules);

} // namespace DrawingTextAttributes
