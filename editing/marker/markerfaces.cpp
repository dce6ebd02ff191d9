// Replacing one font face by another throughout a document. Runs and list
// styles keep no face names but indexes of face sets in the font manager's
// face-name table, so the replacement is made there: every face set whose
// face for a script (a theme font reference resolved first) is the old face
// takes the new one for that script, when the new face serves the script.
// Then the texts of the document are laid out again with their new faces.
#include "document/pages/baseslide.h"
#include "document/pages/presentation.h"
#include "document/pages/slidelayout.h"
#include "document/pages/slidemaster.h"
#include "document/pages/slidepage.h"
#include "document/render/sliderender.h"
#include "editing/marker/marker.h"
#include "editing/services/markertext.h"
#include "editing/services/textformatops.h"
#include "editing/undo/textundoitems.h"
#include "editing/undo/undorecorder.h"
#include "foundation/params/qelparameterset.h"
#include "platform/base/locale.h"
#include "shape/form/form.h"
#include "shape/form/forms.h"
#include "shape/table/table.h"
#include "text/edit/textchanger.h"
#include "text/edit/texteditor.h"
#include "text/fonts/fontmanager.h"
#include "text/fonts/scriptclass.h"
#include "text/fonts/themefontscheme.h"
#include "text/model/doctextprops.h"
#include "text/model/textdocument.h"
#include "text/model/textobject.h"
#include "text/model/textparagraph.h"

#include <memory>

namespace ZorMarkerFaces {

// Whether a face with the charset flags serves the script class (0 East
// Asian, 1 Latin, 2 complex script, 3 symbol).
bool FaceServesScript(DWORD flags, int script)
{
    switch (script) {
    case FontSlotLatin:
        return IsLatinCharsetMask(flags);
    case FontSlotEastAsian:
        return IsEastAsianCharsetMask(flags);
    case FontSlotComplex:
        return IsComplexCharsetMask(flags);
    case FontSlotSymbol:
        return (flags & CharsetMask::Symbol) != 0;
    default:
        return false;
    }
}

// The face a theme font reference stands for in the key's font scheme, for
// the script: Latin and symbol faces are chosen for "en-US", East Asian and
// complex-script faces for the user's language. Any other name stands for
// itself; a reference that cannot be resolved keeps its text.
CQelStringW ResolvedFace(const FaceNameTable& table, const FaceTableKey& key, int script,
                         const CQelStringW& face)
{
    if (!IsThemeFontRef(face)) return face;
    const ThemeFontScheme* scheme = table.ThemeSchemes().Find(key);
    if (!scheme) return face;
    const bool western = script == FontSlotLatin || script == FontSlotSymbol;
    const CQelStringW language =
        western ? CQelStringW(u"en-US") : LanguageTagFromLangId(LANGID(QelGetUserLCID() & 0xFFFF));
    // The language's alternate weighs it against the input language: an
    // East Asian reference under "en-US" takes the face of the language the
    // user types in.
    const CQelStringW& alternate = AlternateLanguageOf(language.GetString());
    const int scriptValue = western ? 1 : script == FontSlotComplex ? 2 : 0;
    CQelStringW resolved;
    if (!ThemeFontScheme::ResolveFaceForLanguage(face, *scheme, language, alternate, scriptValue, resolved))
        return face;
    return resolved;
}

// Whether a run record read from the file names the face, directly or by a
// theme font that stands for it under the key.
bool RecordNamesFace(const DocTextRunProperties& record, const CQelStringW& face, const FaceTableKey& key)
{
    const FaceNameTable& table = TextFontManagerObject()->GetFaceNameTable();
    const std::pair<DocTextRunProperties::FaceSlot, int> slots[] = {
        {DocTextRunProperties::kLatin, FontSlotLatin},
        {DocTextRunProperties::kEastAsian, FontSlotEastAsian},
        {DocTextRunProperties::kComplex, FontSlotComplex},
        {DocTextRunProperties::kSymbol, FontSlotSymbol}};
    for (const auto& [slot, script] : slots) {
        const TextFace* named = record.GetFace(slot).Get();
        if (named && ResolvedFace(table, key, script, named->typeface) == face) return true;
    }
    return false;
}

// A paragraph writes its runs back as the file gave them while their formats
// are unchanged; a run whose record names the replaced face is written from
// the text instead, so that it names the new face.
void ForgetRecordsOfFace(CZorTextObject& text, const CQelStringW& face)
{
    const FaceTableKey& key = text.GetFontReference();
    for (int body = 0; body < text.GetDocumentCount(); ++body) {
        CZorTextDocument* document = text.GetDocument(body);
        for (int i = 0; document && i < document->ParagraphCount(); ++i) {
            CZorTextParagraph* paragraph = document->ParagraphAt(i);
            if (!paragraph || !paragraph->source) continue;
            bool names = false;
            for (const ZorRunSource& run : paragraph->source->runs)
                names |= run.properties && RecordNamesFace(*run.properties, face, key);
            if (!names) continue;
            auto source = std::make_shared<ZorParagraphSource>(*paragraph->source);
            for (ZorRunSource& run : source->runs)
                if (run.properties && RecordNamesFace(*run.properties, face, key)) run.properties.reset();
            paragraph->source = std::move(source);
        }
    }
}

void RelayoutText(CZorTextObject& text, const CQelStringW& oldFace)
{
    ForgetRecordsOfFace(text, oldFace);
    RelayoutWholeText(text, true);
}

void RelayoutFormTexts(Qel::Shape::Form& form, const CQelStringW& oldFace)
{
    if (Qel::Shape::Table::Table* table = ZorMarkerText::TableOf(&form)) {
        const int cells = int(table->GetRowCount() * table->GetColumnCount());
        for (int cell = 0; cell < cells; ++cell)
            if (CZorTextObject* text = ZorMarkerText::TextAt(&form, cell)) RelayoutText(*text, oldFace);
        return;
    }
    if (CZorTextObject* text = ZorMarkerText::TextAt(&form, 0)) RelayoutText(*text, oldFace);
    for (int i = 0; i < form.GetChildCount(); ++i) {
        Qel::Memory::SharePtr<Qel::Shape::Form> child;
        form.GetChild(child, i);
        if (child.Get()) RelayoutFormTexts(*child, oldFace);
    }
}

// Every page of the presentation, masters with their layouts first.
template <class Visit>
void ForEachPage(PresentationModel& presentation, const Visit& visit)
{
    for (const auto& master : presentation.GetMasters().GetItems()) {
        if (!master.Get()) continue;
        visit(*master);
        for (const auto& layout : master->GetLayouts().GetItems())
            if (layout.Get()) visit(*layout);
    }
    for (const auto& slide : presentation.GetSlides().GetItems())
        if (slide.Get()) visit(*slide);
}

void RelayoutPageTexts(CZorBaseSlide& page, const CQelStringW& oldFace)
{
    const Qel::Shape::Forms& forms = page.GetContent().GetForms();
    for (int i = 0; i < forms.GetCount(); ++i)
        if (const auto form = forms.GetAt(i); form.Get()) RelayoutFormTexts(*form, oldFace);
    RefreshPage(page);
}

} // namespace ZorMarkerFaces

