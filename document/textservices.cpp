#include "document/textservices.h"

namespace {
ZorTextServices* g_textServices = nullptr;
} // namespace

ZorTextServices* GetTextServices()
{
    return g_textServices;
}

void SetTextServices(ZorTextServices* services)
{
    g_textServices = services;
}
