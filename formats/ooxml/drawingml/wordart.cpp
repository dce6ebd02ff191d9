/*
 * Reads word art from its own element and writes it back as an AlternateContent with two branches.
 * On loading, the shape library's steps run first and the element's attributes are then laid over
 * the settings they left. On saving, ExportWordArt runs the same saver class twice, once for the
 * word-art element without geometry and once for a plain shape with the outline as geometry. The
 * saver's overrides tell the two apart by the element type they are given, and both passes use the
 * same part for relationships.
 */
#include "formats/ooxml/drawingml/wordart.h"

#include "document/shapes/glyphora.h"
#include "document/shapes/shapefactory.h"
#include "formats/ooxml/base/partbase.h"
#include "formats/ooxml/drawingml/mediaexportcontext.h"
#include "formats/ooxml/drawingml/shapetree.h"
#include "formats/ooxml/drawingml/shapetreeexport.h"
#include "ooxml/ooxmlids.h"
#include "ooxml/sdobject.h"

#include <cmath>

namespace El = OOXML::El;
namespace At = OOXML::At;
using Qel::Memory::SharePtr;
using Qel::Shape::Form;
using Qel::Shape::OOXml::LoadContext;
using Qel::Shape::OOXml::SaveContext;

namespace {

// The largest font size word art takes from a file, in points.
constexpr double kMaxFontSize = 4000.0;

// Needed after settings are written through GetSettingsRef, since that bypasses any notification;
// without it the cached outlines could still show the old text or font.
void Refresh(CZorGlyphora& art)
{
    art.Changed(0, true);
    art.ResetCachedOutlines();
}

} // namespace

std::unique_ptr<Form> CZorGlyphoraLoader::CreateForm(const OOXML::CSDObject* element)
{
    return Wrap(CZorGlyphora::CreateGlyphora(), element, true);
}

SharePtr<Form> CZorGlyphoraLoader::Load(const OOXML::CSDObject* element)
{
    if (!element) return {};
    // The library's reading may fail part way; what it read stays.
    ShapeLoader::Load(element);
    CZorGlyphora* art = AsGlyphora(m_form.Get());
    if (!art) return {};
    GlyphoraSettings& settings = art->GetSettingsRef();
    LONG number = 0;
    if (element->GetInt(At::templateIndex, &number)) settings.templateIndex = int(number);
    // The sign is tested before the cast because -1 would turn into a huge unsigned index; a
    // negative value leaves the present index alone.
    if (element->GetInt(At::shapeIndex, &number) && number >= 0) settings.shapeIndex = unsigned(number);
    CQelStringW text;
    // The attribute counts only when there is no text child, so a child's text, taken by
    // ReadContents, is not overwritten here.
    if (!element->GetFirstChild(El::zp_text) && element->GetString(At::text, &text)) settings.text = text;
    if (element->GetString(At::fontName, &text)) settings.fontName = text;
    double size = 0;
    // Sizes outside 1 to 4000 and non-finite ones keep the present size, which also keeps lround
    // and the cast in range. A size of 23.6 becomes 24, and 0.5 is ignored.
    if (element->GetDouble(At::fontSize, &size) && std::isfinite(size) && size >= 1 && size <= kMaxFontSize)
        settings.fontSize = unsigned(std::lround(size));
    BOOL flag = FALSE;
    if (element->GetBool(At::i, &flag)) settings.italic = flag ? 1 : 0;
    if (element->GetBool(At::b, &flag)) settings.bold = flag ? 1 : 0;
    Refresh(*art);
    return m_form;
}

bool CZorGlyphoraLoader::ReadDrawingProps(const LoadContext& context)
{
    // The library's reading comes first, and the slide's own properties are read only if it
    // succeeds.
    return ShapeLoader::ReadDrawingProps(context) && ReadSlideDrawingProps(context, m_form.Get(), m_part);
}

bool CZorGlyphoraLoader::ReadApplicationProps(const LoadContext& context)
{
    return ReadSlideApplicationProps(context, m_form.Get(), m_part);
}

