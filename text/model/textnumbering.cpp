/*
 * Numbers the paragraphs of one body in order: Before gives a paragraph its counter and After then
 * records its bullet kind and level, so both are called for each paragraph, first to last.
 */
#include "text/model/textnumbering.h"

#include "text/model/textbullets.h"
#include "text/model/textparadata.h"

#include <algorithm>
#include <iterator>

void TextAutoNumbering::Restart()
{
    std::fill(std::begin(m_counters), std::end(m_counters), 0);
    std::fill(std::begin(m_kinds), std::end(m_kinds), 0);
    std::fill(std::begin(m_starts), std::end(m_starts), 0);
    m_previousLevel = -1;
}

WORD TextAutoNumbering::Before(const CZorTextParaData& data, int level)
{
    UpdateAutoNumberCounter(data, m_counters, m_kinds, m_starts,
                            m_previousLevel < 0 ? level : m_previousLevel);
    return WORD(m_counters[AutoNumberCounterIndex(level)]);
}

void TextAutoNumbering::After(const CZorTextParaData& data, int level, bool hasCharacters)
{
    const int index = AutoNumberCounterIndex(level);
    const int kind = int(data.GetBulletKind());
    m_kinds[index] = kind;
    // A numbered paragraph without characters uses up no number. After 32766 the count returns to
    // 0.
    if (kind != ZorBulletAutoNumber)
        m_counters[index] = 0;
    else if (hasCharacters)
        m_counters[index] = m_counters[index] == 32766 ? 0 : m_counters[index] + 1;
    m_previousLevel = level;
}