using ZorMarkerFaces::FaceServesScript;
using ZorMarkerFaces::ForEachPage;
using ZorMarkerFaces::RelayoutPageTexts;
using ZorMarkerFaces::ResolvedFace;

int CZorMarker::ReplaceFaceInTable(const CQelStringW& oldFace, const CQelStringW& newFace)
{
    CZorTextFontManager* manager = TextFontManagerObject();
    if (!manager || oldFace.IsEmpty()) return 0;
    const DWORD flags = manager->GetFaceFlags(newFace);
    FaceNameTable& table = manager->GetFaceNameTable();
    int replaced = 0;
    table.ForEachFaceSet([&](const FaceTableKey& key, FaceSet& set) {
        for (auto& [script, face] : set.faces) {
            if (!FaceServesScript(flags, script)) continue;
            if (ResolvedFace(table, key, script, face) != oldFace) continue;
            face = newFace;
            ++replaced;
        }
    });
    return replaced;
}

void CZorMarker::ReplaceFontTypeface(const CQelParameterSet& request)
{
    if (!GetSelection()) return;
    const WCHAR* oldText = ParamGetString(request, ZorReplaceFontKey::OldFace);
    const WCHAR* newText = ParamGetString(request, ZorReplaceFontKey::NewFace);
    const CQelStringW oldFace(oldText ? oldText : u"");
    const CQelStringW newFace(newText ? newText : u"");
    PresentationModel* presentation = GetPresentation();
    if (!presentation) return;
    // Pages not read yet would be written back as they were read, with the
    // old face: every page is read first, which also puts the faces of its
    // runs into the table.
    ForEachPage(*presentation, [](CZorBaseSlide& page) { page.EnsureLoaded(); });
    // A text being edited is recorded with its range, so that undo and redo
    // give the edit back where it was.
    CZorTextEditor* editor = EditingEditor();
    if (m_recorder)
        m_recorder->RecordReplaceFontTypeface(request, editor ? ZorCaretOfEditor(*editor) : ZorCaretRecord(),
                                              editor ? 1 : 0);
    // The styles and texts the masters and layouts keep, then the face sets
    // every run and style shares.
    for (const auto& master : presentation->GetMasters().GetItems())
        if (master.Get()) ReplaceFaceInMaster(master.Get(), newFace, oldFace);
    ReplaceFaceInTable(oldFace, newFace);
    SetModified(1);
    ForEachPage(*presentation, [&](CZorBaseSlide& page) { RelayoutPageTexts(page, oldFace); });
    UpdateEditingViews(nullptr);
}
