// The failure of a guide-formula evaluation: a wrong argument count, a
// division by zero, an unknown operator, a guide that depends on itself, a
// guide reference without a table or outside it, or a result that is not a
// finite number. It is an invalid-argument error carrying the formula
// message, typed so that callers that evaluate geometry catch exactly this
// and let every other failure (out of memory, programming errors) pass.
#pragma once

#include <stdexcept>

namespace Qel::Shape {

class GuideError : public std::invalid_argument
{
public:
    using std::invalid_argument::invalid_argument;
};

} // namespace Qel::Shape
