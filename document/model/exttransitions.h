// The extended transitions: transitions of the program's own catalogue that
// the standard markup cannot name. They travel in files as an extension
// element with a type text and an attribute text. This table converts both
// ways between those texts and the catalogue's transition ids and options,
// and says which transitions must be written as an extension.
//
// The process keeps one table, installed on first use; another one can be
// put in its place (null: none, as when the catalogue has no extended
// transitions), and writers then fall back to standard markup.
#pragma once

#include "foundation/string/qelstring.h"

class ExtendedTransitionTable
{
public:
    virtual ~ExtendedTransitionTable() = default;
    // 1 when the transition with this option must be written as an extension.
    virtual int IsExportExtendedType(int transitionId, int option) const;
    // Non-zero when the table can name the transition.
    virtual int IsExtTransitionTypeSupported(int transitionId) const;
    // The type text of a transition (empty when unknown).
    virtual CQelStringW ConvertXmlTransitionIDToString(int transitionId) const;
    // The attribute text of a transition's option (empty for none).
    virtual CQelStringW ConvertXmlAttributeIDToString(int transitionId, int option) const;
    // The transition id of a type text; 0 when unknown.
    virtual int ConvertXmlStringToTransitionID(const CQelStringW& type) const;
    // The attribute id of an attribute text; 0 for none or unknown.
    virtual int ConvertXmlStringToAttributeID(const CQelStringW& attribute) const;
    // The option of a transition given an attribute id.
    virtual int ConvertExtRuzuAttributeToSlideDirection(int transitionId, int attributeId) const;
    // The transitions the table adds to the built-in ones of the catalogue,
    // in their order (the table also names built-in kinds that the standard
    // markup cannot express; those are not counted).
    virtual int GetAdditionalTypeCount() const;
    // The id of the one at the index; 0 when the index is out of range.
    virtual int GetAdditionalTypeId(int index) const;
};

// The process's table (null when none is installed).
const ExtendedTransitionTable* GetExtendedTransitionTable();
// Installs another table (null removes it); the caller keeps it alive.
void SetExtendedTransitionTable(const ExtendedTransitionTable* table);
