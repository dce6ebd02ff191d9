// The inherited style of one outline level (paragraph data, font, brush) as
// the host hands it over, and the per-text table of them by level + 1.
#pragma once

#include "text/fonts/textfont.h"
#include "text/model/textbrush.h"
#include "text/model/textparadata.h"

#include <map>

struct TextLevelStyle
{
    CZorTextParaData paraData;
    CZorTextFont font;
    CZorTextBrush brush;
    int hasParaData = 0;
    int hasFont = 0;
    int hasBrush = 0;
    int hasAny = 0;

    void SetParaData(const CZorTextParaData& data)
    {
        paraData.Assign(data);
        hasParaData = hasAny = 1;
    }
    void SetFont(const CZorTextFont& value)
    {
        font = value;
        hasFont = hasAny = 1;
    }
    void SetBrush(const CZorTextBrush& value)
    {
        brush = value;
        hasBrush = hasAny = 1;
    }
};

class TextLevelTable
{
public:
    TextLevelStyle* Find(int key);
    const TextLevelStyle* Find(int key) const;
    void Set(int key, const TextLevelStyle& style);
    void Clear() { m_styles.clear(); }
    bool IsEmpty() const { return m_styles.empty(); }

private:
    std::map<int, TextLevelStyle> m_styles;
};
