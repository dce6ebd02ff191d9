// Format parameter sets applied to edited text: a font, brush, paragraph or
// combined format set becomes the changer that applies it to the editor's
// selection (or at the caret). Items that are absent, or that a merge of
// differing values left empty, change nothing.
#pragma once

#include "foundation/params/qelparameterset.h"

#include <memory>

class CZorTextChanger;
class CZorTextEditor;
class CZorTextObject;

namespace ZorTextFormatSet {
constexpr DWORD Brush = 12488;
constexpr DWORD Paragraph = 12491;
constexpr DWORD Font = 12493;
constexpr DWORD Combined = 12508;
constexpr DWORD TextFill = 32780;
} // namespace ZorTextFormatSet

// The sub-sets of a combined format set.
namespace ZorCombinedFormatKey {
constexpr DWORD Paragraph = 0x7000;
constexpr DWORD Font = 0x7001;
constexpr DWORD Brush = 0x7002;
} // namespace ZorCombinedFormatKey

// The step commands a font set (key ZorFontKey::Command) or a paragraph set
// (ZorParaKey::Command) carries in place of its values.
namespace ZorTextCommand {
constexpr LONG ShrinkFont = 33810;
constexpr LONG GrowFont = 33811;
constexpr LONG WidenSpacing = 33821;
constexpr LONG NarrowSpacing = 33822;
constexpr LONG Promote = 33823;
constexpr LONG Demote = 33824;
constexpr LONG MoreLineSpacing = 33825;
constexpr LONG LessLineSpacing = 33826;
} // namespace ZorTextCommand

// Font set: ShrinkFont/GrowFont shrinks/grows the size by a point,
// WidenSpacing/NarrowSpacing widens/narrows the spacing by 20; otherwise a
// font changer with the set's flags, size, spacing, raised/lowered state and
// faces.
[[nodiscard]] std::unique_ptr<CZorTextChanger> CreateFontChangerFromSet(CZorTextObject* text,
                                                                        const CQelParameterSet& set);
// Paragraph set: Promote/Demote promotes/demotes, MoreLineSpacing and
// LessLineSpacing add or take 5 from the line spacing; otherwise alignment, indents, line-break
// flags, spacing and bullet settings.
[[nodiscard]] std::unique_ptr<CZorTextChanger> CreateParagraphChangerFromSet(CZorTextObject* text,
                                                                             const CQelParameterSet& set);
// A brush changer with the set's brush (a set without one clears the
// characters' own brush).
[[nodiscard]] std::unique_ptr<CZorTextChanger> CreateBrushChangerFromSet(CZorTextObject* text,
                                                                         const CQelParameterSet& set);

// Applies the set to the editor's selection by its class (a combined set:
// its paragraph set 0x7000, brush set 0x7002, then font set 0x7001). 1 when
// a changer ran, 0 for another class or without a text.
int ApplyFormatSetToSelection(CZorTextEditor& editor, const CQelParameterSet& set);
