// The shape tests' shared helpers live in tests/shape/testsupport.h; this
// name stays for tests written against it.
#pragma once

#include "tests/shape/testsupport.h"

namespace DrawTest = ShapeTest;
