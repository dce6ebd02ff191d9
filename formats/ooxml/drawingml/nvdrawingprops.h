// The non-visual properties of the presentation's shapes: cNvPr (id, name,
// description, hidden state and the shape's hyperlink) and p:nvPr (the
// user-drawn flag, the placeholder binding and one media reference). A
// shape's media is the media action of its hyperlink, so that a click on the
// shape in a slide show plays it.
//
// Media stored in the package go into the document's binary cache (reached
// through HyperlinkMediaServices); linked media keep the path their link
// names.
#pragma once

#include "formats/ooxml/base/elementreaders.h"
#include "formats/ooxml/base/importhelper.h"

#include <memory>

class CZorPlaceholder;
class HyperlinkInfo;
class IZorShape;

// cNvPr into a slide shape: id, name, descr and hidden, then a:hlinkClick and
// a:hlinkHover, each given to the shape as its hyperlink (the later one stays).
class CZORD_NonVisualDrawingProps : public CSDImportHelper<CZORD_NonVisualDrawingProps>
{
public:
    CZORD_NonVisualDrawingProps(OOXMLElement* source, CPartBase* part, IZorShape& target)
        : CSDImportHelper(source, part), m_target(target)
    {}
    ~CZORD_NonVisualDrawingProps() override;
    void RegisterHandlers() override;
    // The attributes, then the walk; a failed walk raises the part's status to 2.
    int ImportProperties();

private:
    int ReadClick(OOXMLElement* element);
    int ReadHover(OOXMLElement* element);
    int ReadLink(OOXMLElement* element, std::unique_ptr<HyperlinkInfo>& record);

    IZorShape& m_target;
    std::unique_ptr<HyperlinkInfo> m_click;
    std::unique_ptr<HyperlinkInfo> m_hover;
};

// Writes id, name, descr and hidden, and the shape's hyperlink as a:hlinkClick.
void ExportNonVisualDrawingProps(IZorShape& shape, OOXMLElement* cNvPr, CPartBase* part);

// p:nvPr into a slide shape or a placeholder (exactly one of them).
class CZOR_ApplicationNonVisualDrawingProps : public CSDImportHelper<CZOR_ApplicationNonVisualDrawingProps>
{
public:
    CZOR_ApplicationNonVisualDrawingProps(OOXMLElement* source, CPartBase* part, IZorShape* shape,
                                          CZorPlaceholder* placeholder)
        : CSDImportHelper(source, part), m_shape(shape), m_placeholder(placeholder)
    {}
    void RegisterHandlers() override;
    // userDrawn, then the walk; a failed walk raises the part's status to 2.
    int ImportProperties();

private:
    IZorShape* Target() const;
    // p:ph: 0 without a placeholder target.
    int ReadPlaceholder(OOXMLElement* element);
    int ReadAudioCd(OOXMLElement* element);
    // a:wavAudioFile, a:audioFile, a:videoFile, a:quickTimeFile into the
    // target's hyperlink; the walk goes on whatever they give.
    int ReadMediaReference(OOXMLElement* element);

    IZorShape* m_shape;
    CZorPlaceholder* m_placeholder;
};

// Writes userDrawn, p:ph for a placeholder and the media reference of the
// shape's hyperlink. Always 1.
int ExportApplicationNonVisualDrawingProps(IZorShape& shape, OOXMLElement* nvPr, CPartBase* part);
