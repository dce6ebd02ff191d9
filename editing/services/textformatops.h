// Text formatting where it is defined once for many texts: the list styles
// of slide masters, layouts, notes masters and placeholders. The marker's
// format commands hand a format set here while a master-like page is being
// edited, and the face replacement changes a face in every master and
// layout. The same module keeps the edit area through which an edit's
// changed bounds are repainted.
//
// Format sets by class: 12491 paragraph, 12488 text fill, 12493 font, 12508
// a whole text format (its sub-set 0x7002 holding the fill set as item
// 0x7000, its sub-set 0x7001 the font set).
#pragma once

#include "foundation/params/qelparameterset.h"
#include "foundation/string/qelstring.h"
#include "shape/core/optrect.h"

#include <memory>
#include <vector>

class CZorBaseSlide;
class CZorDocTextListStyle;
class CZorTextDocument;
class CZorTextEditor;
class DocTextParagraphProperties;
class DocTextRunProperties;
class IZorMarker;
struct FaceTableKey;

namespace Qel::Shape {
class Form;
}

namespace ZorFormatSet {
constexpr DWORD Paragraph = 12491;
constexpr DWORD TextFill = 12488;
constexpr DWORD Font = 12493;
constexpr DWORD WholeText = 12508;
} // namespace ZorFormatSet

// The bounds of the selection before an edit, to be repainted with the
// bounds after it.
struct ShapeEditArea
{
    IZorMarker* marker = nullptr;
    Qel::Shape::OptRectF area;
    int flag = 0;
};

// Notes the marker and the selection's bounds before the edit.
void BeginShapeEdit(ShapeEditArea& edit, IZorMarker* marker, int flag);
// Unites the bounds after the edit, refreshes the marker's site and has the
// editing views (kinds 1 and 3 to 6) repaint the area.
void EndShapeEdit(ShapeEditArea& edit);
[[nodiscard]] std::unique_ptr<ShapeEditArea> CreateShapeEditArea(int flag, IZorMarker* marker);

// A style without levels gets the levels its placeholder type uses: 1 to 9
// for body-like types (1, 3, 8, 10, 11, 13, 15), level 1 for any other.
void EnsureListLevels(CZorDocTextListStyle& style, int placeholderType);

// The outline level of a paragraph (0 to 8) as a level applier reads and
// moves it, and the picture bullet it takes from the built-in list.
struct ZorParagraphTarget
{
    int level = 0;
    int pictureIndex = -1;
};

// The level appliers: the level's record is changed in place (callers hand
// a record of their own); inherited is the same level of the styles the
// level inherits from (null when none). key: the page's face-table key.
void ApplyParagraphSetToLevel(DocTextParagraphProperties& level, const DocTextParagraphProperties* inherited,
                              ZorParagraphTarget* paragraph, const CQelParameterSet& set,
                              const FaceTableKey& key);
void ApplyTextFillSetToLevel(DocTextParagraphProperties& level, const CQelParameterSet& set);
void ApplyFontSetToLevel(DocTextParagraphProperties& level, const DocTextParagraphProperties* inherited,
                         const CQelParameterSet& set);
void ApplyFontFacesToRun(DocTextRunProperties& run, const CQelParameterSet& set);

// Every level of the style (levels first made as EnsureListLevels makes
// them) by the set's class; a set of another class changes nothing.
void ApplyFormatToListStyle(CZorDocTextListStyle& style,
                            const std::vector<const CZorDocTextListStyle*>& inherited, int placeholderType,
                            const CQelParameterSet& set, const FaceTableKey& key);
// The style level of the document's paragraph (its outline level + 1); a
// level command also moves the paragraph.
void ApplyFormatToParagraph(const std::vector<const CZorDocTextListStyle*>& inherited,
                            const CQelParameterSet& set, CZorTextDocument& document, int paragraphIndex,
                            CZorDocTextListStyle& style, const FaceTableKey& key);

// kind 0 the title style, 1 the body style of a slide master (or 1 the
// notes style of a notes master); other pages and kinds: nothing.
void ApplyFormatToMasterStyle(int kind, CZorBaseSlide* page, const CQelParameterSet& set);
// The placeholder's own list style (made when it has none), inheriting from
// its ancestor placeholders.
void ApplyFormatToPlaceholderStyle(Qel::Shape::Form* placeholder, const CQelParameterSet& set);
// The format commands on a layout, slide master or notes master: a
// placeholder's text changes its style (a master's title or body
// placeholder the master's title or body style) for the paragraphs the
// editor's selection touches; any other text takes the set directly.
void ApplyFormatOnMasterText(CZorBaseSlide* page, CZorTextEditor& editor, const CQelParameterSet& set);
// On a slide master and its layouts: every Latin, East Asian and
// complex-script face of their placeholders' and master styles' levels that
// is (or resolves to) the old face becomes the new face, for the scripts the
// new face supports.
void ReplaceFaceInMaster(CZorBaseSlide* page, const CQelStringW& newFace, const CQelStringW& oldFace);
