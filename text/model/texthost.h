// What the text object asks of a host beyond the shape library's contents
// site: a slide shape hands out the text-body settings and level styles it
// inherits (from its placeholder's layout and master) and tells whether it
// is a placeholder. The slide shapes implement it; the text object finds it
// on its host.
#pragma once

#include "platform/base/wintypes.h"

class CQelParameterSet;
class CZorTextBrush;
class IQelParameterSet;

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

// A list style a text takes the levels it inherits from: the text's style
// source (the presentation's default text style for a slide shape's text, a
// table's style for a cell's text). Levels 0 (the default level) to 9; the
// getters hand out a new reference (null when the level holds nothing), the
// paragraph getter also writes the level's integer value. Bound to a master,
// the style converts its levels for that master's fonts.
class IZorTextLevelSource
{
public:
    virtual IQelParameterSet* GetLevelParagraph(int level, int32_t& value) = 0;
    virtual IQelParameterSet* GetLevelFont(int level) = 0;
    virtual IQelParameterSet* GetLevelBrush(int level) = 0;
    virtual bool IsEmpty() const = 0;
    virtual void BindToMaster(const GUID& masterId) = 0;
    // The level's picture bullet, which its paragraph set cannot carry: 1 and
    // the picture as a brush when the level's bullet is a picture, 0 when the
    // level names another kind of bullet, -1 when it says nothing of bullets.
    virtual int GetLevelBulletPicture(int level, CZorTextBrush& out)
    {
        (void)level;
        (void)out;
        return -1;
    }

protected:
    ~IZorTextLevelSource() = default;
};
