// The guides of a VML shape: its adjust values, its named values and the
// formulas of its v:formulas, with the evaluator that gives a formula's value
// for a path coordinate. Values are integers in the coordinate space of the
// shape's coordsize until they are scaled.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pugi {
class xml_node;
}

struct VmlGeometryContext
{
    static constexpr int kAdjustSlots = 10;
    static constexpr int kNamedCount = 15;
    // Formulas past this many are not read (a shape type needs far fewer).
    static constexpr size_t kMaxFormulas = 4096;

    int32_t adjust[kAdjustSlots] = {};
    int adjustCount = 0;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    // "width", "height", "xcenter", "ycenter", "xlimo", "ylimo", "hasstroke",
    // "hasfill", "pixellinewidth", "pixelwidth", "pixelheight", "emuwidth",
    // "emuheight", "emuwidth2", "emuheight2".
    int32_t named[kNamedCount] = {};
    // Each formula: the operator token, then its arguments.
    std::vector<std::vector<std::u16string>> formulas;

    // The named values of a shape of width x height (hundredths of a point)
    // whose coordinate space starts at origin and spans coordsize, with the
    // limits of its geometry.
    void SetNamedValues(int32_t width, int32_t height, int32_t originX, int32_t originY, int32_t coordWidth,
                        int32_t coordHeight, int32_t limitX, int32_t limitY);
    // The scales: the shape's size over the coordsize, 1 when that is not a
    // positive finite number (a zero coordsize included).
    void SetScales(int32_t width, int32_t height, int32_t coordWidth, int32_t coordHeight);
    // Scales the horizontal and vertical named values and the adjust values
    // below 65536 (angles stay); once, before the first evaluation.
    void ApplyScale();

    // Evaluation state: results of the current scale, and the formulas
    // being evaluated (a reference back to one of them reads 0).
    float cachedScale = 0.0f;
    std::vector<std::optional<int32_t>> cache;
    std::vector<bool> active;
    int depth = 0;
};

// Reads a comma list of adjust values into slots 0 to 9 (further values are
// dropped); with reset the count starts from 0, else it keeps the larger.
void ReadVmlAdjust(std::u16string_view text, VmlGeometryContext& context, bool reset);
// The formulas of the element's v:formulas; false when a v:f has no eqn.
bool ReadVmlFormulas(const pugi::xml_node& element, VmlGeometryContext& context);
// Appends the formulas of one eqn text.
void ParseVmlFormula(std::u16string_view eqn, VmlGeometryContext& context);
// The value of formula n, evaluated with the scale s (the caller picks the X
// or the Y scale). A number outside the list, and a formula that refers back
// to itself through any chain, reads 0.
int32_t VmlFormulaEvaluator(VmlGeometryContext& context, int32_t n, float s);
// The value of one argument token.
int32_t VmlTokenValue(std::u16string_view token, VmlGeometryContext& context, bool scaleConstants, float s);

// The comma rule of paths and adjust lists: an empty place between commas
// and a place between a letter and a comma get a "0"; a final comma goes.
std::u16string NormaliseVmlCommas(std::u16string_view text);
