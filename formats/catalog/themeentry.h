// One entry of a theme list: where the theme comes from (empty for the
// built-in theme), its name, and an object held with the entry (shared by
// copies of the entry; the last entry that lets go deletes it).
#pragma once

#include "foundation/memory/shareptr.h"
#include "foundation/string/qelstring.h"

// The object a theme entry holds; its owner gives it its meaning.
class ThemeEntryObject
{
public:
    virtual ~ThemeEntryObject() = default;
};

struct ThemeEntry
{
    CQelStringW source;
    CQelStringW name;
    Qel::Memory::SharePtr<ThemeEntryObject> object;
};
