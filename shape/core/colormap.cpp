#include "shape/core/colormap.h"

#include <new>

namespace Qel::Shape {

ColorMap::ColorMap() : m_entries{{12, 1}, {13, 0}, {14, 3}, {15, 2}} {}

std::unique_ptr<ColorMap> ColorMap::Create()
{
    return std::unique_ptr<ColorMap>(new (std::nothrow) ColorMap());
}

void ColorMap::Set(int index, int target)
{
    m_entries[index] = target;
}

int ColorMap::Map(int index) const
{
    const auto it = m_entries.find(index);
    return it == m_entries.end() ? index : it->second;
}

int BlackWhiteModeToColorMode(int mode)
{
    switch (mode) {
    case BlackWhiteGray:
        return 1;
    case BlackWhiteLightGray:
        return 2;
    case BlackWhiteInverseGray:
        return 3;
    case BlackWhiteGrayOutline:
        return 4;
    case BlackWhiteGrayWhite:
        return 5;
    case BlackWhiteBlackGray:
        return 1;
    case BlackWhiteBlackWhite:
        return 5;
    case BlackWhiteBlack:
        return 6;
    case BlackWhiteWhite:
        return 5;
    default:
        return 0;
    }
}

int BlackWhiteModeToLineColorMode(int mode)
{
    switch (mode) {
    case BlackWhiteGray:
        return 1;
    case BlackWhiteLightGray:
        return 2;
    case BlackWhiteInverseGray:
        return 3;
    case BlackWhiteGrayOutline:
        return 4;
    case BlackWhiteGrayWhite:
        return 4;
    case BlackWhiteBlackGray:
        return 6;
    case BlackWhiteBlackWhite:
        return 6;
    case BlackWhiteBlack:
        return 6;
    case BlackWhiteWhite:
        return 5;
    default:
        return 0;
    }
}

} // namespace Qel::Shape
