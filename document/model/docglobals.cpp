/*
 * Holds the process-wide pointer to the registered settings object and routes the building of
 * default text through it, with a local fallback.
 */
#include "document/model/docglobals.h"

#include "document/model/doctextbody.h"
#include "document/model/textservices.h"

namespace {
IZorDocGlobals* g_globals = nullptr;
} // namespace

IZorDocGlobals* GetDocGlobals()
{
    return g_globals;
}

void SetDocGlobals(IZorDocGlobals* globals)
{
    g_globals = globals;
}

std::unique_ptr<DocTextBody>
BuildDefaultText(bool textBox, const Qel::Memory::SharePtr<IZorTextBodyProperties>& bodyProperties,
                 const Qel::Memory::SharePtr<IZorTextStyles>& listStyle)
{
    // Once a builder is registered its answer is final: a null from it is returned as it is,
    // without the fallback below.
    if (g_globals) return g_globals->BuildDefaultText(textBox, bodyProperties, listStyle);
    std::unique_ptr<DocTextBody> body = std::make_unique<DocTextBody>();
    if (bodyProperties.Get()) body->SetBodyProperties(bodyProperties->Clone());
    if (listStyle.Get()) body->SetListStyle(listStyle->Clone());
    return body;
}
