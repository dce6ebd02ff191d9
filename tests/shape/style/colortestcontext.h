// A small colour context for tests: a colour scheme and a colour map held in
// plain maps.
#pragma once

#include "shape/style/color.h"
#include "shape/style/colorcontext.h"

#include <map>

namespace Qel::Shape::Testing {

class MapColorContext : public ColorContext
{
public:
    std::map<int, Color> scheme;
    std::map<int, int> colorMap;
    bool hasScheme = true;

    // The default colour map: bg1 to lt1, tx1 to dk1, bg2 to lt2, tx2 to dk2.
    void SetDefaultMap()
    {
        colorMap = {{Color::kBg1, Color::kLt1},
                    {Color::kTx1, Color::kDk1},
                    {Color::kBg2, Color::kLt2},
                    {Color::kTx2, Color::kDk2}};
    }

protected:
    bool HasColorScheme() const override { return hasScheme; }
    const Color* FindSchemeColor(int index) const override
    {
        auto it = scheme.find(index);
        return it == scheme.end() ? nullptr : &it->second;
    }
    int MapIndex(int index) const override
    {
        auto it = colorMap.find(index);
        return it == colorMap.end() ? index : it->second;
    }
};

} // namespace Qel::Shape::Testing
