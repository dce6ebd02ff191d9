// The rules by which shapes arriving on a page (pasted from the clipboard, or
// inserted into the current page by the shape handler) land there. Ordinary
// shapes are copied; a placeholder arrives as a placeholder (with a fresh,
// no or a given index), as an ordinary shape, or not at all, depending on
// the kind of page it comes from (the rule class) and the kind of page it
// goes to (the rule). The caller adds the collected forms to the page.
#pragma once

#include "shape/form/forms.h"

#include <cstdint>
#include <memory>

class CZorBaseSlide;
class CZorPlaceholder;

class CZorInsertShapes
{
public:
    // The base rules make every placeholder an ordinary shape.
    CZorInsertShapes(CZorBaseSlide* target, int32_t fromClipboard)
        : m_target(target), m_fromClipboard(fromClipboard)
    {}
    virtual ~CZorInsertShapes() = default;

    // Collects what the source shapes become on the target page into out:
    // each placeholder by the rule of the target's page type (every
    // placeholder dropped for an unknown type), every other shape cloned.
    // Answers 1.
    virtual int InsertShapes(Qel::Shape::Forms& out, const Qel::Shape::Forms& source);

    // The rules by target page type; here each makes an ordinary shape.
    virtual void PlaceOnSlideMaster(Qel::Shape::Forms& out, CZorPlaceholder& placeholder);
    virtual void PlaceOnLayout(Qel::Shape::Forms& out, CZorPlaceholder& placeholder);
    virtual void PlaceOnSlide(Qel::Shape::Forms& out, CZorPlaceholder& placeholder);
    virtual void PlaceOnNotesMaster(Qel::Shape::Forms& out, CZorPlaceholder& placeholder);
    virtual void PlaceOnNotesSlide(Qel::Shape::Forms& out, CZorPlaceholder& placeholder);
    virtual void PlaceOnHandoutMaster(Qel::Shape::Forms& out, CZorPlaceholder& placeholder);

    CZorBaseSlide* GetTarget() const { return m_target; }
    bool IsFromClipboard() const { return m_fromClipboard != 0; }

protected:
    // The three outcomes.
    // An ordinary shape that looks as the placeholder does, with a copy of
    // its text, under fresh ids.
    void InsertAsShape(Qel::Shape::Forms& out, CZorPlaceholder& placeholder);
    // A copy of the placeholder attached to the target, its index by mode:
    // 0 a fresh index of the target, 1 none, 2 the given one; another mode
    // drops it. The copy keeps its placement as its own.
    void InsertAsPlaceholder(Qel::Shape::Forms& out, CZorPlaceholder& placeholder, int mode,
                             uint32_t index = 0);
    // A new placeholder when the target has none of the type (the two title
    // types match each other), else an ordinary shape when the placeholder
    // has content, else nothing.
    void InsertMatching(Qel::Shape::Forms& out, CZorPlaceholder& placeholder);
    // An ordinary shape when the placeholder has content, else nothing.
    void InsertShapeUnlessEmpty(Qel::Shape::Forms& out, CZorPlaceholder& placeholder);

    CZorBaseSlide* m_target;
    int32_t m_fromClipboard;
};

// The rule objects by the kind of page the shapes come from. fromClipboard
// is 1 for pasted shapes and 0 for shapes the shape handler inserts into the
// current page (with the class of that page's own kind).
[[nodiscard]] std::unique_ptr<CZorInsertShapes> CreateInsertShapesSlidePage(CZorBaseSlide* target,
                                                                            int32_t fromClipboard);
std::unique_ptr<CZorInsertShapes> CreateInsertShapesSlideLayout(CZorBaseSlide* target, int32_t fromClipboard);
[[nodiscard]] std::unique_ptr<CZorInsertShapes> CreateInsertShapesSlideMaster(CZorBaseSlide* target,
                                                                              int32_t fromClipboard);
std::unique_ptr<CZorInsertShapes> CreateInsertShapesSlideNote(CZorBaseSlide* target, int32_t fromClipboard);
[[nodiscard]] std::unique_ptr<CZorInsertShapes> CreateInsertShapesNoteMaster(CZorBaseSlide* target,
                                                                             int32_t fromClipboard);
std::unique_ptr<CZorInsertShapes> CreateInsertShapesHandoutMaster(CZorBaseSlide* target,
                                                                  int32_t fromClipboard);
// The rule object of a source page type (1 to 6); null for another type.
[[nodiscard]] std::unique_ptr<CZorInsertShapes> CreateInsertShapes(int sourcePageType, CZorBaseSlide* target,
                                                                   int32_t fromClipboard);
