/*
 * Draws uniform integers from a Mersenne Twister seeded with the low 32 bits of the system clock's
 * count.
 */
#include "animation/core/animationrandom.h"

#include <chrono>

namespace Stsa {

CAnimationRandom::CAnimationRandom()
    : m_engine(static_cast<uint32_t>(std::chrono::system_clock::now().time_since_epoch().count()))
{}

int CAnimationRandom::Below(int bound)
{
    if (bound <= 0) return 0;
    return std::uniform_int_distribution<int>(0, bound - 1)(m_engine);
}

} // namespace Stsa
