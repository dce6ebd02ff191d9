/*
 * Ties engine start and stop to GoogleTest's global set-up and tear-down; the deck-only
 * environment stops nothing.
 */
#include "tests/support/engines.h"

#include "app/startup/engines.h"

namespace QelTest {

void EnginesEnvironment::SetUp()
{
    ASSERT_EQ(StartEngines(), 1) << "a service the engines need is missing (see standard error)";
}

void EnginesEnvironment::TearDown()
{
    StopEngines();
}

void DeckEnginesEnvironment::SetUp()
{
    StartDeckEngines();
}

} // namespace QelTest
