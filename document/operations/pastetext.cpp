/*
 * Rewrites the text of pasted shapes by walking two form lists in step, pairing forms purely by
 * position. CopyFlattenedText reads the source page's text, makes its formatting explicit for that
 * page's theme and colour map, and stores the result in the copies. ApplySourceListStyles instead
 * looks up the placeholder that answers on the source page or its parents and exports the target's
 * text against it. Both descend groups recursively and skip a pair when either side is null.
 */
#include "document/operations/pastetext.h"

#include "document/model/doctextbody.h"
#include "document/model/textliststyles.h"
#include "document/model/textstyleexport.h"
#include "document/operations/pageoperations.h"
#include "document/pages/baseslide.h"
#include "document/shapes/placeholder.h"
#include "document/shapes/shapefactory.h"
#include "shape/form/form.h"
#include "shape/form/group.h"
#include "shape/form/holders.h"
#include "shape/table/table.h"
#include "text/model/docliststyle.h"
#include "text/model/textobject.h"
#include "text/model/textstyleapply.h"

using Qel::Memory::SharePtr;
using Qel::Shape::Contents;
using Qel::Shape::Form;
using Qel::Shape::Forms;

namespace {

// An index past the last child gives an empty handle, so a copied group with fewer children than
// its source is walked without error and the surplus source children are skipped.
SharePtr<Form> ChildOf(Form& form, int index)
{
    SharePtr<Form> child;
    if (index < form.GetChildCount()) form.GetChild(child, index);
    return child;
}

SharePtr<Contents> PasteTextContentsOf(Qel::Shape::ContentsSite& site)
{
    SharePtr<Contents> contents;
    site.GetContents(contents);
    return contents;
}

// Only the rows and columns that both tables have are visited: a 3 by 4 source and a 2 by 5 target
// share 2 rows and 4 columns. A cell whose text yields no flattened result keeps what it had.
void CopyFlattenedCells(Qel::Shape::Table::Table& source, Qel::Shape::Table::Table& target,
                        const Qel::Shape::Theme* theme, const Qel::Shape::ColorMap* colorMap)
{
    for (uint32_t row = 0; row < source.GetRowCount() && row < target.GetRowCount(); ++row)
        for (uint32_t column = 0; column < source.GetColumnCount() && column < target.GetColumnCount();
             ++column) {
            const Qel::Shape::Table::CellPtr from = source.GetCell(row, column);
            const Qel::Shape::Table::CellPtr to = target.GetCell(row, column);
            if (!from.Get() || !to.Get()) continue;
            const auto* text = dynamic_cast<const CZorTextObject*>(from->contents.Get());
            std::unique_ptr<CZorTextObject> flattened = ApplyTextStylesForTheme(text, theme, colorMap);
            if (flattened) to->SetContents(std::move(flattened));
        }
}

void CopyFlattenedTextOfForm(Form& source, Form& target, const Qel::Shape::Theme* theme,
                             const Qel::Shape::ColorMap* colorMap)
{
    if (Qel::Shape::GroupHolder(source).Get()) {
        for (int i = 0; i < source.GetChildCount(); ++i) {
            const SharePtr<Form> from = ChildOf(source, i), to = ChildOf(target, i);
            if (from.Get() && to.Get()) CopyFlattenedTextOfForm(*from, *to, theme, colorMap);
        }
        return;
    }
    // Tables are tested before ordinary shapes because their text sits in cells. When the source
    // is a table and the copy is not, the copy is left alone.
    Qel::Shape::Table::Table* sourceTable = Qel::Shape::Table::TableFromGraphicFrame(&source);
    if (sourceTable) {
        if (Qel::Shape::Table::Table* targetTable = Qel::Shape::Table::TableFromGraphicFrame(&target))
            CopyFlattenedCells(*sourceTable, *targetTable, theme, colorMap);
        return;
    }
    IZorShape* from = AsZorShape(&source);
    IZorShape* to = AsZorShape(&target);
    if (!from || !to) return;
    const SharePtr<Contents> contents = PasteTextContentsOf(*from);
    const auto* text = dynamic_cast<const CZorTextObject*>(contents.Get());
    if (!text) return;
    // A text that cannot be flattened (no theme or colour map) leaves the
    // copy's text as it is rather than removing it.
    std::unique_ptr<CZorTextObject> flattened = ApplyTextStylesForTheme(text, theme, colorMap);
    // The live text and the document body are two forms of the same text, so both are produced
    // before either is stored; if one fails, neither replaces the copy's.
    std::unique_ptr<DocTextBody> body = ExportTextBodyForTheme(theme, colorMap, contents);
    if (!flattened || !body) return;
    // The flattened text replaces the copy's live text (which draws and is
    // saved), hosted where the copy's own text was; the body follows it.
    const SharePtr<Contents> own = PasteTextContentsOf(*to);
    const auto* ownText = dynamic_cast<const CZorTextObject*>(own.Get());
    // The host must be set before the move below, which leaves the pointer empty. A copy that has
    // no text of its own gets the shape itself as host.
    flattened->SetHost(ownText ? ownText->GetHost() : to);
    to->SetContents(std::move(flattened));
    to->SetTextBody(std::move(body), nullptr, true);
}

// Types 0 and 2 answer for each other, as do 1, 3 and 8; any other type needs an exact match. So
// wanted 1 accepts 8, while wanted 4 accepts only 4.
bool AnswersFor(int32_t wanted, int32_t type)
{
    if (type == wanted) return true;
    auto in = [](int32_t t, std::initializer_list<int32_t> set) {
        for (int32_t s : set)
            if (s == t) return true;
        return false;
    };
    if (in(wanted, {0, 2})) return in(type, {0, 2});
    if (in(wanted, {1, 3, 8})) return in(type, {1, 3, 8});
    return false;
}

// The nearest page wins over a better match further up: for wanted type 1, a type 8 on the slide
// is returned even if the layout has a type 1. Within a page, list order decides in the same way.
CZorPlaceholder* FindAnsweringPlaceholder(CZorBaseSlide* page, int32_t type)
{
    // The parent chain is at most slide, layout, master; the bound keeps a
    // malformed chain from looping.
    for (int depth = 0; page && depth < 8; ++depth, page = page->GetParent()) {
        // Each page of the chain is loaded before its placeholders are read, as a pending page may
        // not have them yet.
        page->EnsureLoaded();
        for (CZorPlaceholder* candidate : page->OwnPlaceholders())
            if (AnswersFor(type, candidate->GetType())) return candidate;
    }
    return nullptr;
}

void ApplySourceListStylesOfForm(Form& source, Form& target, CZorBaseSlide& page)
{
    if (Qel::Shape::GroupHolder(source).Get()) {
        for (int i = 0; i < source.GetChildCount(); ++i) {
            const SharePtr<Form> from = ChildOf(source, i), to = ChildOf(target, i);
            if (from.Get() && to.Get()) ApplySourceListStylesOfForm(*from, *to, page);
        }
        return;
    }
    IZorShape* to = AsZorShape(&target);
    if (!to) return;
    // The source form, not the target, decides whether placeholder formatting applies, so a target
    // that is no longer a placeholder still receives it.
    if (const CZorPlaceholder* placeholder = AsPlaceholder(&source)) {
        ApplyInheritedPlaceholderFormat(*to, page, *placeholder);
        return;
    }
    // Passing false only to read an existing body, a target without one is left as it is; the
    // empty list style replaces whatever list style the body had.
    if (DocTextBody* body = to->GetTextBody(false))
        body->SetListStyle(std::make_unique<CZorTextListStyles>());
}

} // namespace

