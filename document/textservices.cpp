/*
 * Keeps one replaceable text service pointer; while it is null, TextObjectTextServices answers
 * instead.
 */
#include "document/textservices.h"

namespace {
ZorTextServices* g_textServices = nullptr;
} // namespace

ZorTextServices* GetTextServices()
{
    return g_textServices ? g_textServices : TextObjectTextServices();
}

void SetTextServices(ZorTextServices* services)
{
    g_textServices = services;
}
