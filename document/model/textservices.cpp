/*
 * Holds two replaceable hooks in file-level pointers, the text services and the maker of body
 * properties; each lookup falls back to the text model's own while its pointer is null.
 */
#include "document/model/textservices.h"

#include "text/model/docbodyprops.h"

namespace {
ZorTextServices* g_textServices = nullptr;
TextBodyPropertiesMaker g_bodyPropertiesMaker = nullptr;
} // namespace

ZorTextServices* GetTextServices()
{
    return g_textServices ? g_textServices : TextObjectTextServices();
}

void SetTextServices(ZorTextServices* services)
{
    g_textServices = services;
}

std::unique_ptr<IZorTextBodyProperties> NewTextBodyProperties()
{
    return g_bodyPropertiesMaker ? g_bodyPropertiesMaker() : std::make_unique<CZorDocTextBodyProperties>();
}

void SetTextBodyPropertiesMaker(TextBodyPropertiesMaker maker)
{
    g_bodyPropertiesMaker = maker;
}
