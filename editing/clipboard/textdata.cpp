#include "editing/clipboard/textdata.h"

#include "document/operations/pastetext.h"
#include "document/pages/docpages.h"
#include "document/pages/notesmaster.h"
#include "document/pages/notesslide.h"
#include "document/pages/presentation.h"
#include "document/pages/slidebackground.h"
#include "document/pages/slidelayout.h"
#include "document/pages/slidemaster.h"
#include "document/pages/slidepage.h"
#include "document/shapes/izorshape.h"
#include "document/shapes/shapefactory.h"
#include "document/shapes/zorshape.h"
#include "editing/clipboard/pagedata.h"
#include "editing/services/markeredits.h"
#include "editing/shapes/shapehandler.h"
#include "editing/undo/formundoitem.h"
#include "editing/undo/undorecorder.h"
#include "formats/marker/izormarker.h"
#include "formats/marker/markersite.h"
#include "foundation/file/filenames.h"
#include "foundation/params/qelparameterset.h"
#include "shape/editor/rangeoperations.h"
#include "shape/form/form.h"
#include "shape/form/forms.h"
#include "shape/form/shapeengine.h"
#include "shape/render/surface.h"
#include "shape/style/theme.h"
#include "shape/table/cellrange.h"
#include "shape/table/table.h"
#include "text/edit/textchanger.h"
#include "text/fonts/fontmanager.h"
#include "text/fonts/textparameterset.h"
#include "text/fonts/themefontscheme.h"
#include "text/model/textdocument.h"
#include "text/model/textformats.h"
#include "text/model/textobject.h"
#include "text/model/textparadata.h"
#include "text/model/textparagraph.h"
#include "text/model/textstring.h"

#include <algorithm>

using Qel::Memory::SharePtr;

