/*
 * Registers the window messages first, then creates the animation engine by asking for its
 * instance.
 */
#include "app/startup/programstatics.h"

#include "animation/shapeanimationengine.h"
#include "frame/core/registeredmessages.h"

void BuildProgramStatics()
{
    RegisterProgramMessages();
    Stsa::CShapeAnimationEngine::Instance();
}
