// What the font system answered, kept for the process. Asking fontconfig
// whether a family is installed, what the rules put in its place or what a
// family is called in a language costs about a millisecond; the text engine
// asks the same few questions for every character it lays out or draws. Each
// answer is asked for once per font set and kept in a bounded cache (the
// least recently used answers go first), shared by every thread and emptied
// when fonts or rules are added or the configuration is made anew.
#pragma once

#include "platform/gdiplus/fontsetup.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

namespace Qel::Gdiplus {

// The number of times the drawing layer has had fontconfig apply its rules
// and aliases to a pattern since the process started. Answers are kept, so
// it grows with the distinct faces and characters asked about, not with the
// text laid out or drawn.
uint64_t FontSubstitutionCount();

} // namespace Qel::Gdiplus

namespace Qel::Gdiplus::Detail {

// Applies the configuration's rules to a pattern to be matched
// (FcConfigSubstitute) and counts it.
void SubstitutePattern(FcPattern* pattern);

// The generation of the font set: it changes whenever fonts or rules are
// added or the configuration is made anew, and the caches drop what an
// earlier generation answered.
uint64_t FontSetGeneration();
void FontSetChanged();

// A bounded map from a question (a string key) to its answer, safe to use
// from any thread. Answers of an earlier font set are never returned.
template <class Value>
class FontAnswerCache
{
public:
    explicit FontAnswerCache(size_t capacity) : m_capacity(capacity > 0 ? capacity : 1) {}
    FontAnswerCache(const FontAnswerCache&) = delete;
    FontAnswerCache& operator=(const FontAnswerCache&) = delete;

    std::optional<Value> Find(const std::string& key)
    {
        std::lock_guard<std::mutex> g(m_lock);
        DropStaleLocked(FontSetGeneration());
        const auto it = m_index.find(key);
        if (it == m_index.end()) return std::nullopt;
        m_order.splice(m_order.begin(), m_order, it->second);
        return it->second->second;
    }

    // Keeps an answer worked out in the generation given (read before the
    // question was put to the font system): an answer of a font set that
    // has changed since is not kept.
    void Put(const std::string& key, Value value, uint64_t generation)
    {
        std::lock_guard<std::mutex> g(m_lock);
        DropStaleLocked(FontSetGeneration());
        if (generation != m_generation) return;
        if (const auto it = m_index.find(key); it != m_index.end()) {
            it->second->second = std::move(value);
            m_order.splice(m_order.begin(), m_order, it->second);
            return;
        }
        m_order.emplace_front(key, std::move(value));
        m_index.emplace(key, m_order.begin());
        while (m_order.size() > m_capacity) {
            m_index.erase(m_order.back().first);
            m_order.pop_back();
        }
    }

    void Clear()
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_index.clear();
        m_order.clear();
    }

    size_t Size()
    {
        std::lock_guard<std::mutex> g(m_lock);
        return m_order.size();
    }

private:
    void DropStaleLocked(uint64_t generation)
    {
        if (generation == m_generation) return;
        m_index.clear();
        m_order.clear();
        m_generation = generation;
    }

    std::mutex m_lock;
    const size_t m_capacity;
    uint64_t m_generation = 0;
    std::list<std::pair<std::string, Value>> m_order; // most recently used first
    std::unordered_map<std::string, typename std::list<std::pair<std::string, Value>>::iterator> m_index;
};

// Looks an answer up, or works it out with ask() and keeps it.
template <class Value, class Ask>
Value CachedFontAnswer(FontAnswerCache<Value>& cache, const std::string& key, Ask ask)
{
    if (std::optional<Value> known = cache.Find(key)) return std::move(*known);
    // A first start of the font system changes the generation.
    InitFontSystem();
    const uint64_t generation = FontSetGeneration();
    Value value = ask();
    cache.Put(key, value, generation);
    return value;
}

} // namespace Qel::Gdiplus::Detail