namespace {

CZorBaseSlide* TextDataCurrentPage(IZorMarker* marker)
{
    IZorDocPages* pages = marker ? marker->GetCurrentPages() : nullptr;
    return pages ? pages->GetCurrentPage() : nullptr;
}

IZorSiteTextEditor* TextDataEditor(IZorMarker* marker)
{
    IZorMarkerSite* site = marker ? marker->GetSite() : nullptr;
    return site ? site->GetTextEditor() : nullptr;
}

CZorTextObject* TextOfForm(Qel::Shape::Form* form)
{
    auto* site = dynamic_cast<Qel::Shape::ContentsSite*>(form);
    if (!site) return nullptr;
    SharePtr<Qel::Shape::Contents> contents;
    site->GetContents(contents);
    return dynamic_cast<CZorTextObject*>(contents.Get());
}

// The master a page derives from: the slide master of slides, layouts and
// slide masters; the notes master of notes pages and the notes master.
CZorBaseSlide* TextDataMasterOf(CZorBaseSlide* page)
{
    switch (page ? page->GetPageType() : 0) {
    case kPageSlide: {
        CZorSlideLayout* layout = static_cast<CZorSlidePage*>(page)->GetLayout();
        return layout ? layout->GetMaster() : nullptr;
    }
    case kPageLayout:
        return static_cast<CZorSlideLayout*>(page)->GetMaster();
    case kPageNotesSlide:
        return static_cast<CZorNotesSlide*>(page)->GetNotesMaster();
    case kPageSlideMaster:
    case kPageNotesMaster:
    case kPageHandoutMaster:
        return page;
    default:
        return nullptr;
    }
}

// The one selected table whose cell range covers more than one cell.
Qel::Shape::Table::Table* TextDataMultiCellTable(IZorMarker* marker)
{
    IZorShapeScan* selection = marker->GetSelection();
    if (!selection || selection->GetCount() != 1) return nullptr;
    Qel::Shape::Table::Table* table = Qel::Shape::Table::TableFromForm(selection->GetFormAt(0));
    if (!table || !table->GetCellSelection().valid) return nullptr;
    return Qel::Shape::Table::CountCellsInRange(*table, table->GetCellSelection()) > 1 ? table : nullptr;
}

// Every cell the range visits (merged cells once, by their first cell).
std::vector<Qel::Shape::Table::Cell*> TextDataRangeCells(Qel::Shape::Table::Table& table)
{
    std::vector<Qel::Shape::Table::Cell*> cells;
    const Qel::Shape::Table::CellSelection& range = table.GetCellSelection();
    for (uint32_t row = range.FirstRow(); row <= range.LastRow() && row < table.GetRowCount(); ++row)
        for (uint32_t column = range.FirstColumn();
             column <= range.LastColumn() && column < table.GetColumnCount(); ++column) {
            Qel::Shape::Table::Cell* cell = table.GetCell(row, column).Get();
            if (cell && !cell->IsMergeContinuation()) cells.push_back(cell);
        }
    return cells;
}

// The line-break rules the texts of the page's presentation share; the
// presentation holds them as long as it lives.
void* TextDataLineBreakRules(CZorBaseSlide& page)
{
    const SharePtr<KinsokuHolder> holder = page.GetKinsoku();
    return holder.IsEmpty() ? nullptr : &holder->settings;
}

// A new text of the page (the program's face table, the line-break rules of
// the page's presentation, the page's kind) holding the source's body: its
// characters, paragraphs and layout settings. Nothing of the document the
// source belongs to goes with it.
std::unique_ptr<CZorTextObject> TextDataTextForPage(CZorTextObject& source, CZorBaseSlide& page)
{
    CZorTextFontManager* fonts = TextFontManagerObject();
    std::unique_ptr<CZorTextObject> text =
        CZorTextObject::Create(fonts ? &fonts->GetFaceNameTable() : nullptr, nullptr,
                               TextDataLineBreakRules(page), page.GetPageType(), source.GetFontReference());
    CQelParameterSet body;
    body.Attach(CreateParameterSet(ZorTextClass::TextObject));
    if (!text || !body.Get() || !source.Save(body) || !text->Load(body)) return nullptr;
    return text;
}

// A text of the page holding the characters in the default format of a new
// text.
std::unique_ptr<CZorTextObject> TextDataPlainText(const CQelStringW& characters, CZorBaseSlide& page)
{
    CZorTextFontManager* fonts = TextFontManagerObject();
    std::unique_ptr<CZorTextObject> text =
        CZorTextObject::Create(fonts ? &fonts->GetFaceNameTable() : nullptr, nullptr,
                               TextDataLineBreakRules(page), page.GetPageType(), FaceTableKey());
    if (!text) return nullptr;
    CZorTextInsertChanger insert(characters);
    insert.ApplyAtOffset(text.get(), 0);
    return text;
}

// The page's own handle of one of its top-level forms (none for another).
SharePtr<Qel::Shape::Form> TextDataPageForm(CZorBaseSlide& page, const Qel::Shape::Form* form)
{
    if (form)
        for (const Qel::Shape::Forms::FormPtr& held : page.GetContent().GetForms())
            if (held.Get() == form) return held;
    return {};
}

} // namespace

std::vector<CQelStringW> CollectThemeFontFaces(const Qel::Shape::Theme* theme, const CQelStringW& language)
{
    std::vector<CQelStringW> faces;
    if (!theme || !theme->GetFontScheme(true)) return faces;
    std::shared_ptr<ThemeFontScheme> scheme = ThemeFontScheme::FromTheme(*theme);
    if (!scheme) return faces;
    const bool korean = language == CQelStringW(u"Kor");
    const bool japanese = language == CQelStringW(u"Jpn");
    const CQelStringW tag(korean ? u"ko-KR" : japanese ? u"ja-JP" : u"en-US");
    const bool eastAsian = korean || japanese;
    const WCHAR* references[2] = {eastAsian ? u"+mj-ea" : u"+mj-lt", eastAsian ? u"+mn-ea" : u"+mn-lt"};
    for (const WCHAR* reference : references) {
        CQelStringW face;
        if (ThemeFontScheme::ResolveFaceForLanguage(CQelStringW(reference), *scheme, tag, CQelStringW(),
                                                    eastAsian ? 0 : 1, face) &&
            !face.IsEmpty())
            faces.push_back(face);
    }
    return faces;
}

namespace {

// The form's text before a paste changes it: with the editor's caret when
// the shape editor has a selection, else the text and placement alone.
void TextDataRecordText(CZorUndoRecorder& recorder, Qel::Shape::Form* form)
{
    if (!recorder.RecordShapeText(form, 148, 267)) recorder.RecordTextProperty(form, 148, 267);
}

} // namespace

