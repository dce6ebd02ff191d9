// Small helpers of the records that hold values through shared handles.
#pragma once

#include "foundation/memory/shareptr.h"

#include <memory>

// Replaces the handle by a new one on the owned object unless the handle
// already holds that object; whatever the handle does not keep is destroyed.
template <class T, class U>
void AdoptUnlessHeld(Qel::Memory::SharePtr<T>& handle, std::unique_ptr<U> value)
{
    if (value && handle.Get() == value.get()) {
        value.release();
        return;
    }
    handle = Qel::Memory::SharePtr<T>::Adopt(std::unique_ptr<T>(std::move(value)));
}
