// CZorTextUndoData: the snapshot of a shape's text taken when a text edit
// starts. The text undo item swaps it with the shape's current state on undo
// and redo: the shape's own data snapshot, a placeholder's text body handle,
// and for a title or body placeholder of a slide master the master's title
// or body text style.
#pragma once

#include "foundation/memory/shareptr.h"
#include "shape/core/flag.h"
#include "shape/form/formdata.h"

#include <memory>
#include <vector>

class CZorBaseSlide;
class DocTextBody;
class IZorShape;
class IZorTextStyles;

namespace Qel::Shape {
class ContentsSite;
} // namespace Qel::Shape

class CZorTextUndoData final : public Qel::Shape::Data
{
public:
    // The snapshot of the shape on the page for the data request.
    [[nodiscard]] static std::unique_ptr<CZorTextUndoData>
    CreateTextUndoData(CZorBaseSlide* page, IZorShape* shape, const Qel::Type::Flag& request);
    ~CZorTextUndoData() override;

    // Exchanges the saved state with the shape's (and the master's) current
    // one; swapping twice restores both sides. 0.
    int Swap() override;
    // The union of the bounds every snapshot reports.
    void GetBounds(Qel::Shape::OptRectF& out, const Qel::Shape::Theme* theme) override;

    // The site through which the text undo item reaches the text; null for
    // the snapshot of a table.
    Qel::Shape::ContentsSite* ContentsSiteOf() const;

    bool IsTable() const { return m_table != 0; }
    const Qel::Type::Flag& GetRequest() const { return m_request; }
    DocTextBody* GetSavedPlaceholderState() const { return m_placeholderState.Get(); }
    IZorTextStyles* GetSavedMasterStyle() const { return m_masterStyle.get(); }

private:
    CZorTextUndoData(CZorBaseSlide* page, IZorShape* shape, const Qel::Type::Flag& request);
    // The master's style kind (title or body) the shape's type stands for, or
    // 0 when the shape is no title or body placeholder of a slide master.
    int MasterStyleKind() const;

    CZorBaseSlide* m_page;
    IZorShape* m_shape;
    Qel::Type::Flag m_request;
    int32_t m_table = 0;
    std::vector<Qel::Shape::DataPtr> m_snapshots;
    Qel::Memory::SharePtr<DocTextBody> m_placeholderState;
    std::unique_ptr<IZorTextStyles> m_masterStyle;
};
