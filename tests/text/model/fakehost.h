// A slide shape hosting a text, for the text model's tests.
#pragma once

#include "shape/form/contents.h"
#include "shape/style/brush.h"
#include "shape/style/color.h"
#include "shape/style/transformation.h"
#include "text/fonts/textfont.h"
#include "text/model/textbrush.h"
#include "text/model/texthost.h"
#include "text/model/textparadata.h"

#include <map>

namespace {

using Qel::Shape::OptRectF;

// A slide shape with a text frame of 2 by 1 inches at (1, 1) inch.
class FakeHost : public Qel::Shape::ContentsSite, public IZorShapeTextHost
{
public:
    Qel::Shape::BlackWhiteMode grayMode = Qel::Shape::BlackWhiteGray;
    // After the leading 1 come left, top, width and height, with 914400 units to the inch.
    OptRectF frame{1, 914400, 914400, 2 * 914400, 914400};
    float rotation = 0.0f; // of the placement, in degrees
    // The last rectangle passed to FitFrameToContents, kept for tests to inspect. The frame itself
    // does not change.
    OptRectF fitted;
    int placeholderType = -1;
    CQelParameterSet inherited;
    Qel::Shape::OptionalColor background; // the contents background, when set

    Qel::Shape::BlackWhiteMode GetBlackWhiteMode(int) const override { return grayMode; }
    void FitFrameToContents(const OptRectF& rect) override { fitted = rect; }
    // Built anew at each call, so a test may change the frame or the rotation between calls.
    void GetWorldTransform(Qel::Shape::Transformation& out) const override
    {
        out = Qel::Shape::Transformation(frame, rotation);
    }
    // The text rectangle starts at 0, 0 rather than at the frame's position and has the frame's
    // full size, with no margins taken off.
    void GetTextRect(OptRectF& out) override { out = OptRectF{1, 0, 0, frame.width, frame.height}; }
    void GetContents(Qel::Memory::SharePtr<Qel::Shape::Contents>&) const override {}
    // The host takes ownership and keeps nothing, so contents passed in are destroyed when the
    // call returns. GetContents likewise leaves its output as it was.
    void SetContents(std::unique_ptr<Qel::Shape::Contents>) override {}
    int GetFontReference() const override { return 0; }
    int32_t GetTextDefaultFontRef() const override { return 0; }
    int32_t GetTextDefaultColor() const override { return 0; }
    int32_t GetTextDefaultBold() const override { return 0; }
    int32_t GetTextDefaultItalic() const override { return 0; }
    void GetContentsBackground(Qel::Shape::OptionalColor& out, const Qel::Shape::Theme*) override
    {
        out = background;
    }
    float GetFrameHeight() const override { return frame.height; }
    bool CanFitFrameToContents() const override { return true; }
    float GetContentsAlpha(const Qel::Shape::Theme*) override { return 0.5f; }

    // Assigns the output even when no set is present, so the caller's set is replaced by an empty
    // one along with the result 0. The level getters differ here: they leave the output alone.
    int GetInheritedBodySet(CQelParameterSet& out) override
    {
        out = inherited.Get();
        return inherited.Get() ? 1 : 0;
    }
    int GetLevelParaDataSet(int level, CQelParameterSet& out, CZorTextBrush*) override
    {
        return Give(levelParaData, level, out);
    }
    int GetLevelFontSet(int level, CQelParameterSet& out) override { return Give(levelFonts, level, out); }
    int GetLevelBrushSet(int level, CQelParameterSet& out) override { return Give(levelBrushes, level, out); }
    // Looks up with find rather than the index operator, so asking for a missing level adds no
    // entry. A miss returns 0 and does not touch the output.
    static int Give(const std::map<int, CQelParameterSet>& sets, int level, CQelParameterSet& out)
    {
        auto it = sets.find(level);
        if (it == sets.end()) return 0;
        out = it->second.Get();
        return 1;
    }
    int GetPlaceholderType() const override { return placeholderType; }
    // An index of 0 stands for no font reference. In that case neither output is written, so
    // callers have to test the result first.
    bool GetTextFontReference(int& index, Qel::Shape::Color& colour) const override
    {
        if (!fontRefIndex) return false;
        index = fontRefIndex;
        colour = fontRefColour;
        return true;
    }

    int fontRefIndex = 0;
    Qel::Shape::Color fontRefColour;
    // Level styles by level + 1.
    std::map<int, CQelParameterSet> levelParaData, levelFonts, levelBrushes;
};

// Level 0 (key 1): 24-point bold, green, centred with 6 points before;
// level 1 (key 2): 18-point, blue, right-aligned.
struct LevelHost : FakeHost
{
    // Only keys 1 and 2 are filled. Any other level yields 0 from the getters, as in a plain
    // FakeHost.
    LevelHost()
    {
        Level(1, 24, true, Qel::Shape::Color::FromRgb(0, 128, 0), ZorAlignCentre);
        Level(2, 18, false, Qel::Shape::Color::FromRgb(0, 0, 255), ZorAlignRight);
    }
    // The index operator creates an empty set for a new key and Save then fills it. Font, brush
    // and paragraph data go into separate maps under the same key, because the host is asked for
    // each of them separately.
    void Level(int key, float size, bool bold, const Qel::Shape::Color& colour, int alignment)
    {
        CZorTextFont font;
        font.SetSize(size);
        font.SetBold(bold);
        font.Save(levelFonts[key]);
        CZorTextBrush(colour).Save(levelBrushes[key]);
        CZorTextParaData data;
        data.SetAlignment(alignment);
        data.SetSpaceBefore(6, false);
        data.Save(levelParaData[key]);
    }
};

} // namespace
