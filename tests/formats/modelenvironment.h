// The environment of test programs that build document models: headless
// message boxes, the shape engine started at document units, and, after the
// last test, the engines and the caches of the drawing and font layers
// released, so that the leak checker sees only what the code under test left.
#pragma once

#include "platform/gdiplus/startup.h"
#include "platform/ui/ui.h"
#include "shape/form/formsloader.h"
#include "shape/form/shapeengine.h"
#include "text/edit/textengineshutdown.h"

#include <gtest/gtest.h>

namespace FormatsTest {

struct ModelEnvironment : ::testing::Environment
{
    void SetUp() override
    {
        QelUiSetHeadless(true);
        Qel::Shape::ShapeEngine::Instance()->Initialize(Qel::Memory::SharePtr<Qel::Shape::FormsLoader>(),
                                                        914400.0f, CQelStringW(u"/nowhere"), nullptr);
    }
    void TearDown() override
    {
        Qel::Shape::ShapeEngine::Instance()->Uninitialize();
        ShutDownTextEngine();
        Qel::Gdiplus::ReleaseCaches();
    }
};

} // namespace FormatsTest
