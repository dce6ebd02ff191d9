// DrawingML list styles, paragraph properties, runs and character properties
// (a:lstStyle and its level elements, a:pPr, a:r, a:br, a:fld, a:rPr and its
// forms a:defRPr and a:endParaRPr) to and from the text model's
// document-side records. Attributes go into the records' parameter sets
// under the keys of DocParaKey and DocRunKey (enumerations as their
// positions in the standard's lists); an absent attribute stays absent so
// that it inherits through the list styles. Fills, lines, effects, colours
// and pictures are read and written by the shape library's readers and
// writers, hyperlinks by the hyperlink element.
#pragma once

#include "document/pages/viewproperties.h"
#include "formats/ooxml/base/importhelper.h"

class CZorDocRegularTextRun;
class CZorDocTextField;
class CZorDocTextLineBreak;
class CZorDocTextListStyle;
class DocTextParagraphProperties;
class DocTextRunProperties;
class IZorDocTextRun;
class TabStopList;
struct TextFace;
struct TextSpacing;
class TextBullet;
using OOXMLElement = OOXML::CSDObject;

namespace Qel::Shape::OOXml {
class PictureExportContext;
}

// What the text exporters need: the part written (relationships of
// hyperlinks) and the picture files of the export (picture bullets and
// picture fills; may be null: no picture file is written then).
struct DrawingTextExportContext
{
    CPartBase* part = nullptr;
    Qel::Shape::OOXml::PictureExportContext* pictures = nullptr;
};

// ---- Faces ----

// The PANOSE value, pitch family and character set of a face element
// (a:latin, a:buFont ...), where it gives them.
void ReadTextFaceDetails(const OOXMLElement* element, TextFace& face);
// The typeface and the details the face has.
void WriteTextFace(const TextFace& face, OOXMLElement* element);

// ---- List styles and paragraph properties ----

// defPPr (level 0) and lvl1pPr to lvl9pPr (levels 1 to 9) into the style.
class CZORD_TextListStyle : public CSDImportHelper<CZORD_TextListStyle>
{
public:
    CZORD_TextListStyle(OOXMLElement* source, CPartBase* part, CZorDocTextListStyle& target)
        : CSDImportHelper(source, part), m_target(target)
    {}
    void RegisterHandlers() override;
    // Reads the levels, and keeps what no level holds (the extensions).
    int ImportStyle();

private:
    int ReadLevel(OOXMLElement* child);
    CZorDocTextListStyle& m_target;
};

class CZORD_TextListStyle_Export
{
public:
    CZORD_TextListStyle_Export(const CZorDocTextListStyle& style, const DrawingTextExportContext& context,
                               OOXMLElement* target)
        : m_style(style), m_context(context), m_target(target)
    {}
    // The held levels in order 0 to 9.
    void Export();

private:
    const CZorDocTextListStyle& m_style;
    const DrawingTextExportContext& m_context;
    OOXMLElement* m_target;
};

// A paragraph-properties element (pPr, defPPr, lvlNpPr) into a record.
class CZORD_TextParagraphProperties : public CSDImportHelper<CZORD_TextParagraphProperties>
{
public:
    CZORD_TextParagraphProperties(OOXMLElement* source, CPartBase* part, DocTextParagraphProperties& target);
    ~CZORD_TextParagraphProperties() override;
    void RegisterHandlers() override;
    // The attributes, the children, then the bullet met among them; the
    // walk's result.
    int ImportProperties();

private:
    int ReadSpacing(OOXMLElement* child);
    int ReadBulletColour(OOXMLElement* child);
    int ReadBulletSize(OOXMLElement* child);
    int ReadBulletFont(OOXMLElement* child);
    int ReadBullet(OOXMLElement* child);
    int ReadTabStops(OOXMLElement* child);
    int ReadDefaultRunProperties(OOXMLElement* child);
    TextBullet& Bullet();

    DocTextParagraphProperties& m_target;
    ParagraphImportParts m_parts;
};

class CZORD_TextParagraphProperties_Export
{
public:
    CZORD_TextParagraphProperties_Export(const DocTextParagraphProperties& source,
                                         const DrawingTextExportContext& context, OOXMLElement* target)
        : m_source(source), m_context(context), m_target(target)
    {}
    void Export();

private:
    const DocTextParagraphProperties& m_source;
    const DrawingTextExportContext& m_context;
    OOXMLElement* m_target;
};

// lnSpc, spcBef, spcAft: spcPct {val, 0} or spcPts {val, 1}.
class CZORD_TextSpacing : public CSDImportHelper<CZORD_TextSpacing>
{
public:
    CZORD_TextSpacing(OOXMLElement* source, CPartBase* part, TextSpacing& target)
        : CSDImportHelper(source, part), m_target(target)
    {}
    void RegisterHandlers() override;

private:
    int ReadValue(OOXMLElement* child);
    TextSpacing& m_target;
};

class CZORD_TextSpacing_Export
{
public:
    CZORD_TextSpacing_Export(const TextSpacing& source, OOXMLElement* target)
        : m_source(source), m_target(target)
    {}
    void Export();

private:
    const TextSpacing& m_source;
    OOXMLElement* m_target;
};