bool CZorGlyphoraLoader::ReadContents(const OOXML::CSDObject* element)
{
    const OOXML::CSDObject* text = element ? element->GetFirstChild(El::zp_text) : nullptr;
    CZorGlyphora* art = AsGlyphora(m_form.Get());
    // A missing text child is no failure: returning true leaves the text for Load to take from the
    // attribute.
    if (!text || !art) return true;
    art->GetSettingsRef().text = text->GetText();
    Refresh(*art);
    return true;
}

bool CZorGlyphoraSaver::WriteDrawingProps(SaveContext& context)
{
    return ShapeSaver::WriteDrawingProps(context) && WriteSlideDrawingProps(context, m_form.Get(), m_part);
}

bool CZorGlyphoraSaver::WriteApplicationProps(SaveContext& context)
{
    return WriteSlideApplicationProps(context, m_form.Get(), m_part);
}

bool CZorGlyphoraSaver::WriteContents(SaveContext& context)
{
    CZorGlyphora* art = AsGlyphora(m_form.Get());
    if (!art || !context.element) return false;
    // The fallback p:sp carries the outline only.
    if (context.element->GetType() != El::zp_glyphora) return true;
    OOXML::CSDObject* text = context.element->SetChild(El::zp_text);
    if (!text) return false;
    // Line ends are changed in a copy, so the form keeps its own text. ExportWordArt does the same
    // for the attribute, which keeps both stored texts equal.
    CQelStringW value = art->GetSettings().text;
    value.Replace(u"\r\n", u"\n");
    text->SetText(value.GetString());
    return true;
}

bool CZorGlyphoraSaver::Finish(SaveContext& context)
{
    return WriteSlideExtensions(context, m_form.Get());
}

int ExportWordArt(OOXML::CSDObject* parent, const SharePtr<Form>& form, CPartBase& part)
{
    // A null parent gives a null art, so one test covers both that and a form of another kind.
    CZorGlyphora* art = parent ? AsGlyphora(form.Get()) : nullptr;
    if (!art) return 0;
    // Written in place (relationships of pictures and links belong to the
    // part) and taken out again when a branch fails.
    OOXML::CSDObject* alternate = parent->AddChild(El::mc_AlternateContent);
    if (!alternate) return 0;
    // Removing the alternate takes everything below it along, so a failure in the fallback also
    // discards the finished choice.
    const auto fail = [&] {
        parent->RemoveChild(alternate);
        return 0;
    };
    OOXML::CSDObject* choice = alternate->AddChild(El::mc_Choice);
    if (!choice) return fail();
    choice->SetAttributeText(At::Requires, "zp");
    OOXML::CSDObject* element = choice->AddChild(El::zp_glyphora);
    if (!element) return fail();
    const GlyphoraSettings& settings = art->GetSettings();
    CQelStringW text = settings.text;
    text.Replace(u"\r\n", u"\n");
    element->SetString(At::text, text.GetString());
    element->SetInt(At::templateIndex, settings.templateIndex);
    element->SetInt(At::shapeIndex, LONG(settings.shapeIndex));
    element->SetString(At::fontName, settings.fontName.GetString());
    element->SetDouble(At::fontSize, settings.fontSize);
    element->SetBool(At::i, settings.italic ? TRUE : FALSE);
    element->SetBool(At::b, settings.bold ? TRUE : FALSE);
    Qel::Shape::OOXml::PictureExportContext* pictures = part.mediaContext;
    // False leaves the geometry out: this branch is rebuilt from the settings, not from an
    // outline.
    if (!CZorGlyphoraSaver(form, false, &part).Save(element, pictures)) return fail();
    // The fallback draws the outline the word art has at its size.
    art->EnsureOutline();
    OOXML::CSDObject* fallback = alternate->AddChild(El::mc_Fallback);
    OOXML::CSDObject* shape = fallback ? fallback->AddChild(El::p_sp) : nullptr;
    if (!shape || !CZorGlyphoraSaver(form, true, &part).Save(shape, pictures)) return fail();
    return 1;
}
