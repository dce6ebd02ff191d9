#include "formats/ooxml/presentationml/keptpagemarkup.h"

#include "document/pages/baseslide.h"
#include "formats/ooxml/drawingml/shape/keptelements.h"
#include "ooxml/ooxmlids.h"
#include "ooxml/ooxmlutil.h"

using Qel::Shape::OOXml::KeptElements;

void KeepPageMarkup(OOXMLElement* cSld, CZorBaseSlide& page)
{
    if (!cSld) return;
    auto kept = std::make_unique<KeptElements>();
    kept->KeepOtherChildren(cSld, {OOXML::El::p_bg, OOXML::El::p_spTree});
    // The shape tree's extensions.
    kept->KeepChildren(cSld->GetFirstChild(OOXML::El::p_spTree), {OOXML::El::p_extLst});
    // Parts the page's part relates without naming them (and that the
    // export does not write for the page itself) travel with the page. A
    // diagram's drawing is written with its diagram.
    kept->KeepLooseRelations(cSld->GetPart(),
                             {OOXML::OOX_RELATIONSHIP_SLIDE, OOXML::OOX_RELATIONSHIP_SLIDELAYOUT,
                              OOXML::OOX_RELATIONSHIP_SLIDEMASTER, OOXML::OOX_RELATIONSHIP_NOTESSLIDE,
                              OOXML::OOX_RELATIONSHIP_NOTESMASTER, OOXML::OOX_RELATIONSHIP_HANDOUTMASTER,
                              OOXML::OOX_RELATIONSHIP_COMMENTS, OOXML::OOX_RELATIONSHIP_THEME,
                              OOXML::OOX_RELATIONSHIP_THEMEOVERRIDE, OOXML::OOX_RELATIONSHIP_VMLDRAWING,
                              OOXML::OOX_RELATIONSHIP_DIAGRAMDRAWING});
    page.SetKeptMarkup(KeptElements::Share(std::move(kept), cSld->GetPart()));
}

void WritePageMarkup(OOXMLElement* cSld, const CZorBaseSlide& page)
{
    if (!cSld) return;
    const auto* kept = dynamic_cast<const KeptElements*>(page.GetKeptMarkup().get());
    if (!kept) return;
    kept->WriteLooseRelations(cSld->GetPart());
    kept->WriteInto(cSld);
}

void WriteShapeTreeMarkup(OOXMLElement* tree, const CZorBaseSlide& page)
{
    if (const auto* kept = dynamic_cast<const KeptElements*>(page.GetKeptMarkup().get()))
        kept->WriteInto(tree);
}
