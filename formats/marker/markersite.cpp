/*
 * Keeps one program-wide pair of text-editing pointers, replaced together by the setter and
 * returned as they are; both start out null.
 */
#include "formats/marker/markersite.h"

namespace {

IZorTextEditController* g_openController = nullptr;
IZorSiteTextEditor* g_openEditor = nullptr;

} // namespace

void SetZorOpenTextEditing(IZorTextEditController* controller, IZorSiteTextEditor* editor)
{
    g_openController = controller;
    g_openEditor = editor;
}

IZorTextEditController* GetZorOpenTextEditController()
{
    return g_openController;
}

IZorSiteTextEditor* GetZorOpenSiteTextEditor()
{
    return g_openEditor;
}