// ---- Text ----

CZorBaseSlide* CZorClipboardTextData::GetContentPage()
{
    PresentationModel* presentation = PrivatePresentation();
    if (!presentation || presentation->GetSlides().GetCount() == 0) return nullptr;
    CZorSlidePage* slide = presentation->GetSlides().GetAt(0).Get();
    if (!slide) return nullptr;
    if (CZorNotesSlide* notes = slide->GetNotesSlide()) return notes;
    return slide;
}

bool CZorClipboardTextData::CaptureTextMaster(IZorMarker* marker)
{
    CZorBaseSlide* page = TextDataCurrentPage(marker);
    CZorBaseSlide* master = TextDataMasterOf(page);
    if (!master) return false;
    master->EnsureLoaded();
    PresentationModel* presentation = PrivatePresentation();
    if (master->GetPageType() == kPageSlideMaster) {
        std::unique_ptr<CZorSlideMaster> shell =
            CZorSlideMaster::CreateMasterLike(*static_cast<CZorSlideMaster*>(master));
        if (shell) presentation->AddMaster(SharePtr<CZorSlideMaster>::Adopt(std::move(shell)));
    } else if (master->GetPageType() == kPageNotesMaster) {
        std::unique_ptr<CZorNotesMaster> copy =
            CZorNotesMaster::Clone(*static_cast<CZorNotesMaster*>(master));
        if (copy) presentation->AddNotesMaster(SharePtr<CZorNotesMaster>::Adopt(std::move(copy)));
    }
    return true;
}

bool CZorClipboardTextData::CaptureTextLayout()
{
    PresentationModel* presentation = PrivatePresentation();
    if (presentation->GetMasters().GetCount() == 0) return true;
    CZorSlideMaster* holder = presentation->GetMasters().GetAt(0).Get();
    holder->AddLayout(SharePtr<CZorSlideLayout>::Adopt(std::make_unique<CZorSlideLayout>(holder)));
    return true;
}

bool CZorClipboardTextData::CaptureTextPage()
{
    PresentationModel* presentation = PrivatePresentation();
    if (presentation->GetMasters().GetCount() > 0) {
        CZorSlideMaster* holder = presentation->GetMasters().GetAt(0).Get();
        if (holder->GetLayouts().GetCount() == 0) return false;
        presentation->AddSlide(SharePtr<CZorSlidePage>::Adopt(
            std::make_unique<CZorSlidePage>(holder->GetLayouts().GetAt(0).Get())));
        return true;
    }
    if (presentation->GetNotesMasters().GetCount() > 0) {
        auto slide = SharePtr<CZorSlidePage>::Adopt(std::make_unique<CZorSlidePage>(nullptr));
        slide->SetNotesSlide(
            std::make_unique<CZorNotesSlide>(presentation->GetNotesMasters().GetAt(0).Get()));
        presentation->AddSlide(slide);
    }
    return true;
}

bool CZorClipboardTextData::CaptureText(IZorMarker* marker)
{
    CZorBaseSlide* content = GetContentPage();
    IZorSiteTextEditor* editor = TextDataEditor(marker);
    if (!content || !editor || !(editor->HasSelection() || editor->HasActiveEdit())) return false;
    std::unique_ptr<CZorTextObject> selected = editor->CopySelectedText();
    if (!selected) return false;
    // The payload outlives the document the text was copied from: the copy
    // is a text of the content page, which takes nothing of that document
    // (its line-break rules, its text styles) along.
    std::unique_ptr<CZorTextObject> text = TextDataTextForPage(*selected, *content);
    std::unique_ptr<CZorShape> box = CreateTextBox(content->GetTheme().Get());
    if (!text || !box) return false;
    box->SetContents(std::move(text));
    auto form = Qel::Shape::Forms::FormPtr::Adopt(std::move(box));
    content->GetContent().GetForms().Append(Qel::Shape::IdPolicy::Keep, form);
    FitFormToPage(*content, *form);
    return true;
}

CZorClipboardData* CZorClipboardTextData::Capture(IZorMarker* marker)
{
    if (!marker || !ResetDocument(marker)) return nullptr;
    if (!CaptureTextMaster(marker) || !CaptureTextLayout() || !CaptureTextPage() || !CaptureText(marker))
        return nullptr;
    return this;
}

