/*
 * Builds starting text by combining flag sets with one paragraph builder, which decides from the
 * bits whether a paragraph gets properties, a prompt run and end properties. Placeholders pick a
 * body by type: prompts, an empty paragraph or paragraphs taken from a source body. The chosen
 * body is then set on the placeholder, and prompt text is marked as such afterwards. Plain shapes
 * and text boxes take a separate path that starts from given body properties and a list style and
 * adjusts autofit, anchor and alignment.
 */
#include "document/pages/defaulttext.h"

#include "document/model/doctextbody.h"
#include "document/model/textliststyles.h"
#include "document/model/textservices.h"
#include "document/pages/pageplaceholders.h"
#include "document/shapes/placeholder.h"
#include "text/fonts/scriptclass.h"
#include "text/model/docbodyprops.h"
#include "text/model/docliststyle.h"
#include "text/model/doctextprops.h"
#include "text/model/doctextruns.h"

using Qel::Memory::SharePtr;

namespace {

// Prompt string ids: title, subtitle, then the five body levels.
constexpr unsigned kTitlePrompt = 14001;
constexpr unsigned kSubtitlePrompt = 14002;
// The level is added to this id, so levels 0 to 4 load strings 14003 to 14007; the five ids must
// stay consecutive.
constexpr unsigned kFirstLevelPrompt = 14003;

// A prompt run and end properties, both with the two languages; no paragraph properties, so no
// level is written.
constexpr int kPromptFlags = 0x1FC;
// Paragraph properties with the level, and a run with languages and the smart-tag mark, but no end
// properties.
constexpr int kLevelFlags = 0x03F;
// The level flags 0x03F plus 0x1C0, the end properties with both languages.
constexpr int kLastLevelFlags = 0x1FF;
// End properties with both languages and nothing else: a paragraph without a run.
constexpr int kEmptyFlags = 0x1C0;
// Paragraph and end properties without a language bit: what they hold comes from the list style's
// level 0.
constexpr int kStyledShapeFlags = 0x041;

CQelStringW Prompt(unsigned id)
{
    CQelStringW text;
    LoadCachedString(id, text);
    return text;
}

SharePtr<DocTextParagraph> Share(std::unique_ptr<DocTextParagraph> paragraph)
{
    return SharePtr<DocTextParagraph>::Adopt(std::move(paragraph));
}

std::unique_ptr<DocTextParagraph> LanguageParagraph(const CQelStringW& prompt, int level, int flags)
{
    // One language pair serves both the run and the paragraph end; the flags decide which of them
    // uses it.
    const CQelStringW& language = CurrentInputLanguage();
    const CQelStringW& alternate = DefaultAltLanguage();
    return BuildDefaultParagraph(nullptr, prompt, language, alternate, language, alternate, level, flags);
}

std::unique_ptr<DocTextBody> EmptyBody()
{
    return std::make_unique<DocTextBody>(Share(LanguageParagraph(CQelStringW(), 0, kEmptyFlags)));
}

std::unique_ptr<DocTextBody> PromptBody(unsigned id)
{
    return std::make_unique<DocTextBody>(Share(LanguageParagraph(Prompt(id), 0, kPromptFlags)));
}

// A new body of the source's paragraphs (all, or only the first that has
// end-of-paragraph properties) with new empty body properties and list style.
std::unique_ptr<DocTextBody> CopyPlaceholderBody(const DocTextBody& source, bool all)
{
    auto body = std::make_unique<DocTextBody>();
    body->SetBodyProperties(std::make_unique<CZorDocTextBodyProperties>());
    body->SetListStyle(std::make_unique<CZorTextListStyles>());
    for (const DocTextBody::ParagraphPtr& paragraph : source.GetParagraphs()) {
        if (!paragraph.Get()) continue;
        // When not all are wanted, paragraphs without end properties are passed over and the loop
        // stops after the first that has them. If none has them, the body is returned without
        // paragraphs.
        if (!all && !paragraph->GetEndProperties().Get()) continue;
        body->AddParagraph(paragraph);
        if (!all) break;
    }
    return body;
}

} // namespace