void CopyFlattenedText(CZorBaseSlide* sourcePage, const Forms& copied)
{
    if (!sourcePage) return;
    sourcePage->EnsureLoaded();
    const Forms& forms = sourcePage->GetContent().GetForms();
    // Position is the only link between a form and its copy, so lists of different length cannot
    // be paired and nothing is changed.
    if (forms.GetCount() != copied.GetCount()) return;
    const Qel::Shape::Theme* theme = sourcePage->GetTheme().Get();
    const Qel::Shape::ColorMap* colorMap = sourcePage->GetColorMap();
    for (int i = 0; i < forms.GetCount(); ++i) {
        const SharePtr<Form> from = forms.GetAt(i), to = copied.GetAt(i);
        if (from.Get() && to.Get()) CopyFlattenedTextOfForm(*from, *to, theme, colorMap);
    }
}

void ApplySourceListStyles(const Forms& source, const Forms& target, CZorBaseSlide* page)
{
    if (!page || source.GetCount() != target.GetCount()) return;
    for (int i = 0; i < source.GetCount(); ++i) {
        const SharePtr<Form> from = source.GetAt(i), to = target.GetAt(i);
        if (from.Get() && to.Get()) ApplySourceListStylesOfForm(*from, *to, *page);
    }
}

void ApplyInheritedPlaceholderFormat(IZorShape& target, CZorBaseSlide& page,
                                     const CZorPlaceholder& placeholder)
{
    CZorPlaceholder* found = FindAnsweringPlaceholder(&page, placeholder.GetType());
    // Owns the placeholder made when the search finds none. It is declared at this level because
    // the raw pointer used further down refers to it until the function returns.
    std::unique_ptr<CZorPlaceholder> made;
    if (!found) {
        made = NewPlaceholderFromRecord(placeholder);
        if (!made) return;
        CZorBaseSlide* master = GetMasterOfPage(&page);
        // The new placeholder needs a text object before its contents can be read below; it comes
        // from the master, or from the page itself when no master is found.
        CreatePageText(*made, master ? *master : page);
        found = made.get();
    }
    SharePtr<Contents> styled = PasteTextContentsOf(*found);
    SharePtr<Contents> text = PasteTextContentsOf(target);
    if (!styled.Get() || !text.Get()) return;
    // A null export leaves the target's present body in place.
    if (std::unique_ptr<DocTextBody> body = ExportDetachedTextBody(text, styled))
        target.SetTextBody(std::move(body), nullptr, true);
}