int CZorClipboardTextData::Paste(IZorMarker* marker)
{
    const CZorPasteUndoStep step(marker);
    m_offered = 0;
    IZorSiteTextEditor* editor = TextDataEditor(marker);
    CZorBaseSlide* content = GetContentPage();
    CZorBaseSlide* page = TextDataCurrentPage(marker);
    if (!editor || !content || !page) return 0;
    content->EnsureLoaded();
    const Qel::Shape::Forms& held = content->GetContent().GetForms();
    // Only a complete capture holds exactly one form: its text box.
    if (held.GetCount() != 1) return 0;
    std::unique_ptr<Qel::Shape::Form> heldCopy = held.GetAt(0)->Clone();
    if (!heldCopy) return 0;
    page->EnsureLoaded();
    // The copy is fitted to the current page: its kind and its master's
    // faces.
    if (IZorShape* shape = AsZorShape(heldCopy.get()))
        shape->SetTextStyleContext(page->GetMasterId(), page->GetPageType());
    Qel::Shape::Forms copied(false);
    copied.Append(Qel::Shape::IdPolicy::Keep, Qel::Shape::Forms::FormPtr::Adopt(std::move(heldCopy)));
    Qel::Shape::Table::Table* cells = TextDataMultiCellTable(marker);
    // Keeping the source formatting (and always into a range of cells) the
    // copy's text carries the look it had on the content page.
    if (pasteMode == PASTE_KEEP_SOURCE || (pasteMode != PASTE_TEXT_ONLY && cells))
        CopyFlattenedText(content, copied);
    else if (pasteMode == PASTE_USE_DESTINATION)
        // With the destination's formatting the copy is adapted to the
        // target page: a placeholder's text takes what it showed there, a
        // free text the page's own styles (no list style of the source).
        ApplySourceListStyles(held, copied, page);
    CZorTextObject* source = TextOfForm(copied.GetAt(0).Get());
    if (!source) return 0;

    // The text to insert, a new text of the target page: the copy's body
    // with its formatting, or its characters.
    std::unique_ptr<CZorTextObject> text = pasteMode == PASTE_TEXT_ONLY
                                               ? TextDataPlainText(source->GetPlainText(), *page)
                                               : TextDataTextForPage(*source, *page);
    if (!text) return 0;

    IZorShapeScan* selection = marker->GetSelection();
    Qel::Shape::Form* selected = selection && selection->GetCount() == 1 ? selection->GetFormAt(0) : nullptr;
    Qel::Shape::Form* registered = nullptr;
    CZorUndoRecorder* recorder = marker->GetUndoRecorder();
    if (editor->HasActiveEdit()) {
        if (recorder && selected) TextDataRecordText(*recorder, selected);
        const auto insert = [&]() -> bool {
            return pasteMode == PASTE_TEXT_ONLY ? bool(editor->InsertString(source->GetPlainText()))
                                                : bool(editor->InsertText(*text));
        };
        // A paragraph build of the edited shape follows the pasted paragraphs.
        auto* owner = MarkerEdits(marker);
        const bool inserted = owner ? owner->EditTextKeepingBuilds(insert) : insert();
        if (!inserted) return 0;
        registered = selected;
    } else if (cells) {
        if (recorder) recorder->RecordTable(267, 267);
        // Each cell of the range gets its own copy of the text.
        for (Qel::Shape::Table::Cell* cell : TextDataRangeCells(*cells)) {
            std::unique_ptr<CZorTextObject> copy = text->CloneText();
            if (!copy) return 0;
            copy->SetHost(cell);
            if (CZorTextDocument* document = copy->GetDocument()) {
                ParamSetInt(document->BaseSet(), ZorBodyKey::AutofitKind, 2, PARAM_ULONG);
                ParamSetInt(document->BaseSet(), ZorBodyKey::WordWrap, 1, PARAM_LONG);
            }
            cell->SetContents(std::move(copy));
        }
        // The cells' texts are the page's: its kind, its master's faces and
        // its text styles.
        if (IZorShape* shape = selected ? AsZorShape(selected) : nullptr) {
            shape->SetTextStyleContext(page->GetMasterId(), page->GetPageType());
            AttachTextSite(*selected, page->GetTextStyle(kTextStyleDefault),
                           page->GetTextStyle(kTextStyleOther));
        }
    } else if (selected && editor->BeginEdit(*selected)) {
        // One record of the form's text covers the text object it may get
        // first and the inserted text.
        if (recorder) TextDataRecordText(*recorder, selected);
        if (auto* site = dynamic_cast<Qel::Shape::ContentsSite*>(selected); site && !TextOfForm(selected)) {
            // New contents as the program makes them for its shapes, else a
            // plain empty text.
            std::unique_ptr<Qel::Shape::Contents> empty;
            if (Qel::Shape::ContentsFactory* factory =
                    Qel::Shape::ShapeEngine::Instance()->contentsFactory.Get())
                empty = factory->Create(*site);
            if (!empty) empty = TextDataPlainText(CQelStringW(), *page);
            if (!empty) return 0;
            site->SetContents(std::move(empty));
        }
        const bool inserted = pasteMode == PASTE_TEXT_ONLY ? editor->InsertString(source->GetPlainText())
                                                           : editor->InsertText(*text);
        if (!inserted) return 0;
        registered = selected;
    } else {
        // A new text box holding the text, as large as the text (the box
        // fits its text and does not wrap it), centred on the view point.
        std::unique_ptr<CZorShape> box = CreateTextBox(page->GetTheme().Get());
        if (!box) return 0;
        ZorSiteOrigin origin;
        marker->GetSiteOrigin(origin);
        auto centre = [&](Qel::Shape::Transformation placement) {
            placement.frame.x = static_cast<float>(origin.x) - placement.frame.width / 2;
            placement.frame.y = static_cast<float>(origin.y) - placement.frame.height / 2;
            box->SetTransform(placement);
        };
        centre(held.GetAt(0)->GetTransform());
        CZorTextObject::SetShapeFitNoWrap(*text);
        CZorTextObject* boxText = text.get();
        box->SetContents(std::move(text));
        FitFormToPage(*page, *box);
        // Laid out once with the box as its host (a new text lays out when
        // first measured), the text fits the box to itself.
        boxText->SetHost(box.get());
        boxText->GetTextBounds();
        boxText->Relayout(0);
        boxText->SetHost(nullptr);
        centre(box->GetTransform());
        auto form = Qel::Shape::Forms::FormPtr::Adopt(std::move(box));
        // The shape handler adds it as one undo step and selects it.
        CZorShapeHandler* handler = marker->GetShapeHandler();
        if (!handler || !handler->AddPastedForms(page, Qel::Shape::FormHandles{form}, kZorPasteDescription))
            return 0;
        if (auto* active = dynamic_cast<CZorActiveSlide*>(page)) active->UpdateForms();
        editor->BeginEdit(*form);
        registered = form.Get();
    }
    // The paste options are worth offering for formatted text pasted into
    // one form.
    m_offered = !cells && registered && ClassifyTextForPasteOptions() != 0 ? 1 : 0;
    marker->SetModified(1);
    RegisterShapePasteOptions(marker, TextDataPageForm(*page, registered), m_offered);
    return 1;
}