std::unique_ptr<DocTextRunProperties> MakeDefaultRunProperties(const CQelStringW& language,
                                                               const CQelStringW& altLanguage, int flags)
{
    auto properties = std::make_unique<DocTextRunProperties>();
    const CQelParameterSet& attributes = properties->GetAttributes();
    // Run bits and end bits are treated alike here, so callers must mask off the half that is not
    // meant. From 0x1FC the run gets 0x038 and the end 0x180. Unmasked, the run's smart-tag bit
    // would also write SmtClean into the end properties.
    if (flags & (DefaultTextFlag::RunLanguage | DefaultTextFlag::EndLanguage))
        ParamSetString(attributes, DocRunKey::Lang, language.GetString());
    if (flags & (DefaultTextFlag::RunAltLanguage | DefaultTextFlag::EndAltLanguage))
        ParamSetString(attributes, DocRunKey::AltLang, altLanguage.GetString());
    if (flags & (DefaultTextFlag::RunSmartTagClean | DefaultTextFlag::EndSmartTagClean))
        ParamSetInt(attributes, DocRunKey::SmtClean, 0, PARAM_UINT8);
    return properties;
}

std::unique_ptr<DocTextParagraph>
BuildDefaultParagraph(const CZorDocTextListStyle* style, const CQelStringW& prompt,
                      const CQelStringW& runLanguage, const CQelStringW& runAltLanguage,
                      const CQelStringW& endLanguage, const CQelStringW& endAltLanguage, int level, int flags)
{
    auto paragraph = std::make_unique<DocTextParagraph>();
    // Level 0 of the style is the source whatever level is asked for; the level argument only sets
    // the Lvl attribute.
    const DocTextParagraphProperties* first = style ? style->GetLevelProperties(0) : nullptr;
    if (flags & DefaultTextFlag::ParagraphProperties) {
        auto properties = std::make_unique<DocTextParagraphProperties>();
        if (first) properties->MergeFrom(first);
        // Written after the merge, so the requested level replaces one that came from the style.
        if (flags & DefaultTextFlag::Level)
            ParamSetInt(properties->GetAttributes(), DocParaKey::Lvl, level, PARAM_UINT16);
        paragraph->SetProperties(std::move(properties));
    }
    if (flags & DefaultTextFlag::PromptRun) {
        auto run = std::make_unique<CZorDocRegularTextRun>(prompt);
        run->SetRunProperties(
            MakeDefaultRunProperties(runLanguage, runAltLanguage,
                                     flags & (DefaultTextFlag::RunLanguage | DefaultTextFlag::RunAltLanguage |
                                              DefaultTextFlag::RunSmartTagClean)));
        paragraph->AppendRun(std::move(run));
    }
    if (flags & DefaultTextFlag::EndProperties) {
        auto end =
            MakeDefaultRunProperties(endLanguage, endAltLanguage,
                                     flags & (DefaultTextFlag::EndLanguage | DefaultTextFlag::EndAltLanguage |
                                              DefaultTextFlag::EndSmartTagClean));
        if (first && first->GetDefaultRunProperties().Get())
            end->MergeFrom(first->GetDefaultRunProperties().Get());
        paragraph->SetEndProperties(std::move(end));
    }
    return paragraph;
}

std::unique_ptr<DocTextBody> DefaultPlaceholderBody(int type, bool vertical, bool inherit,
                                                    const DocTextBody* source)
{
    // Inheriting is decided before the type switch, so here even an unknown type gets a body and
    // the result is never null. A date takes one paragraph from its source, which keeps that
    // paragraph's end properties.
    if (inherit) {
        if (type == kPhDate && source) return CopyPlaceholderBody(*source, false);
        return EmptyBody();
    }
    switch (type) {
    case kPhTitle:
    case kPhCenteredTitle:
        return PromptBody(kTitlePrompt);
    case kPhSubTitle:
        return PromptBody(kSubtitlePrompt);
    case kPhBody:
    case kPhObject: {
        auto body = std::make_unique<DocTextBody>();
        if (vertical) {
            auto properties = std::make_unique<CZorDocTextBodyProperties>();
            properties->SetVert(4);
            body->SetBodyProperties(std::move(properties));
        }
        // The last of the five paragraphs alone gets end properties; the four before it are built
        // with the level flags.
        for (int level = 0; level < 5; ++level)
            body->AddParagraph(Share(LanguageParagraph(Prompt(kFirstLevelPrompt + unsigned(level)), level,
                                                       level == 4 ? kLastLevelFlags : kLevelFlags)));
        return body;
    }
    case kPhDate:
    case kPhSlideNumber:
    case kPhFooter:
    case kPhHeader:
        // Without inheritance the source's paragraphs are all taken over, null ones excepted.
        // Without a source the body is one empty paragraph.
        return source ? CopyPlaceholderBody(*source, true) : EmptyBody();
    case kPhTable:
    case kPhClipArt:
    case kPhMedia:
    case kPhPicture:
        return EmptyBody();
    default:
        // Null tells CreatePlaceholderText to leave the placeholder's text as it is.
        return nullptr;
    }
}

