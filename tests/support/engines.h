// The engines started once for a whole test program, as a GoogleTest
// environment: a test program whose cases all need them registers one in a
// source of its own,
//
//   static ::testing::Environment* const engines =
//       ::testing::AddGlobalTestEnvironment(new QelTest::EnginesEnvironment);
//
// (GoogleTest owns the environment), and its cases start nothing themselves.
// The starts are the program's own (app/startup/engines.h).
#pragma once

#include <gtest/gtest.h>

namespace QelTest {

// Every engine, as the viewer starts them (StartEngines), stopped after the
// last case; a missing service fails the program's first case.
class EnginesEnvironment : public ::testing::Environment
{
public:
    void SetUp() override;
    void TearDown() override;
};

// Reading and writing decks only (StartDeckEngines): the shape, text, table,
// editor and document engines and the element readers and writers.
class DeckEnginesEnvironment : public ::testing::Environment
{
public:
    void SetUp() override;
};

} // namespace QelTest
