#include "tests/formats/modelenvironment.h"

namespace {

// Document models for the tests of animated text and timing: headless
// dialogs, the shape engine, and the engines and font caches released after
// the last test.
const auto* const g_animationEnvironment =
    ::testing::AddGlobalTestEnvironment(new FormatsTest::ModelEnvironment);

} // namespace
