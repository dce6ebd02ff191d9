// DrawingML text bodies (txBody of a shape or table cell: bodyPr, lstStyle
// and the paragraphs) to and from the document-side text body record
// (DocTextBody); the text model builds a shape's text object from the record
// and gives the record of a text object back. Also the readers and writers
// of list-style elements the part readers call (a:lstStyle, p:notesStyle,
// the master text styles, the default text style), and the text of the
// shapes of a shape tree.
#pragma once

#include "formats/ooxml/drawingml/textproperties.h"
#include "foundation/memory/shareptr.h"

class CZorDocTextBodyProperties;
class DocTextBody;
class DocTextParagraph;
class IZorShape;
class IZorTextStyles;

// bodyPr keys are those of DocBodyKey: rot in whole degrees, enumerations as
// their positions in the standard's lists, numCol only from 1 to 16, upright
// always (false when absent).
class CZORD_TextBodyProperties : public CSDImportHelper<CZORD_TextBodyProperties>
{
public:
    CZORD_TextBodyProperties(OOXMLElement* source, CPartBase* part, CZorDocTextBodyProperties& target)
        : CSDImportHelper(source, part), m_target(target)
    {}
    void RegisterHandlers() override;
    // The attributes, then the children; a failed walk raises the part's
    // status to 2. The walk's result.
    int ImportProperties();

private:
    int ReadWarp(OOXMLElement* child);
    int ReadAutofit(OOXMLElement* child);
    int ReadFlatText(OOXMLElement* child);
    CZorDocTextBodyProperties& m_target;
};

class CZORD_TextBodyProperties_Export
{
public:
    CZORD_TextBodyProperties_Export(const CZorDocTextBodyProperties& source, OOXMLElement* target,
                                    const DrawingTextExportContext& context)
        : m_source(source), m_target(target), m_context(context)
    {}
    void Export();

private:
    const CZorDocTextBodyProperties& m_source;
    OOXMLElement* m_target;
    const DrawingTextExportContext& m_context;
};

// A p: pPr, r, br, fld and endParaRPr in document order. A run or an end mark
// gives a paragraph without properties the default ones (level 0).
class CZORD_TextParagraph : public CSDImportHelper<CZORD_TextParagraph>
{
public:
    CZORD_TextParagraph(OOXMLElement* source, CPartBase* part, DocTextParagraph& target)
        : CSDImportHelper(source, part), m_target(target)
    {}
    void RegisterHandlers() override;

private:
    int ReadProperties(OOXMLElement* child);
    int ReadRun(OOXMLElement* child);
    int ReadLineBreak(OOXMLElement* child);
    int ReadField(OOXMLElement* child);
    int ReadEndProperties(OOXMLElement* child);
    void EnsureProperties();
    DocTextParagraph& m_target;
};

class CZORD_TextParagraph_Export
{
public:
    CZORD_TextParagraph_Export(const DocTextParagraph& source, OOXMLElement* target,
                               const DrawingTextExportContext& context);
    ~CZORD_TextParagraph_Export();
    void Export();

private:
    // Held for the exporter's lifetime.
    Qel::Memory::SharePtr<DocTextParagraph> m_source;
    OOXMLElement* m_target;
    const DrawingTextExportContext& m_context;
};

// txBody into a DocTextBody: 1 on success; a failed walk raises the part's
// status to 2 and answers 0 (what was read stays in the body).
class CZORD_TextBody : public CSDImportHelper<CZORD_TextBody>
{
public:
    CZORD_TextBody(OOXMLElement* source, CPartBase* part, DocTextBody& target)
        : CSDImportHelper(source, part), m_target(target)
    {}
    void RegisterHandlers() override;
    int ImportBody();

private:
    int ReadBodyProperties(OOXMLElement* child);
    int ReadListStyle(OOXMLElement* child);
    int ReadParagraph(OOXMLElement* child);
    DocTextBody& m_target;
};

// Body properties (when held), list style (when held), paragraphs.
class CZORD_TextBody_Export
{
public:
    CZORD_TextBody_Export(OOXMLElement* target, const DocTextBody& source,
                          const DrawingTextExportContext& context)
        : m_target(target), m_source(source), m_context(context)
    {}
    void Export();

private:
    OOXMLElement* m_target;
    const DocTextBody& m_source;
    const DrawingTextExportContext& m_context;
};

// A list-style element into a new style of the pages' kind; the part's
// status is raised to 2 when a level fails (the style is kept).
std::unique_ptr<IZorTextStyles> ImportTextListStyle(OOXMLElement* element, CPartBase* part);
// The style's levels into the element; 0 for a style that is not one of the
// text model's list styles.
int ExportTextListStyle(const IZorTextStyles& style, OOXMLElement* element,
                        const DrawingTextExportContext& context);

// Where a list style is written for a parent: a list-style element itself
// (p:defaultTextStyle, p:titleStyle, p:bodyStyle, p:otherStyle,
// p:notesStyle, a:lstStyle), the p:notesStyle of a p:notesMaster, else a new
// a:lstStyle child.
OOXMLElement* ListStyleElementOf(OOXMLElement* parent);

// Registers the list-style reader and writer of the part readers and writers.
void RegisterTextElementReaders();
void RegisterTextElementWriters();

// The text of a shape element (p:txBody, or the a:txBody of an a:txSp) into
// the slide shape: its text body and a text object made from it, hosted by
// the shape on the part's page. Without a text body, a shape that may be
// edited gets an empty text object. False when the form is no slide shape or
// the part has no page.
bool ReadShapeText(const OOXMLElement* element, IZorShape& shape, CPartBase* part);
// The text of a diagram shape (dsp:txBody, or the a:txBody of an a:txSp):
// as ReadShapeText, but a body without runs gives no text at all, and a
// shape without a text body keeps none; the text turns by the body's own
// rotation and the given turn (degrees). False when the part has no page for
// a body with text.
bool ReadDiagramShapeText(const OOXMLElement* element, IZorShape& shape, CPartBase* part, int turn = 0);
// The shape's text body (brought up to date with its text) as p:txBody of
// the element; nothing for a shape without text.
bool WriteShapeText(IZorShape& shape, OOXMLElement* element, const DrawingTextExportContext& context);
