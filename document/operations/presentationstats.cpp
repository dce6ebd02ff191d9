/*
 * Counts what a presentation contains and reads or completes its document summary. A
 * PresentationStatistics built with a document runs Collect at once, which goes over the masters
 * and then the slides, loading each slide before it is read and walking its forms, groups
 * included, for media links. The summary functions share SummaryOf and do nothing, or return an
 * empty string, when the document has no summary. CompleteSummaryForSave changes the document: it
 * stamps the summary and may take a missing title from the first slide.
 */
#include "document/operations/presentationstats.h"

#include "document/model/docsummary.h"
#include "document/operations/pagequeries.h"
#include "document/pages/document.h"
#include "document/pages/presentation.h"
#include "document/pages/slidemaster.h"
#include "document/pages/slidepage.h"
#include "document/shapes/hyperlinkinfo.h"
#include "document/shapes/izorshape.h"
#include "document/shapes/placeholder.h"
#include "document/shapes/shapefactory.h"
#include "shape/form/forms.h"
#include "shape/style/theme.h"
#include "text/model/textobject.h"

using Qel::Memory::SharePtr;

namespace {

// Null when the form is no IZorShape or when its contents are something other than a
// CZorTextObject, so callers have to test the result.
const CZorTextObject* StatsTextOf(Qel::Shape::Form& form)
{
    IZorShape* shape = AsZorShape(&form);
    if (!shape) return nullptr;
    SharePtr<Qel::Shape::Contents> contents;
    shape->GetContents(contents);
    // The handle keeps the text alive as long as the form holds it.
    return dynamic_cast<const CZorTextObject*>(contents.Get());
}

// The shape, its link and the link's action may each be missing; any gap in that chain counts as
// no media link.
bool HasMediaLink(Qel::Shape::Form& form)
{
    IZorShape* shape = AsZorShape(&form);
    HyperlinkInfo* link = shape ? shape->GetHyperlink() : nullptr;
    return link && link->GetAction() && link->GetAction()->GetKind() == kHyperlinkActionMedia;
}

// The form and, for a group, every member at any depth.
template <class Visit>
void VisitStatisticsForms(Qel::Shape::Form& form, const Visit& visit)
{
    // The form itself is visited before its children, so a group of two pictures gives three
    // calls: the group, then each picture.
    visit(form);
    for (int i = 0; i < form.GetChildCount(); ++i) {
        SharePtr<Qel::Shape::Form> child;
        form.GetChild(child, i);
        if (child.Get()) VisitStatisticsForms(*child, visit);
    }
}

template <class Visit>
void VisitStatisticsPageForms(CZorBaseSlide& page, const Visit& visit)
{
    Qel::Shape::Forms& forms = page.GetContent().GetForms();
    for (int i = 0; i < forms.GetCount(); ++i) {
        const Qel::Shape::Forms::FormPtr form = forms.GetAt(i);
        if (form.Get()) VisitStatisticsForms(*form, visit);
    }
}

DocumentSummary* SummaryOf(const CZorDocument& document)
{
    return document.GetSummary();
}

// The member pointer selects the summary field, so the text getters below share one null check and
// return copies.
CQelStringW SummaryText(const CZorDocument& document, CQelStringW DocumentSummary::*member)
{
    const DocumentSummary* summary = SummaryOf(document);
    return summary ? summary->*member : CQelStringW();
}

} // namespace

PresentationStatistics::PresentationStatistics(CZorDocument* counted) : document(counted)
{
    if (document) Collect();
}

