/*
 * Registers the model environment during static initialization, before tests run.
 */
#include "tests/formats/modelenvironment.h"

namespace {

// GoogleTest owns and deletes the environment.
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new FormatsTest::ModelEnvironment);

} // namespace
