// Transfers between a document-side text body (body properties and
// paragraphs) and a text object: applying a body fills the text object's
// document settings, tab stops and paragraphs; exporting makes the body of a
// text object. The conversions of single paragraphs between the
// document-side records and the text model are registered
// (IZorDocTextConverter); without them paragraphs are placed but not filled.
#pragma once

#include "foundation/memory/shareptr.h"

#include <vector>

class CZorDocTextBodyProperties;
class CZorTextObject;
class DocTextParagraph;

using DocParagraphList = std::vector<Qel::Memory::SharePtr<DocTextParagraph>>;

struct FaceTableKey;

class IZorDocTextConverter
{
public:
    virtual ~IZorDocTextConverter() = default;
    // The face table key and the font scale (1/100 percent) the next
    // paragraphs are exported under.
    virtual void SetExportContext(const FaceTableKey& key, int fontScale) = 0;
    // Fills paragraph index of the text from the document-side paragraph,
    // the line-spacing reduction applied.
    virtual void FillParagraph(CZorTextObject& text, int index, const DocTextParagraph& source,
                               int reduction) = 0;
    // The text's document settings into body properties.
    virtual void DocumentToBody(const CZorTextObject& text, CZorDocTextBodyProperties& out) = 0;
    // Paragraph index of the text into a document-side paragraph (its
    // properties, runs and end mark).
    virtual void ParagraphToDoc(CZorTextObject& text, int index, DocTextParagraph& out) = 0;
};

// Registers the conversions (null: none).
void SetDocTextConverter(IZorDocTextConverter* converter);
IZorDocTextConverter* GetDocTextConverter();
// The registered conversions for a transfer: when none are registered, "text
// conversions" is reported as a missing service (platform/base/missingservice.h)
// and the result is null.
IZorDocTextConverter* NeededDocTextConverter();

// The body properties (when given) into the text's document settings, then
// the paragraphs; false without a text object.
bool ApplyDocTextBody(const CZorDocTextBodyProperties* properties, const DocParagraphList& paragraphs,
                      CZorTextObject* text);
// The first paragraph's tab stops (at most 20) become the document's; each
// paragraph fills the document's last paragraph or one split off after it.
// False without paragraphs, document or document site.
bool ApplyDocParagraphs(CZorTextObject* text, const DocParagraphList& paragraphs);
// The text's body: its body properties and one paragraph per paragraph of
// its document. Nothing without a text object.
void ExportDocTextBody(CZorTextObject* text, Qel::Memory::SharePtr<CZorDocTextBodyProperties>& properties,
                       DocParagraphList& paragraphs);
// The text's body properties alone (its paragraphs left as they are); null
// without a text object.
Qel::Memory::SharePtr<CZorDocTextBodyProperties> ExportDocBodyProperties(CZorTextObject* text);
