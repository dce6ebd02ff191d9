/*
 * Runs std::regex searches and replacements and hands the results back as plain strings. The three
 * public functions take their expression from one shared cache; the two finders then copy each
 * match's groups out, so the results outlive the searched text.
 */
#include "tests/support/textpatterns.h"

#include <map>
#include <mutex>
#include <regex>

namespace QelTest {

namespace {

// A pattern is compiled once per test program: some tests match the same
// pattern against every part of a package or every element of a tree.
const std::regex& Compiled(const std::string& pattern)
{
    static std::mutex lock;
    static std::map<std::string, std::regex> compiled;
    // Held for lookup and insertion only: the reference returned stays valid afterwards, since map
    // nodes never move and nothing is erased.
    const std::lock_guard<std::mutex> hold(lock);
    auto found = compiled.find(pattern);
    if (found == compiled.end()) found = compiled.emplace(pattern, std::regex(pattern)).first;
    return found->second;
}

PatternMatch Groups(const std::smatch& match)
{
    PatternMatch groups;
    groups.reserve(match.size());
    for (const auto& group : match)
        groups.push_back(group.str());
    return groups;
}

} // namespace

std::vector<PatternMatch> FindAllMatches(const std::string& text, const std::string& pattern)
{
    std::vector<PatternMatch> matches;
    const std::regex& expression = Compiled(pattern);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), expression); it != std::sregex_iterator();
         ++it)
        matches.push_back(Groups(*it));
    return matches;
}

PatternMatch FindFirstMatch(const std::string& text, const std::string& pattern)
{
    std::smatch match;
    // No match gives an empty vector, while a match of no characters still gives one empty string.
    if (!std::regex_search(text, match, Compiled(pattern))) return {};
    return Groups(match);
}

std::string ReplaceAllMatches(const std::string& text, const std::string& pattern,
                              const std::string& replacement)
{
    return std::regex_replace(text, Compiled(pattern), replacement);
}

} // namespace QelTest
