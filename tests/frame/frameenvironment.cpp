// The program loads the item descriptors of its commands before any bar,
// menu or pane asks for an item; so do these tests, whatever order they run
// in: records made before the descriptors are loaded keep none, and a test
// that makes the first record of a command would otherwise change the kind
// of item every later test gets for it.
#include "frame/controls/commandinfo.h"

#include <gtest/gtest.h>

namespace {

class FrameEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { GetCommandInfoRegistry()->LoadCtrlItemDescs(); }
};

// The test framework owns the environment.
[[maybe_unused]] ::testing::Environment* const g_frameEnvironment =
    ::testing::AddGlobalTestEnvironment(new FrameEnvironment);

} // namespace