// The counters are added to and the theme names appended, with no reset first, so a second call on
// the same object would count on top of the first. The constructor already makes the one call a
// fresh object needs.
void PresentationStatistics::Collect()
{
    PresentationModel* presentation = document ? document->GetPresentation() : nullptr;
    if (!presentation) return;
    auto& masters = presentation->GetMasters();
    for (UINT i = 0; i < masters.GetCount(); ++i) {
        const SharePtr<CZorSlideMaster> master = masters.GetAt(i);
        const Qel::Shape::Theme* theme = master.Get() ? master->GetTheme().Get() : nullptr;
        // A master without a theme still adds an empty name, which keeps the position in
        // themeNames equal to the master's index.
        themeNames.push_back(theme ? theme->GetName() : CQelStringW());
    }
    auto& slides = presentation->GetSlides();
    for (UINT i = 0; i < slides.GetCount(); ++i) {
        const SharePtr<CZorSlidePage> slide = slides.GetAt(i);
        if (!slide.Get()) continue;
        // Loading comes before the fields, comments and forms of the slide are read, since the
        // counts below are taken from them.
        slide->EnsureLoaded();
        if (slide->ruzu == 0) ++hiddenSlides;
        comments += int(slide->GetComments().size());
        VisitStatisticsPageForms(*slide, [&](Qel::Shape::Form& form) {
            if (HasMediaLink(form)) ++mediaShapes;
        });
        // The slide's text statistics: the paragraphs and words of its
        // shapes' text bodies.
        paragraphs += CountTextParagraphs(*slide);
        words += CountTextWords(*slide);
        if (slide->GetNotesSlide()) ++notesPages;
    }
    // The document's format record: the first four words of its
    // content-licence marking.
    if (const LicenceMarking* marking = document->GetLicenceMarking()) {
        format[0] = DWORD(marking->cclDoc);
        format[1] = DWORD(marking->com);
        format[2] = DWORD(marking->mod);
        format[3] = DWORD(marking->nationalCode);
    }
}

void CZorDocument::GetStatistics(PresentationStatistics& out)
{
    // Assigning a freshly counted object replaces everything the caller's object held, so repeated
    // calls do not add up.
    out = PresentationStatistics(this);
}

CQelStringW GetDocumentTitle(const CZorDocument& document)
{
    return SummaryText(document, &DocumentSummary::title);
}

CQelStringW GetDocumentAuthor(const CZorDocument& document)
{
    return SummaryText(document, &DocumentSummary::creator);
}

CQelStringW GetDocumentSubject(const CZorDocument& document)
{
    return SummaryText(document, &DocumentSummary::subject);
}

CQelStringW GetDocumentKeywords(const CZorDocument& document)
{
    return SummaryText(document, &DocumentSummary::keywords);
}

CQelStringW GetDocumentLastModifiedBy(const CZorDocument& document)
{
    return SummaryText(document, &DocumentSummary::lastModifiedBy);
}

void SetDocumentCreated(CZorDocument& document, std::unique_ptr<SYSTEMTIME> time)
{
    // The time is moved only when there is a summary; otherwise it is freed with the parameter.
    if (DocumentSummary* summary = SummaryOf(document)) summary->SetCreated(std::move(time));
}

void CompleteSummaryForSave(CZorDocument& document)
{
    DocumentSummary* summary = SummaryOf(document);
    if (!summary) return;
    // The stamp comes before the title tests, so a document that already has a title, or has no
    // slides, is stamped too.
    document.StampSummaryForSave();
    if (!document.GetText1().IsEmpty() || !summary->title.IsEmpty()) return;
    if (document.GetSlideCount() == 0) return;
    const SharePtr<CZorSlidePage> first = document.GetSlideAt(0);
    if (!first.Get()) return;
    first->EnsureLoaded();
    Qel::Shape::Forms& forms = first->GetContent().GetForms();
    for (int i = 0; i < forms.GetCount(); ++i) {
        const Qel::Shape::Forms::FormPtr form = forms.GetAt(i);
        const int type = GetPlaceholderType(form.Get());
        // Only the forms directly on the slide are looked at; a title inside a group is not found.
        if (type != kPhTitle && type != kPhCenteredTitle) continue;
        // A title showing its prompt gives no title.
        if (const CZorTextObject* text = StatsTextOf(*form); text && !text->IsPlaceholderTextShown())
            summary->title = text->GetPlainText();
        // The search ends at the first title placeholder, even if it gave no title; a later one is
        // not tried.
        return;
    }
}
