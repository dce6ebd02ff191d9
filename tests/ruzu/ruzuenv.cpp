#include "platform/win/resource.h"
#include "tests/formats/modelenvironment.h"

namespace RuzuTestEnvironment {

// Document models, headless windows, the shape engine at document units and
// the program's string table (the end page's line, the window's title).
struct RuzuEnvironment : FormatsTest::ModelEnvironment
{
    void SetUp() override
    {
        FormatsTest::ModelEnvironment::SetUp();
        QelLoadProgramStringTable();
    }
};

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new RuzuEnvironment);

} // namespace RuzuTestEnvironment
