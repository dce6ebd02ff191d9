// Element trees the format tests build from XML text.
#pragma once

#include "ooxml/sdobject.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace FormatsTest {

using ElementPtr = OOXML::CSDObjectPtr;

// Parses XML whose root element is of the given kind; the prefixes a, p, r,
// pic, xdr, dsp, lc and zp need no declarations (they are added to the root).
// Fails the test and gives null when the text does not parse.
ElementPtr Parse(DWORD type, const std::string& xml);
// A new free-standing element of a kind.
ElementPtr Make(DWORD type);
// The attribute's text as written, "" when absent.
std::string Attr(const OOXML::CSDObject* e, DWORD attribute);
// The local names of the element's children, separated by spaces.
std::string ChildNames(const OOXML::CSDObject* e);
// The XML of an element without its declaration.
std::string Xml(const OOXML::CSDObject* e);
// An a:xfrm of the offset and extent (EMU).
std::string Xfrm(long long x, long long y, long long cx, long long cy);
// Equal XML texts; on a difference, the text around the first one.
::testing::AssertionResult SameXml(const std::string& got, const std::string& want);

} // namespace FormatsTest
