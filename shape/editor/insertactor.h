// The object through which an editor's gesture changes the document: one
// operation per kind of change, so that an application can put its own in
// place of the library's and wrap each change in an undo step.
#pragma once

#include "foundation/type/uncopyable.h"

namespace Qel::Shape::Editor {

class InsertActor : Qel::Type::Uncopyable
{
public:
    virtual ~InsertActor() = default;
    // The number of entries of the list the actor works on.
    virtual int GetEntryCount() const = 0;
    virtual void OnInsert(int value) = 0;
};

} // namespace Qel::Shape::Editor
