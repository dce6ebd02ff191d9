#include "platform/registry/registry.h"
#include "print/job/printservice.h"
#include "tests/formats/modelenvironment.h"
#include "tests/print/printtestsupport.h"

namespace {

// Document models, headless dialogs, the printing layer behind every marker
// and the user's settings in a private file.
struct PrintEnvironment : FormatsTest::ModelEnvironment
{
    void SetUp() override
    {
        FormatsTest::ModelEnvironment::SetUp();
        QelRegistrySetFiles(PrintTest::TempFolder() + "/registry", "");
        RegisterPrintService();
    }
    void TearDown() override
    {
        QelRegistrySetFiles({}, {});
        FormatsTest::ModelEnvironment::TearDown();
    }
};

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new PrintEnvironment);

} // namespace
