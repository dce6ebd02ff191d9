// The text engine's process-wide objects (the interned formats, the
// formatter, the font manager, ...): each a named process object keyed by
// its class's type name, made on first use by its create callback and
// released by the engine's shut-down (or at exit). An object that cannot be
// made ends the program with a message: nothing in the text engine can go on
// without it.
#pragma once

#include "foundation/process/qelprocessobjectgetter.h"

#include <typeinfo>

// Writes which object could not be made and ends the program.
[[noreturn]] void TextEngineObjectMissing(const std::type_info& type);

// The getter of T's process object; the first call's create callback is the
// one used.
template <class T>
CQelProcessObjectGetter& TextEngineGetter(QelProcessObjectNewFn create)
{
    static CQelProcessObjectGetter getter(typeid(T), create, &QelDeleteProcessObject<T>);
    return getter;
}

// The object, made on first use; never null.
template <class T>
T* TextEngineInstance(QelProcessObjectNewFn create)
{
    void* object = TextEngineGetter<T>(create).Get();
    if (!object) TextEngineObjectMissing(typeid(T));
    return static_cast<T*>(object);
}

// Removes and destroys the object (making it first when it was never used);
// a later use makes a new one.
template <class T>
void ReleaseTextEngineObject(QelProcessObjectNewFn create)
{
    TextEngineGetter<T>(create).RemoveObject();
}

// The engine's shut-down, which releases them all in order, is
// ShutDownTextEngine (text/edit/textengineshutdown.h).