int CZorClipboardTextData::ClassifyTextForPasteOptions()
{
    CZorBaseSlide* content = GetContentPage();
    if (!content || content->GetContent().GetForms().GetCount() != 1) return 0;
    const CZorTextObject* text = TextOfForm(content->GetContent().GetForms().GetAt(0).Get());
    const CZorTextDocument* document = text ? text->GetDocument() : nullptr;
    const CZorTextString* string = text ? text->GetString() : nullptr;
    if (!document || !string) return 0;
    for (int i = 0; i < document->ParagraphCount(); ++i) {
        const CZorTextParagraph* paragraph = document->ParagraphAt(i);
        if (paragraph && paragraph->GetParaData().CountItems() > 0) return 2;
    }
    if (string->Length(true) == 0) return 0;

    CQelStringW language;
    GetLanguageSuffix(language);
    const std::vector<CQelStringW> themeFaces = CollectThemeFontFaces(content->GetTheme().Get(), language);
    FaceNameTable* table = text->GetFaceNameTable();
    const CZorTextFormatRef* reference = nullptr;
    for (const CZorTextChar& ch : string->GetChars()) {
        if (!ch.HasCode()) continue;
        const CZorTextFormatRef& format = ch.GetRunFormat();
        if (!format.GetFormat()) continue;
        if (!reference)
            reference = &format;
        else if (format != *reference)
            return 2;
        const CZorTextFont& font = format.GetFont();
        if (font.GetStyleFlags() != 0) return 2;
        if (font.GetOwnFaceIndex() != 0) {
            FaceMap faces;
            if (!table || !table->GetEntry(font.GetOwnFaceIndex(), faces, text->GetFontReference())) return 2;
            for (const auto& entry : faces)
                if (std::find(themeFaces.begin(), themeFaces.end(), entry.second) == themeFaces.end())
                    return 2;
        }
    }
    return 1;
}

