/*
 * Forwards to the opened toolkit; headless or with a null window, answers null.
 */
#include "platform/ui/threadsurface.h"

#include "platform/ui/toolkit.h"

std::unique_ptr<IQelThreadSurface> QelOpenThreadSurface(HWND window)
{
    IQelUiToolkit* toolkit = QelUiToolkit();
    return toolkit && window ? toolkit->OpenThreadSurface(window) : nullptr;
}
