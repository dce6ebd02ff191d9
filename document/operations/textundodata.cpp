/*
 * Saves the state a text edit may change and exchanges it with the live state on undo and redo.
 * CreateTextUndoData fills the object according to the shape: a table gets only its data snapshot,
 * a placeholder also its text body, and a master's title or body placeholder also a copy of the
 * master's style. Swap then exchanges whichever parts were saved. The page and shape are held as
 * plain pointers, so both must outlive this object.
 */
#include "document/operations/textundodata.h"

#include "document/model/doctextbody.h"
#include "document/model/textservices.h"
#include "document/pages/slidemaster.h"
#include "document/shapes/placeholder.h"
#include "document/shapes/shapefactory.h"

namespace {

void ClearListStyleLevels(DocTextBody* body)
{
    if (body && body->GetListStyle()) body->GetListStyle()->ClearLevels();
}

} // namespace

CZorTextUndoData::CZorTextUndoData(CZorBaseSlide* page, IZorShape* shape, const Qel::Type::Flag& request)
    : m_page(page), m_shape(shape), m_request(request)
{}

CZorTextUndoData::~CZorTextUndoData() = default;

// Both creation and Swap ask this, so the style saved and the style replaced are of the same kind.
// Other types, a centred title among them, give 0.
int CZorTextUndoData::MasterStyleKind() const
{
    if (!m_page || m_page->GetPageType() != kPageSlideMaster) return 0;
    CZorPlaceholder* placeholder = AsPlaceholder(m_shape);
    if (!placeholder) return 0;
    if (placeholder->GetType() == kPhTitle) return kTextStyleTitle;
    if (placeholder->GetType() == kPhBody) return kTextStyleBody;
    return 0;
}

std::unique_ptr<CZorTextUndoData> CZorTextUndoData::CreateTextUndoData(CZorBaseSlide* page, IZorShape* shape,
                                                                       const Qel::Type::Flag& request)
{
    std::unique_ptr<CZorTextUndoData> data(new CZorTextUndoData(page, shape, request));
    // The result is an object even without a shape; it then holds no snapshots and Swap has
    // nothing to exchange.
    if (!shape) return data;
    Qel::Shape::DataPtr snapshot;
    shape->CreateData(snapshot, request);
    if (snapshot.Get()) data->m_snapshots.push_back(snapshot);
    if (FramesTable(shape)) {
        data->m_table = 1;
        return data;
    }
    if (AsPlaceholder(shape)) {
        data->m_placeholderState = shape->GetTextBodyRef();
        ClearListStyleLevels(data->m_placeholderState.Get());
    }
    if (const int kind = data->MasterStyleKind()) {
        if (IZorTextStyles* style = page->GetTextStyle(kind)) {
            // The style is cloned before its levels are cleared, so the clearing does not reach
            // the master's own style.
            data->m_masterStyle = style->Clone();
            data->m_masterStyle->ClearLevels();
        }
    }
    return data;
}

int CZorTextUndoData::Swap()
{
    // The snapshots go first because the prompt update below has to judge the text that was just
    // put back.
    for (const Qel::Shape::DataPtr& snapshot : m_snapshots)
        snapshot->Swap();
    // A placeholder text that undo or redo leaves empty shows its prompt
    // again; one given text back loses the flag.
    if (CZorPlaceholder* placeholder = m_table ? nullptr : AsPlaceholder(m_shape))
        placeholder->UpdatePromptText();
    if (!m_table && m_shape && m_placeholderState.Get()) {
        Qel::Memory::SharePtr<DocTextBody>& current = m_shape->GetTextBodyRef();
        // The bodies are exchanged only when both sides have one; otherwise the saved body stays
        // for a later swap.
        if (current.Get()) {
            std::swap(current, m_placeholderState);
            ClearListStyleLevels(m_placeholderState.Get());
        }
    }
    if (m_masterStyle) {
        if (const int kind = MasterStyleKind()) {
            // The cast holds because MasterStyleKind gives a nonzero kind only for a page of the
            // slide master type.
            auto* master = static_cast<CZorSlideMaster*>(m_page);
            IZorTextStyles* currentStyle = master->GetTextStyle(kind);
            // The current style has to be copied before SetTextStyle replaces it, as the copy is
            // what the next Swap puts back.
            std::unique_ptr<IZorTextStyles> copy = currentStyle ? currentStyle->Clone() : nullptr;
            master->SetTextStyle(kind, std::move(m_masterStyle));
            m_masterStyle = std::move(copy);
            if (m_masterStyle) m_masterStyle->ClearLevels();
        }
    }
    return 0;
}

void CZorTextUndoData::GetBounds(Qel::Shape::OptRectF& out, const Qel::Shape::Theme* theme)
{
    // Starting from an empty rectangle drops whatever the caller passed in; without snapshots the
    // result stays empty.
    out = Qel::Shape::OptRectF();
    for (const Qel::Shape::DataPtr& snapshot : m_snapshots) {
        Qel::Shape::OptRectF bounds;
        snapshot->GetBounds(bounds, theme);
        Qel::Shape::OptRectF::Unite(out, bounds);
    }
}

Qel::Shape::ContentsSite* CZorTextUndoData::ContentsSiteOf() const
{
    return m_table ? nullptr : m_shape;
}
