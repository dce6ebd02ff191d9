// The random numbers of a show: random effects, their directions and random
// transitions draw from one generator the show owns, seeded from the clock
// unless a test gives it a seed, so that nothing depends on the C library's
// global generator.
#pragma once

#include <cstdint>
#include <random>

namespace Stsa {

class CAnimationRandom
{
public:
    // Seeded from the clock.
    CAnimationRandom();
    explicit CAnimationRandom(uint32_t seed) : m_engine(seed) {}

    void Seed(uint32_t seed) { m_engine.seed(seed); }
    // A number from 0 to below the bound; 0 for a bound of 0 or less.
    int Below(int bound);

private:
    std::mt19937 m_engine;
};

} // namespace Stsa
