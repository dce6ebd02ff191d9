// Tests that need the shape engine's default theme initialise the engine for
// their own time.
#pragma once

#include "shape/form/formsloader.h"
#include "shape/form/shapeengine.h"

#include <gtest/gtest.h>

namespace Qel::Shape::Testing {

class EngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ShapeEngine::Instance()->Initialize(Memory::SharePtr<FormsLoader>(), 914400.0f, CQelStringW(),
                                            nullptr);
    }
    void TearDown() override { ShapeEngine::Instance()->Uninitialize(); }
};

} // namespace Qel::Shape::Testing
