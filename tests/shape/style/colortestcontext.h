// A small colour context for tests: a colour scheme and a colour map held in
// plain maps.
#pragma once

#include "shape/core/colormap.h"
#include "shape/style/color.h"
#include "shape/style/colorcontext.h"

#include <map>

namespace Qel::Shape::Testing {

class MapColorContext : public ColorContext
{
public:
    std::map<int, Color> scheme;
    bool hasScheme = true;
    // No colour map until one is set.
    const ColorMap* colorMap = nullptr;

    // The default colour map: bg1 to lt1, tx1 to dk1, bg2 to lt2, tx2 to dk2.
    void SetDefaultMap() { colorMap = &m_defaultMap; }

protected:
    bool HasColorScheme() const override { return hasScheme; }
    const Color* FindSchemeColor(int index) const override
    {
        auto it = scheme.find(index);
        return it == scheme.end() ? nullptr : &it->second;
    }
    int MapIndex(int index) const override { return colorMap ? colorMap->Map(index) : index; }

private:
    ColorMap m_defaultMap;
};

} // namespace Qel::Shape::Testing
