/*
 * Turns a text object into a document-side body in two steps: what the text takes from its host is
 * written into a working text, under a TextStyleScope or by ApplyTextStylesForTheme, and BodyOf
 * then reads that text out. The exports that make a copy drop the contents handle as soon as the
 * copy exists, so later steps touch the copy alone.
 */
#include "document/model/textstyleexport.h"

#include "document/model/doctextbody.h"
#include "document/model/textliststyles.h"
#include "text/edit/textprompt.h"
#include "text/model/docbodyprops.h"
#include "text/model/docliststyle.h"
#include "text/model/doctextruns.h"
#include "text/model/doctexttransfer.h"
#include "text/model/texteffective.h"
#include "text/model/textobject.h"
#include "text/model/textstyleapply.h"

using Qel::Memory::SharePtr;
using Qel::Shape::Contents;

namespace {

// A clone of the contents when they are a text object.
std::unique_ptr<CZorTextObject> CloneText(const SharePtr<Contents>& contents)
{
    // An empty handle and contents of another class both give a null cast, so both give null here.
    const auto* text = dynamic_cast<const CZorTextObject*>(contents.Get());
    return text ? text->CloneText() : nullptr;
}

// A new body with the text's body properties and paragraphs.
std::unique_ptr<DocTextBody> BodyOf(CZorTextObject& text)
{
    auto body = std::make_unique<DocTextBody>();
    SharePtr<CZorDocTextBodyProperties> properties;
    DocParagraphList paragraphs;
    ExportDocTextBody(&text, properties, paragraphs);
    // The body gets a clone of its own; a text that exports no properties leaves the body's as
    // constructed.
    if (properties.Get()) body->SetBodyProperties(properties->Clone());
    for (const SharePtr<DocTextParagraph>& paragraph : paragraphs)
        body->AddParagraph(paragraph);
    return body;
}

} // namespace

std::unique_ptr<DocTextBody> ExportTextBodyWithListStyle(SharePtr<Contents> contents)
{
    std::unique_ptr<CZorTextObject> clone = CloneText(contents);
    contents = SharePtr<Contents>();
    if (!clone) return nullptr;
    // The scope is declared after the clone and so ends before it. It stays open until the level
    // styles are read, unlike in ExportAppliedTextBody.
    TextStyleScope scope(TextStyleFamily::ListStyle, clone.get());
    CopyHostBodyProperties(*clone);
    DropEmptyDefaultFaceIndex(*clone);
    // The paragraphs are exported first: the level export then runs under
    // the face table key and font scale they set.
    std::unique_ptr<DocTextBody> body = BodyOf(*clone);
    if (std::unique_ptr<CZorDocTextListStyle> style = BuildLevelListStyle(*clone))
        body->SetListStyle(std::make_unique<CZorTextListStyles>(std::move(style)));
    return body;
}

std::unique_ptr<DocTextBody> ExportTextBodyForTheme(const Qel::Shape::Theme* theme,
                                                    const Qel::Shape::ColorMap* colorMap,
                                                    SharePtr<Contents> contents)
{
    const auto* text = dynamic_cast<const CZorTextObject*>(contents.Get());
    // The text pointer points into contents, so the handle may be dropped only after this call.
    std::unique_ptr<CZorTextObject> applied = ApplyTextStylesForTheme(text, theme, colorMap);
    contents = SharePtr<Contents>();
    return applied ? BodyOf(*applied) : nullptr;
}

std::unique_ptr<CZorTextObject> RebuildTextForPage(std::unique_ptr<DocTextBody>& out,
                                                   const Qel::Shape::Theme* theme,
                                                   const Qel::Shape::ColorMap* colorMap,
                                                   SharePtr<Contents> contents)
{
    const auto* text = dynamic_cast<const CZorTextObject*>(contents.Get());
    std::unique_ptr<CZorTextObject> rebuilt = ApplyTextStylesForTheme(text, theme, colorMap);
    contents = SharePtr<Contents>();
    if (!rebuilt) return nullptr;
    // The prompt goes before BodyOf reads the text, so the returned text and the body in out
    // agree.
    DropPromptText(*rebuilt);
    out = BodyOf(*rebuilt);
    return rebuilt;
}

std::unique_ptr<DocTextBody> ExportAppliedTextBody(SharePtr<Contents> contents)
{
    std::unique_ptr<CZorTextObject> clone = CloneText(contents);
    contents = SharePtr<Contents>();
    if (!clone) return nullptr;
    {
        // The block closes the scope once the styles stand in the clone, so BodyOf runs outside
        // it.
        TextStyleScope scope(TextStyleFamily::Plain, clone.get());
        CopyHostBodyProperties(*clone);
        ApplyTextStylesToParagraphs(scope.Context(), *clone, nullptr, false);
    }
    return BodyOf(*clone);
}

std::unique_ptr<DocTextBody> ExportDetachedTextBody(SharePtr<Contents> detached, SharePtr<Contents> hosted)
{
    auto* target = dynamic_cast<CZorTextObject*>(detached.Get());
    auto* source = dynamic_cast<CZorTextObject*>(hosted.Get());
    if (!target || !source) return nullptr;
    CZorTextObject::SetFontReferenceValues(*target, source->GetFontReference());
    {
        // No clone is made here: the detached text itself is restyled, and the hosted text only
        // supplies the scope and the body settings.
        TextStyleScope scope(TextStyleFamily::Detached, source);
        CopyHostBodyPropertiesInto(*source, *target);
        ApplyTextStylesToParagraphs(scope.Context(), *target, nullptr, true);
    }
    return BodyOf(*target);
}