// The tabs of a tabLst, in document order; a tab without pos or algn is
// dropped.
class CZORD_TextTabStopList : public CSDImportHelper<CZORD_TextTabStopList>
{
public:
    CZORD_TextTabStopList(OOXMLElement* source, CPartBase* part, TabStopList& target)
        : CSDImportHelper(source, part), m_target(target)
    {}
    void RegisterHandlers() override;

private:
    int ReadTab(OOXMLElement* child);
    TabStopList& m_target;
};

class CZORD_TextTabStopList_Export
{
public:
    CZORD_TextTabStopList_Export(const TabStopList& source, OOXMLElement* target)
        : m_source(source), m_target(target)
    {}
    void Export();

private:
    const TabStopList& m_source;
    OOXMLElement* m_target;
};

// ---- Runs and character properties ----

// An rPr-like element into a record; a failed walk raises the part's status
// to 2. An outer shadow among the effects clears the embossed flag.
class CZORD_TextCharacterProperties : public CSDImportHelper<CZORD_TextCharacterProperties>
{
public:
    CZORD_TextCharacterProperties(OOXMLElement* source, CPartBase* part, DocTextRunProperties& target)
        : CSDImportHelper(source, part), m_target(target)
    {}
    void RegisterHandlers() override;
    int ImportProperties();

private:
    int ReadOutline(OOXMLElement* child);
    int ReadFill(OOXMLElement* child);
    int ReadEffects(OOXMLElement* child);
    int ReadHighlight(OOXMLElement* child);
    int ReadUnderlineLine(OOXMLElement* child);
    int ReadUnderlineFill(OOXMLElement* child);
    int ReadFace(OOXMLElement* child);
    int ReadHyperlink(OOXMLElement* child);
    DocTextRunProperties& m_target;
};

class CZORD_TextCharacterProperties_Export
{
public:
    CZORD_TextCharacterProperties_Export(const DocTextRunProperties& source,
                                         const DrawingTextExportContext& context, OOXMLElement* target)
        : m_source(source), m_context(context), m_target(target)
    {}
    void Export();

private:
    const DocTextRunProperties& m_source;
    const DrawingTextExportContext& m_context;
    OOXMLElement* m_target;
};

// a:r: rPr and t.
class CZORD_RegularTextRun : public CSDImportHelper<CZORD_RegularTextRun>
{
public:
    CZORD_RegularTextRun(OOXMLElement* source, CPartBase* part, CZorDocRegularTextRun& target)
        : CSDImportHelper(source, part), m_target(target)
    {}
    void RegisterHandlers() override;

private:
    int ReadRunProperties(OOXMLElement* child);
    int ReadText(OOXMLElement* child);
    CZorDocRegularTextRun& m_target;
};

// a:br: rPr.
class CZORD_TextLineBreak : public CSDImportHelper<CZORD_TextLineBreak>
{
public:
    CZORD_TextLineBreak(OOXMLElement* source, CPartBase* part, CZorDocTextLineBreak& target)
        : CSDImportHelper(source, part), m_target(target)
    {}
    void RegisterHandlers() override;

private:
    int ReadRunProperties(OOXMLElement* child);
    CZorDocTextLineBreak& m_target;
};

// a:fld: id, type, then rPr, pPr and t. A failed walk raises the part's
// status to 2 here.
class CZORD_TextField : public CSDImportHelper<CZORD_TextField>
{
public:
    CZORD_TextField(OOXMLElement* source, CPartBase* part, CZorDocTextField& target)
        : CSDImportHelper(source, part), m_target(target)
    {}
    void RegisterHandlers() override;
    int ImportField();

private:
    int ReadRunProperties(OOXMLElement* child);
    int ReadParagraphProperties(OOXMLElement* child);
    int ReadText(OOXMLElement* child);
    CZorDocTextField& m_target;
};

// The run exporters write into the element the paragraph exporter made
// (a:r, a:br, a:fld).
class CZORD_RegularTextRun_Export
{
public:
    CZORD_RegularTextRun_Export(const CZorDocRegularTextRun& source, OOXMLElement* target,
                                const DrawingTextExportContext& context)
        : m_source(source), m_target(target), m_context(context)
    {}
    void Export();

private:
    const CZorDocRegularTextRun& m_source;
    OOXMLElement* m_target;
    const DrawingTextExportContext& m_context;
};

class CZORD_TextLineBreak_Export
{
public:
    CZORD_TextLineBreak_Export(const CZorDocTextLineBreak& source, OOXMLElement* target,
                               const DrawingTextExportContext& context)
        : m_source(source), m_target(target), m_context(context)
    {}
    void Export();

private:
    const CZorDocTextLineBreak& m_source;
    OOXMLElement* m_target;
    const DrawingTextExportContext& m_context;
};

class CZORD_TextField_Export
{
public:
    CZORD_TextField_Export(const CZorDocTextField& source, OOXMLElement* target,
                           const DrawingTextExportContext& context)
        : m_source(source), m_target(target), m_context(context)
    {}
    void Export();

private:
    const CZorDocTextField& m_source;
    OOXMLElement* m_target;
    const DrawingTextExportContext& m_context;
};
