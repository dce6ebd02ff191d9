/*
 * Moves text objects into and out of nested parameter sets. Saving prepares the target set first,
 * then merges in an object's own items or hands a sub-set to the member's Save; loading goes the
 * other way. Nothing is rolled back, so a failed merge leaves a target already emptied.
 */
#include "text/fonts/textparameterset.h"

#include "platform/base/error.h"

BOOL PrepareTextSet(CQelParameterSet& holder, DWORD classId)
{
    if (holder.Get()) {
        holder->Reset(classId);
        return TRUE;
    }
    IQelParameterSet* set = CreateParameterSet(classId); // error 2 when it fails
    holder.Attach(set);
    return set ? TRUE : FALSE;
}

BOOL SaveOwnSet(CQelParameterSet& holder, DWORD classId, const CQelParameterSet& own)
{
    if (!PrepareTextSet(holder, classId)) return FALSE;
    // Without an own set the save still succeeds, leaving an empty set with the class id.
    return !own.Get() || holder->Merge(own.Get());
}

BOOL LoadOwnSet(const CQelParameterSet& holder, DWORD classId, CQelParameterSet& own)
{
    // Checked before the reset, so an empty holder leaves own untouched.
    if (!holder.Get()) return FALSE;
    if (own.Get())
        own->Reset(classId);
    else if (!PrepareTextSet(own, classId))
        return FALSE;
    return own->Merge(holder.Get());
}

int SaveTextMember(const CQelParameterSet& set, DWORD key, DWORD classId, IZorTextParameterSet& member)
{
    if (!set.Get()) return 0;
    CQelParameterSet sub(set->GetSubSet(key));
    if (sub.Get())
        sub->Reset(classId);
    else
        sub = set->CreateSubSet(key, classId);
    if (!sub.Get()) return 0;
    return member.Save(sub);
}

int LoadTextMember(const CQelParameterSet& set, DWORD key, IZorTextParameterSet& member)
{
    const CQelParameterSet sub(set.Get() ? set->GetSubSet(key) : nullptr);
    if (!sub.Get()) return 1;
    return member.Load(sub);
}

IQelParameterArray* ZorTextArrayForSave(const CQelParameterSet& set, DWORD key, int count)
{
    if (!set.Get() || count < 0) return nullptr;
    // A failed resize gives null rather than creating a replacement array.
    if (IQelParameterArray* array = set->GetArray(key)) return array->SetCount(count) ? array : nullptr;
    return set->CreateArray(key, count);
}
