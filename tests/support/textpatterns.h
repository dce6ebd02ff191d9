// Regular expressions (ECMAScript grammar) over the texts the tests read: the
// XML of saved parts, an SVG or a PDF's text boxes. The matching is compiled
// once here: std::regex's templates take seconds to compile in every
// translation unit that uses them, and a test only needs what they found.
#pragma once

#include <string>
#include <vector>

namespace QelTest {

// One match: the whole matched text first, then each group's text (empty for
// a group that took no part in the match).
using PatternMatch = std::vector<std::string>;

// Every match of the pattern in the text, from left to right, none
// overlapping.
std::vector<PatternMatch> FindAllMatches(const std::string& text, const std::string& pattern);

// The first match of the pattern in the text; empty when there is none.
PatternMatch FindFirstMatch(const std::string& text, const std::string& pattern);

// The text with every match replaced; $1, $2 ... in the replacement stand for
// the match's groups, $& for the whole match.
std::string ReplaceAllMatches(const std::string& text, const std::string& pattern,
                              const std::string& replacement);

} // namespace QelTest
