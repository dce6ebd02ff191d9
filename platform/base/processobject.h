// Process-wide named objects: one object per key per process, shared by every
// caller that asks for the key. The registry counts holders but never
// destroys objects; the last holder does that itself.
#pragma once

#include "platform/base/wintypes.h"

using QelProcessObjectCreateFn = void* (*)();

// Returns the object registered under the key. When there is none, calls
// create once and registers its result (a null result registers nothing).
// Each successful call makes the caller a holder.
void* QelCreateProcessObject(const WCHAR* key, QelProcessObjectCreateFn create);
// The object under the key, or null; does not make the caller a holder.
void* QelGetProcessObject(const WCHAR* key);
// Drops one hold and returns the holders left; at 0 the key is unregistered
// and the caller destroys the object. An unknown key gives 0.
LONG QelReleaseProcessObject(const WCHAR* key);
// Unregisters the key whatever its count; the caller destroys the object.
// FALSE when the key was not registered.
BOOL QelRemoveProcessObject(const WCHAR* key);