void CreatePlaceholderText(bool inherit, CZorPlaceholder* source, CZorPlaceholder& placeholder)
{
    const DocTextBody* sourceBody = source ? source->GetTextBody(false) : nullptr;
    const int type = placeholder.GetType();
    // An orient value of 1 asks for vertical text, which matters for the body and object types
    // only, and only when nothing is inherited.
    std::unique_ptr<DocTextBody> body =
        DefaultPlaceholderBody(type, placeholder.GetRecord().orient == 1, inherit, sourceBody);
    if (!body) return;
    // The text is made anew from the body.
    placeholder.SetTextBody(std::move(body), nullptr, true);
    // The prompt paragraphs of a title, subtitle or body are what the
    // placeholder shows until text is typed into it: its prompt, not its
    // content (neither drawn in a show or print nor saved as text).
    const bool prompts = !inherit && (type == kPhTitle || type == kPhCenteredTitle || type == kPhSubTitle ||
                                      type == kPhBody || type == kPhObject);
    if (!prompts) return;
    // The contents are fetched after SetTextBody because that call makes the text anew; a flag set
    // earlier would go to the text being replaced. The prompt text is updated last, once the flag
    // is on.
    SharePtr<Qel::Shape::Contents> contents;
    placeholder.GetContents(contents);
    if (ZorTextServices* text = TextServicesFor(contents.Get())) {
        text->SetPromptFlag(*contents, true);
        placeholder.UpdatePromptText();
    }
}

std::unique_ptr<DocTextBody> CreateDefaultShapeText(bool textBox, const CZorDocTextBodyProperties* properties,
                                                    const CZorDocTextListStyle* style)
{
    // The given properties serve as a starting point for a new object, which the lines below then
    // adjust.
    auto bodyProperties = properties ? std::make_unique<CZorDocTextBodyProperties>(*properties)
                                     : std::make_unique<CZorDocTextBodyProperties>();
    // Neither set holds the prompt bit, so the paragraph has no run. With a style no language is
    // written here either, and the end properties come from the style's level 0 run defaults.
    const int flags = style ? kStyledShapeFlags : kEmptyFlags;
    const CQelStringW& language = CurrentInputLanguage();
    const CQelStringW& alternate = DefaultAltLanguage();
    std::unique_ptr<DocTextParagraph> paragraph =
        BuildDefaultParagraph(style, CQelStringW(), language, alternate, language, alternate, 0, flags);
    // Set for text boxes and other shapes alike, after the copy, so it overrides a value in the
    // given properties.
    ParamSetInt(bodyProperties->GetAttributes(), DocBodyKey::RtlCol, 0, PARAM_UINT8);
    // A text box gets its autofit replaced and keeps the anchor it was given; another shape keeps
    // its autofit and has the anchor replaced.
    if (textBox) {
        auto fit = std::make_unique<TextAutofit>();
        fit->kind = 2;
        bodyProperties->SetAutofit(std::move(fit));
    } else {
        bodyProperties->SetAnchor(1);
        // Unstyled paragraphs were built without paragraph properties, so nothing is lost by
        // setting new ones. With a style this would throw away the properties merged from its
        // level 0.
        if (!style) {
            auto centred = std::make_unique<DocTextParagraphProperties>();
            ParamSetInt(centred->GetAttributes(), DocParaKey::Algn, 1, PARAM_UINT16);
            paragraph->SetProperties(std::move(centred));
        }
    }
    return std::make_unique<DocTextBody>(std::move(bodyProperties), Share(std::move(paragraph)));
}
