// Conversions between the document-side text records (paragraph and run
// properties, paragraphs with their runs, body properties) that the file
// formats read and write, and the text model (paragraph data with its bullet
// and spacing records, run fonts, text brushes, characters of a text
// object's string). RegisterDocTextConversions() installs them as the list
// styles' level conversion and as the text-body transfer's paragraph
// conversions.
//
// Characters are inserted straight into the text object's string (no undo
// record is made): the import builds a new text, nothing is edited.
#pragma once

#include "foundation/params/qelparameterset.h"

#include <memory>

class CZorDocTextBodyProperties;
class CZorTextBrush;
class CZorTextFont;
class CZorTextObject;
class CZorTextParaData;
class CZorTextParagraph;
class CZorTextDocument;
class DocTextParagraph;
class DocTextParagraphProperties;
class DocTextRunProperties;
class IZorTextRangeData;
struct FaceTableKey;

// Installs the conversions below into the list styles and the text-body
// transfer (idempotent); Unregister takes them away again, and Registered
// says whether both are in place.
void RegisterDocTextConversions();
void UnregisterDocTextConversions();
bool DocTextConversionsRegistered();

// The automatic-numbering code of the text model (number format in bits 4-7,
// delimiter in bits 0-3) for a numbering scheme ordinal of the document
// records, and back; unknown values take arabic with a period.
WORD AutoNumberCodeOfScheme(int scheme);
int AutoNumberSchemeOfCode(WORD code);

// Document records into the text model.

// A list level as a saved text paragraph (class 0x30CC); the save's result.
int ConvertLevelToParagraphSet(const DocTextParagraphProperties& properties, CQelParameterSet& holder,
                               const FaceTableKey* key);
// Merges the properties into the paragraph's own data and its mark.
bool ApplyDocParagraphProperties(const DocTextParagraphProperties* properties, const FaceTableKey* key,
                                 CZorTextParagraph& paragraph);
// Paragraph index of the text from a document-side paragraph: its data,
// mark and characters; the line-spacing reduction is in 1/1000 percent.
int ConvertDocParagraph(CZorTextObject& text, int index, const DocTextParagraph& source, int reduction);
void DocParagraphPropertiesToParaData(const DocTextParagraphProperties* properties, CZorTextParaData& data,
                                      const FaceTableKey* key, int reduction);
void DocRunPropertiesToFont(const DocTextRunProperties& properties, CZorTextFont& font,
                            const FaceTableKey* key);
void ApplyDefaultRunPropertiesToMark(const DocTextRunProperties* properties, CZorTextParagraph& paragraph,
                                     const FaceTableKey* key);

// The text model into document records.

// The face table key later paragraph, run and level exports use. The font
// scale (1/100 percent) is not used: runs keep the sizes the file gave them
// (a shrunk body scales only its layout's effective fonts), so sizes are
// written as they stand.
void SetDocExportContext(const FaceTableKey& key, int fontScale);
void DocumentToBodyProperties(const CZorTextObject* text, CZorDocTextBodyProperties* body);
[[nodiscard]] std::unique_ptr<DocTextParagraphProperties>
LevelParaDataToDocProperties(const CZorTextParaData& data, const CZorTextDocument* document);
void ParagraphToDocProperties(const CZorTextDocument& document, const CZorTextParagraph& paragraph,
                              DocTextParagraph& out);
[[nodiscard]] std::unique_ptr<DocTextRunProperties> FontBrushToDocRunProperties(const CZorTextFont& font,
                                                                                const CZorTextBrush& brush);
void FontBrushToRunProperties(const CZorTextFont& font, const CZorTextBrush& brush,
                              const IZorTextRangeData* range, DocTextRunProperties* out);
void ParagraphRunsToDoc(const CZorTextObject& text, const CZorTextParagraph& paragraph,
                        DocTextParagraph& out);
void SetDocEndParagraphProperties(const CZorTextObject& text, const CZorTextParagraph& paragraph,
                                  DocTextParagraph& out);
