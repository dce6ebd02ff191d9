// New pages made on their templates and slide content moved onto a new
// layout. A new slide copies its layout's placeholders (a new notes slide its
// notes master's): each copy gets the template placeholder's record and
// locks, an empty text with its prompt and its link to the template. When a
// slide is rebuilt on another layout, MergeSlideContent moves the old slide's
// shapes onto the new one: the new layout's placeholders are filled with the
// best matching old placeholders, header and footer placeholders find their
// layout counterparts, old placeholders without a home stay at the slide's
// left or right edge, empty ones are dropped, and the old ids are mapped to
// the new ones so that animations can follow their shapes.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

class CZorBaseSlide;
class CZorDocument;
class CZorNotesMaster;
class CZorNotesSlide;
class CZorPlaceholder;
class CZorSlideLayout;
class CZorSlidePage;

// A new slide on the layout (loaded first when pending) with copies of the
// layout's placeholders; null without a layout. The slide is not inserted in
// the presentation.
[[nodiscard]] std::unique_ptr<CZorSlidePage> CreateSlideFromLayout(CZorSlideLayout* layout,
                                                                   CZorDocument* document);
// A new notes slide on the notes master with copies of its placeholders;
// null without a notes master.
[[nodiscard]] std::unique_ptr<CZorNotesSlide> CreateNotesSlideFromMaster(CZorNotesMaster* notesMaster,
                                                                         CZorDocument* document);

// Appends to the page copies of the template's placeholders in form order:
// header and footer placeholders only where the template's header and footer
// switches show them (copying the template's text), the others with empty
// text.
void CreatePlaceholdersFromTemplate(CZorDocument* document, CZorBaseSlide& page, CZorBaseSlide& templatePage);
// A copy of the template placeholder for the page: its record, its twenty
// locks, a new text (see MakePlaceholderText), the page's parent link, and
// attached to the page (not yet in its form list). Null without a page or a
// document, or when the document has no text context (no presentation).
[[nodiscard]] std::unique_ptr<CZorPlaceholder>
CreatePlaceholderFromTemplate(CZorBaseSlide* page, CZorPlaceholder& templatePlaceholder,
                              CZorDocument* document, bool inheritText);
// Gives a placeholder without hosted text a new text object in the page's
// text context (its automatic colours against the page's background) and its
// default body: with inheritText, a date placeholder starts with the
// template's first paragraph and the others empty; without it, header and
// footer placeholders copy the template's text and the other types get their
// prompt bodies.
void MakePlaceholderText(CZorPlaceholder& placeholder, CZorPlaceholder* templatePlaceholder, bool inheritText,
                         CZorBaseSlide& page);

// The form index of the page's first placeholder of the type (with
// needContent and not mode2, only one with content); -1 when none.
int FindSourcePlaceholderOfType(CZorBaseSlide& page, int32_t type, bool mode2, bool needContent);
// The form index of the page's first placeholder with content that may stand
// for the type (IsPlaceholderTypeCompatible, its text as the object flag);
// -1 when none.
int FindFittingSourcePlaceholder(CZorBaseSlide& page, int32_t type);

// Old shape id to new shape id; kDroppedShapeId for an empty placeholder the
// merge dropped.
using ShapeIdMap = std::map<uint32_t, uint32_t>;
constexpr uint32_t kDroppedShapeId = 0xFFFFFFFEu;

// Rebuilds the target slide (freshly made on its new layout) from its own
// placeholders and the source slide's shapes (see the file comment). The
// mode is the placeholder transfer's (0 the source's placement, 1 the
// target's with the text's direct formatting removed, 2 attributes only, in
// which layout placeholders without a match are dropped and empty old ones
// match too). The map receives the id of every kept old shape (and every
// shape inside a kept group) under its old id, ids already present being
// left alone. The source loses the shapes it gave. The new-slide setting
// (skipHeaderFooter) does not change a merge: the merged slide keeps the
// header and footer placeholders it inherited.
void MergeSlideContent(CZorSlidePage* target, CZorSlidePage* source, float slideWidth, int mode,
                       ShapeIdMap& idMap, bool skipHeaderFooter);
