// State that one thread owns: the first thread that asks becomes its owner,
// and every later use asks again, so that a use from another thread breaks
// an invariant (QEL_ASSERT(owner.Here())) instead of racing in silence.
#pragma once

#include <atomic>
#include <thread>

class QelOneThread
{
public:
    // True on the owning thread (the first one to ask).
    bool Here()
    {
        const std::thread::id self = std::this_thread::get_id();
        std::thread::id owner{};
        return m_owner.compare_exchange_strong(owner, self) || owner == self;
    }

private:
    std::atomic<std::thread::id> m_owner{};
};
