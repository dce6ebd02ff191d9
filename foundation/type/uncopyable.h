// Qel::Type::Uncopyable: a base that forbids copying and assignment (objects
// that own resources and are handed over as owning pointers instead).
#pragma once

namespace Qel::Type {

class Uncopyable
{
protected:
    Uncopyable() = default;
    ~Uncopyable() = default;

public:
    Uncopyable(const Uncopyable&) = delete;
    Uncopyable& operator=(const Uncopyable&) = delete;
};

} // namespace Qel::Type
