// The shape tree of a page (p:spTree of a slide, layout, master, notes or
// handout page; lc:lockedCanvas of a clipboard drawing) read into the page's
// forms, in document order. Each shape element is loaded by a presentation
// loader built on the shape library's loader of its kind: the library form
// is wrapped in a slide shape, or in a placeholder when its p:nvPr holds a
// p:ph, and gets what only a slide has (its hyperlink, the placeholder
// binding, media, the user-drawn flag, the preserved extension list).
// Shapes come in with their text (p:txBody); a shape without one that may
// be edited gets an empty text object.
// Word art (zp:glyphora) comes in as word art (wordart.h).
#pragma once

#include "formats/ooxml/base/elementreaders.h"
#include "formats/ooxml/base/importhelper.h"
#include "formats/ooxml/drawingml/shape/shapesaver.h"

#include <memory>
#include <string>

class CCommonSlidePartBase;
namespace Qel::Shape {
class Form;
namespace OOXml {
struct LoadContext;
}
} // namespace Qel::Shape

// The walk over a shape tree's children; forms go to the part's page.
class CZOR_GroupShape : public CSDImportHelper<CZOR_GroupShape>
{
public:
    CZOR_GroupShape(OOXMLElement* source, CCommonSlidePartBase* part);
    void RegisterHandlers() override;

private:
    // A shape element loaded by its presentation loader and added to the page.
    template <class Loader>
    int Read(OOXMLElement* element);
    int Add(OOXMLElement* element, const Qel::Memory::SharePtr<Qel::Shape::Form>& form);
    // A graphic frame (a table, chart, embedded object or diagram).
    int ReadGraphicFrame(OOXMLElement* element);
    // A content part, which stands in the tree written back as it came.
    int ReadContentPart(OOXMLElement* element);
    // A shape that could not be read is left out and the rest of the page
    // still reads: the part's status says an element was lost and a warning
    // names the page and the shape. Always 1.
    int LeaveOut(const OOXMLElement* element);

    CCommonSlidePartBase* m_slidePart;
};

// p:controls of a page: each control's preview (its p:pic, else the picture
// of its shape in the part's legacy drawing) drawn as a shape over the
// page's other shapes; the controls themselves stay with the page's kept
// markup. A control without a preview is left out (status 1). Always 1.
int ImportControls(OOXMLElement* controls, CCommonSlidePartBase& part);

// The page a part reads, for messages: "slide 3" (its place in the
// presentation), else the part's name.
std::string DescribePageOfPart(CPartBase* part);

// The presentation's form of a library form: a placeholder when the element
// is one (and may be), else a slide shape.
std::unique_ptr<Qel::Shape::Form> Wrap(std::unique_ptr<Qel::Shape::Form> form, const OOXMLElement* element,
                                       bool mayBePlaceholder);
// The slide's own non-visual properties of a loaded form: the cNvPr
// hyperlinks of a slide shape (a placeholder takes none; false for a form of
// neither kind) and the p:nvPr data (false without p:nvPr or for a form that
// is neither a placeholder nor a slide shape).
bool ReadSlideDrawingProps(const Qel::Shape::OOXml::LoadContext& context, Qel::Shape::Form* form,
                           CPartBase* part);
bool ReadSlideApplicationProps(const Qel::Shape::OOXml::LoadContext& context, Qel::Shape::Form* form,
                               CPartBase* part);

// A group element (p:grpSp) loaded as a slide's group, its children as
// slide shapes; empty when it cannot be read.
Qel::Memory::SharePtr<Qel::Shape::Form> LoadSlideGroup(const OOXMLElement* group, CPartBase* part);

// Whether a shape element is a placeholder: its non-visual element's p:nvPr
// holds a p:ph (never for a group).
bool IsPlaceholderElement(const OOXMLElement* element);

// Raises the part's shape id counter to the highest cNvPr id of the
// PresentationML shapes and word art of the tree (groups scanned inside
// first).
void ScanShapeIds(const OOXMLElement* tree, CPartBase& part);

// Reads the shape tree into the part's page: the id scan, then the walk.
// 1 when every shape was loaded; the caller raises the part's status to 2
// on 0 (the forms read stay on the page).
int ImportShapeTree(OOXMLElement* tree, CCommonSlidePartBase& part);

// The saver of a slide shape (p:sp): the shape library's steps, then the
// shape's text as p:txBody.
class CZorShapeSaver : public Qel::Shape::OOXml::ShapeSaver
{
public:
    CZorShapeSaver(const Qel::Memory::SharePtr<Qel::Shape::Form>& form, CPartBase* part);
    bool Save(OOXML::CSDObject* element, Qel::Shape::OOXml::PictureExportContext* context) override;
    bool WriteContents(Qel::Shape::OOXml::SaveContext& context) override;

private:
    CPartBase* m_part;
    Qel::Shape::OOXml::PictureExportContext* m_pictures = nullptr;
};
