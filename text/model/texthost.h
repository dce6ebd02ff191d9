// What the text object asks of a host beyond the shape library's contents
// site: a slide shape hands out the text-body settings and level styles it
// inherits (from its placeholder's layout and master) and tells whether it
// is a placeholder. The slide shapes implement it; the text object finds it
// on its host.
#pragma once

#include "platform/base/wintypes.h"

class CQelParameterSet;
class CZorTextBrush;

namespace Qel::Shape {
class Color;
}

class IZorShapeTextHost
{
public:
    // The inherited text-body settings (document keys 0x7000-0x7014) as a
    // set; non-zero when given.
    virtual int GetInheritedBodySet(CQelParameterSet& out) = 0;
    // A level's inherited paragraph data, font and brush sets (level + 1);
    // non-zero when given.
    virtual int GetLevelParaDataSet(int levelPlusOne, CQelParameterSet& out,
                                    CZorTextBrush* bulletPictureBrush) = 0;
    virtual int GetLevelFontSet(int levelPlusOne, CQelParameterSet& out) = 0;
    virtual int GetLevelBrushSet(int levelPlusOne, CQelParameterSet& out) = 0;
    // The placeholder type (0 title ... 15 picture) when the shape is a
    // placeholder, else -1.
    virtual int GetPlaceholderType() const = 0;
    // The font reference of the shape's style: the theme font index (1 major,
    // 2 minor) and the text colour; false when the shape has none.
    virtual bool GetTextFontReference(int& themeFontIndex, Qel::Shape::Color& colour) const = 0;

protected:
    ~IZorShapeTextHost() = default;
};
