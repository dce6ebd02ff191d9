/*
 * Translates between catalogue ids and file texts by searching two constant tables from the front;
 * an unknown id gives an empty text and an unknown text gives 0. Callers reach the virtual methods
 * through a process-wide pointer that starts at the built-in table and can be replaced, also by
 * null, so the pointer has to be tested before use.
 */
#include "document/model/exttransitions.h"

#include "platform/base/convert.h"

#include <string_view>

namespace {

// The extended transitions of the catalogue, by id. Ids below 25 are
// built-in kinds; the others are the transitions the table adds.
struct ExtendedTransition
{
    int id;
    const char* type;
};

// Splits the table in two: ids 10 and 11 convert like the others, but GetAdditionalTypeCount and
// GetAdditionalTypeId pass over them.
constexpr int kFirstAdditionalTransitionId = 25;

constexpr ExtendedTransition kTransitions[] = {
    {10, "softWipe"}, {11, "clock"},    {25, "vortex"}, {26, "ripple"},  {27, "honeycomb"},
    {28, "glitter"},  {29, "shred"},    {30, "switch"}, {31, "flip"},    {32, "gallery"},
    {33, "cube"},     {34, "doors"},    {35, "box"},    {36, "flash"},   {37, "ferris"},
    {38, "conveyor"}, {39, "pan"},      {40, "reveal"}, {41, "warp"},    {42, "flythrough"},
    {43, "prism"},    {44, "curtains"}, {45, "wind"},   {46, "origami"}, {47, "fracture"},
};

// The attribute texts and the options they stand for (the option is the
// attribute id).
struct ExtendedAttribute
{
    int option;
    const char* text;
};

// Every option is a single bit, yet the lookup compares whole values: 1 finds "r", while 3 matches
// no entry and gives an empty text.
constexpr ExtendedAttribute kAttributes[] = {
    {1, "r"},   {2, "l"},    {4, "d"},    {8, "u"},     {16, "rd"},     {32, "lu"},
    {64, "ld"}, {128, "ru"}, {256, "in"}, {512, "out"}, {1024, "horz"}, {2048, "vert"},
};

const ExtendedTransition* FindTransition(int id)
{
    for (const ExtendedTransition& t : kTransitions)
        if (t.id == id) return &t;
    return nullptr;
}

const ExtendedTransitionTable kDefaultTable;
const ExtendedTransitionTable* g_table = &kDefaultTable;

} // namespace

int ExtendedTransitionTable::IsExportExtendedType(int transitionId, int) const
{
    // The option plays no part here; being in the table is enough.
    return FindTransition(transitionId) ? 1 : 0;
}

int ExtendedTransitionTable::IsExtTransitionTypeSupported(int transitionId) const
{
    return FindTransition(transitionId) ? 1 : 0;
}

CQelStringW ExtendedTransitionTable::ConvertXmlTransitionIDToString(int transitionId) const
{
    const ExtendedTransition* t = FindTransition(transitionId);
    return t ? CQelStringW(QelUtf8ToUtf16(t->type).c_str()) : CQelStringW();
}

CQelStringW ExtendedTransitionTable::ConvertXmlAttributeIDToString(int, int option) const
{
    for (const ExtendedAttribute& a : kAttributes)
        if (a.option == option) return CQelStringW(QelUtf8ToUtf16(a.text).c_str());
    return CQelStringW();
}

int ExtendedTransitionTable::ConvertXmlStringToTransitionID(const CQelStringW& type) const
{
    const std::string text = QelUtf16ToUtf8(type.GetString());
    // The match is exact, letter case included: "vortex" gives 25 and "Vortex" gives 0.
    for (const ExtendedTransition& t : kTransitions)
        if (text == t.type) return t.id;
    return 0;
}

int ExtendedTransitionTable::ConvertXmlStringToAttributeID(const CQelStringW& attribute) const
{
    const std::string text = QelUtf16ToUtf8(attribute.GetString());
    for (const ExtendedAttribute& a : kAttributes)
        if (text == a.text) return a.option;
    return 0;
}

int ExtendedTransitionTable::ConvertExtRuzuAttributeToSlideDirection(int, int attributeId) const
{
    // Attribute ids and options are the same numbers, so the id passes through unchanged, even one
    // the attribute table does not list.
    return attributeId;
}

int ExtendedTransitionTable::GetAdditionalTypeCount() const
{
    int count = 0;
    for (const ExtendedTransition& t : kTransitions)
        if (t.id >= kFirstAdditionalTransitionId) ++count;
    return count;
}

int ExtendedTransitionTable::GetAdditionalTypeId(int index) const
{
    // The id test comes first, so the index counts down only on entries from 25 up. Index 0 passes
    // over 10 and 11 and returns 25, index 2 returns 27 and index 22 returns 47; 23 runs off the
    // end and gives 0.
    for (const ExtendedTransition& t : kTransitions)
        if (t.id >= kFirstAdditionalTransitionId && index-- == 0) return t.id;
    return 0;
}

const ExtendedTransitionTable* GetExtendedTransitionTable()
{
    return g_table;
}

void SetExtendedTransitionTable(const ExtendedTransitionTable* table)
{
    g_table = table;
}
