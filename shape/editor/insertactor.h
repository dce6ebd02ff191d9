// The object through which an editor's gesture changes the document: one
// operation per kind of change, so that an application can put its own in
// place of the library's and wrap each change in an undo step.
#pragma once

#include "foundation/memory/shareptr.h"
#include "foundation/type/uncopyable.h"

namespace Qel::Shape {
class Form;
}

namespace Qel::Shape::Editor {

class InsertActor : Qel::Type::Uncopyable
{
public:
    virtual ~InsertActor() = default;
    // The number of entries of the list the actor works on.
    virtual int GetEntryCount() const = 0;
    // A new form the editor made goes into the list the actor works on.
    virtual void InsertForm(const Memory::SharePtr<Form>& form) = 0;
};

} // namespace Qel::Shape::Editor