// ---- Outline ----

CZorClipboardOutlineData::CZorClipboardOutlineData() = default;

CZorClipboardOutlineData::~CZorClipboardOutlineData()
{
    m_text.reset();
    m_slides.reset();
}

CZorDocument* CZorClipboardOutlineData::GetDocument()
{
    if (m_slides) return m_slides->GetDocument();
    return m_text ? m_text->GetDocument() : nullptr;
}

CZorBaseSlide* CZorClipboardOutlineData::GetContentPage()
{
    return m_text ? m_text->GetContentPage() : nullptr;
}

Qel::Shape::Theme* CZorClipboardOutlineData::GetContentTheme()
{
    if (m_slides) return m_slides->GetContentTheme();
    return m_text ? m_text->GetContentTheme() : nullptr;
}

std::unique_ptr<SlideBackground> CZorClipboardOutlineData::GetContentBackground()
{
    if (m_slides) return m_slides->GetContentBackground();
    return m_text ? m_text->GetContentBackground() : nullptr;
}

SharePtr<Qel::Shape::Render::Image>
CZorClipboardOutlineData::RenderPicture(const Qel::Shape::Render::ResolvedColor* background)
{
    if (m_slides) return m_slides->RenderPicture(background);
    return m_text ? m_text->RenderPicture(background) : SharePtr<Qel::Shape::Render::Image>();
}

CZorClipboardData* CZorClipboardOutlineData::Capture(IZorMarker* marker)
{
    IZorSiteTextEditor* editor = TextDataEditor(marker);
    if (!editor) return nullptr;
    int first = 0;
    int last = 0;
    const bool selected = editor->GetSelectedEntries(first, last);
    if (selected && (first != last || editor->SelectionCoversEntry())) {
        auto slides = std::make_unique<CZorClipboardSlidePageData>();
        if (slides->Capture(marker)) m_slides = std::move(slides);
    }
    auto text = std::make_unique<CZorClipboardTextData>();
    if (text->Capture(marker))
        m_text = std::move(text);
    else
        m_text.reset();
    return m_slides || m_text ? this : nullptr;
}

int CZorClipboardOutlineData::Paste(IZorMarker* marker)
{
    const CZorPasteUndoStep step(marker);
    IZorMarkerSite* site = marker ? marker->GetSite() : nullptr;
    if (!site) return 0;
    const int view = site->GetViewMode();
    if (m_slides && (view == ZorViewSlideList || view == ZorViewOutline || view == ZorViewSlideListAlt ||
                     view == ZorViewMasterList)) {
        m_slides->pasteMode = pasteMode;
        const int result = m_slides->Paste(marker);
        IZorSiteTextEditor* editor = site->GetTextEditor();
        if (result && view == ZorViewOutline && editor && marker->GetPresentationActor() &&
            marker->GetPagesContainer()) {
            CZorFacadeDocPages pages(view, *marker->GetPagesContainer());
            const std::vector<int32_t> chosen =
                pages.GetWrapped() ? pages.GetSelection() : std::vector<int32_t>();
            if (!chosen.empty())
                editor->SelectEntries(*std::min_element(chosen.begin(), chosen.end()),
                                      *std::max_element(chosen.begin(), chosen.end()));
        }
        return result;
    }
    if (m_text) {
        m_text->pasteMode = pasteMode;
        return m_text->Paste(marker);
    }
    return 0;
}
