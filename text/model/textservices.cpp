/*
 * Keeps the registered engine services, edit services and animation painter factory in three
 * file-local pointers that start null. Each setter replaces the earlier value without releasing
 * it, so a registered object must outlive its registration; passing null withdraws it.
 */
#include "text/model/textservices.h"

namespace {

// UI thread only, like the text engine.
IZorTextEngineServices* g_engine = nullptr;
IZorTextEditServices* g_edit = nullptr;
TextAnimationPainterFactory g_animationPainter = nullptr;

} // namespace

void SetTextEngineServices(IZorTextEngineServices* services)
{
    g_engine = services;
}

IZorTextEngineServices* GetTextEngineServices()
{
    return g_engine;
}

void SetTextEditServices(IZorTextEditServices* services)
{
    g_edit = services;
}

IZorTextEditServices* GetTextEditServices()
{
    return g_edit;
}

void SetTextAnimationPainterFactory(TextAnimationPainterFactory factory)
{
    g_animationPainter = factory;
}

TextAnimationPainterFactory GetTextAnimationPainterFactory()
{
    return g_animationPainter;
}
