/*
 * Holds the constant table of built-in transitions and the lookups over it. A row ties an id to
 * the values of its record and to the factory of its class. The catalog walks the rows by index to
 * create its objects, while records are filled by searching for the id.
 */
#include "animation/transitions/transitiontable.h"

#include "animation/transitions/cliptransitions.h"
#include "animation/transitions/crafttransitions.h"

namespace Stsa {

// Row order is the order of registration, not of ids: id 4 comes first, so moving a row changes
// what the catalog's IdAt() returns. Ids must differ, as a search stops at the first match. Each
// description id is the name id plus 500, such as 16002 and 16502.
const TransitionRow kTransitionRows[] = {
    {4, 0, 0xFF, 16002, 16502, &MakeTransition<CWipeTransition>},
    {1, 1, 0x0F, 16003, 16503, &MakeTransition<CPushTransition>},
    {12, 1, 0, 16004, 16504, &MakeTransition<CDissolveTransition>},
    {13, 1, 0, 16005, 16505, &MakeTransition<CFadeInTransition>},
    {2, 1, 0xFF, 16006, 16506, &MakeTransition<CSlideTransition>},
    {3, 1, 0xFF, 16007, 16507, &MakeTransition<CSlideInTransition>},
    {7, 0, 0x300, 16008, 16508, &MakeTransition<CVerticalSplitTransition>},
    {8, 0, 0x300, 16009, 16509, &MakeTransition<CHorzSplitTransition>},
    {9, 0, 0x300, 16010, 16510, &MakeTransition<CFourBoxWipeTransition>},
    {18, 0, 0xC00, 16011, 16511, &MakeTransition<CBlindsTransition>},
    {19, 1, 0xC00, 16012, 16512, &MakeTransition<CBrushTransition>},
    {5, 0, 0xF0, 16013, 16513, &MakeTransition<CBoxWipeTransition>},
    {20, 0, 0, 16014, 16514, &MakeTransition<CCircularTransition>},
    {21, 0, 0, 16015, 16515, &MakeTransition<CDiamondTransition>},
    {22, 0, 0, 16016, 16516, &MakeTransition<CClockwiseTransition>},
    {23, 0, 0, 16017, 16517, &MakeTransition<CVTypeTransition>},
    {6, 0, 0xC00, 16018, 16518, &MakeTransition<CMosaicTransition>},
    {11, 0, 0xF0, 16019, 16519, &MakeTransition<CClockWipeTransition>},
    {14, 0, 0, 16020, 16520, &MakeTransition<CScatterTransition>},
    {17, 0, 0xC00, 16021, 16521, &MakeTransition<CThreadTransition>},
    {10, 0, 0x0C, 16022, 16522, &MakeTransition<CWaveTransition>},
    {15, 0, 0, 16023, 16523, &MakeTransition<CCutTransition>},
    {16, 1, 0, 16024, 16524, &MakeTransition<CCutToBackTransition>},
    {24, 0, 0x300, 16025, 16525, &MakeTransition<CSquareTransition>},
    {kRandomTransitionId, 1, 0, 16026, 16526, &MakeTransition<CRandomTransition>},
};

int TransitionRowCount()
{
    // Taken from the array itself, so a new row is counted without another change.
    return int(sizeof(kTransitionRows) / sizeof(kTransitionRows[0]));
}

const TransitionRow& TransitionRowAt(int index)
{
    // The index is not checked: it must be from 0 to below TransitionRowCount().
    return kTransitionRows[index];
}

const TransitionRow* FindTransitionRow(int id)
{
    for (const TransitionRow& row : kTransitionRows)
        if (row.id == id) return &row;
    // A found row points into the static table, so it stays valid and is not the caller's to
    // delete.
    return nullptr;
}

int FillTransitionInfo(int id, TransitionInfo* info)
{
    const TransitionRow* row = FindTransitionRow(id);
    // On failure the record keeps whatever the caller had in it.
    if (!row || !info) return 0;
    *info = TransitionInfo{row->id,     row->kind,         row->optionMask, kBuiltinTransitionFrames,
                           row->nameId, row->descriptionId};
    return 1;
}

} // namespace Stsa
