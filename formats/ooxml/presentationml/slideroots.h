// The roots of the slide-like parts: p:sldMaster, p:sldLayout, p:sld and
// p:notes. Each importer reads the root's attributes into the part's page
// and hands its children to their readers (common slide data, colour maps,
// header and footer, the master's text styles and layout id list, a slide's
// transition and timing); each exporter writes the same in schema order.
// Notes and handout masters are read by the part layer with the common
// slide data and header/footer readers registered here.
#pragma once

#include "formats/ooxml/base/elementreaders.h"
#include "formats/ooxml/base/importhelper.h"

class CZorSlideLayout;
class CZorSlideMaster;
class CZorSlidePage;
struct MasterTextStyles;

// p:sldMaster. p:clrMap and p:txStyles are read before the other children,
// wherever they stand, so that the shapes meet the master's map and styles.
class CZOR_SlideMaster : public CSDImportHelper<CZOR_SlideMaster>
{
public:
    CZOR_SlideMaster(OOXMLElement* source, CSlideMasterPart& part, CZorSlideMaster& page);
    void RegisterHandlers() override;
    // The attribute, then the walk; 0 (and status 2) when the walk failed.
    int Read();

private:
    int ReadColorMap(OOXMLElement* element);
    int ReadTextStyles(OOXMLElement* element);
    int ReadCommonSlideData(OOXMLElement* element);
    int ReadLayoutIds(OOXMLElement* element);
    int ReadHeaderFooter(OOXMLElement* element);
    int ReadTransition(OOXMLElement* element);
    int ReadTiming(OOXMLElement* element);
    int ReadExtensions(OOXMLElement* element);

    CSlideMasterPart& m_master;
    CZorSlideMaster& m_page;
};

// p:txStyles into a record of three styles.
class CZOR_SlideMasterTextStyles : public CSDImportHelper<CZOR_SlideMasterTextStyles>
{
public:
    CZOR_SlideMasterTextStyles(OOXMLElement* source, CPartBase* part, MasterTextStyles& styles);
    void RegisterHandlers() override;

private:
    int ReadTitle(OOXMLElement* element);
    int ReadBody(OOXMLElement* element);
    int ReadOther(OOXMLElement* element);
    int ReadStyle(OOXMLElement* element, Qel::Memory::SharePtr<IZorTextStyles>& slot);

    MasterTextStyles& m_styles;
};

class CZOR_SlideLayout : public CSDImportHelper<CZOR_SlideLayout>
{
public:
    CZOR_SlideLayout(OOXMLElement* source, CSlideLayoutPart& part, CZorSlideLayout& page);
    void RegisterHandlers() override;
    int Read();

private:
    int ReadCommonSlideData(OOXMLElement* element);
    int ReadColorMapOverride(OOXMLElement* element);
    int ReadHeaderFooter(OOXMLElement* element);
    int ReadTransition(OOXMLElement* element);
    int ReadTiming(OOXMLElement* element);
    int ReadExtensions(OOXMLElement* element);

    CZorSlideLayout& m_page;
};

class CZOR_Slide : public CSDImportHelper<CZOR_Slide>
{
public:
    CZOR_Slide(OOXMLElement* source, CSlidePart& part, CZorSlidePage& page);
    void RegisterHandlers() override;
    int Read();

private:
    int ReadCommonSlideData(OOXMLElement* element);
    int ReadColorMapOverride(OOXMLElement* element);
    int ReadTransition(OOXMLElement* element);
    int ReadTiming(OOXMLElement* element);
    int ReadExtensions(OOXMLElement* element);

    CZorSlidePage& m_page;
};

class CZOR_NotesSlide : public CSDImportHelper<CZOR_NotesSlide>
{
public:
    CZOR_NotesSlide(OOXMLElement* source, CPartBase& part, CZorBaseSlide& page);
    void RegisterHandlers() override;

private:
    int ReadCommonSlideData(OOXMLElement* element);
    int ReadColorMapOverride(OOXMLElement* element);
    // Kept on a notes slide as read.
    int ReadExtensions(OOXMLElement* element);

    CZorBaseSlide& m_page;
};

// The layout type of a type attribute's text position; 0 outside the
// enumeration of layout types (0 to 35).
int LayoutTypeOfPosition(int position);

// The readers and writers of the four roots (with p:cSld, p:hf and the text
// list styles of the masters through the registered readers and writers).
void RegisterSlideRootReaders(PartElementReaders& readers);
void RegisterSlideRootWriters(PartElementWriters& writers);
