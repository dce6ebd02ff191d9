// Qel::Shape::GraphicFrame: the form that places a graphic (a table, a chart
// or an embedded object) on a slide. The graphic is a form itself; the frame
// forwards nearly every form operation to it, and answers only for its
// identity (copies, equality, snapshots, visits), its four connection sites,
// and, while the graphic's lock 17 is set, its placement and drawing (a
// feedback frame), for which it keeps a transformation of its own.
#pragma once

#include "shape/form/formdata.h"
#include "shape/render/adjust.h"
#include "shape/style/transformation.h"

#include <memory>

namespace Qel::Shape {

// A form that a graphic frame holds.
class Graphic : public Form
{
public:
    // Exchanges the complete contents of two graphics of the same kind while
    // each object keeps its identity.
    virtual void SwapData(Graphic& other) = 0;
    // The uri of the a:graphicData that holds the graphic in a file (a
    // table, a chart, an embedded object); empty for a graphic that has no
    // DrawingML form.
    virtual CQelStringW GetGraphicDataUri() const { return {}; }
};

// The framed graphic and the frame's connection sites.
struct GraphicFrameContent
{
    // Shares the graphic; the four sites at the middles of the sides.
    explicit GraphicFrameContent(const Memory::SharePtr<Form>& graphic = {});
    // A deep copy of the graphic and of every site.
    GraphicFrameContent(const GraphicFrameContent& other);
    GraphicFrameContent& operator=(const GraphicFrameContent&) = delete;
    ~GraphicFrameContent();

    // Equal graphics (both empty, the same or equal forms) and site lists.
    bool operator==(const GraphicFrameContent& other) const;

    Memory::SharePtr<Form> graphic;
    ConnectionSiteList sites;
};

class GraphicFrame : public Form, public ConnectionSitesable
{
public:
    explicit GraphicFrame(const Memory::SharePtr<Form>& graphic);
    GraphicFrame(const GraphicFrame& other);
    ~GraphicFrame() override;
    [[nodiscard]] static std::unique_ptr<GraphicFrame>
    CreateGraphicFrame(const Memory::SharePtr<Form>& graphic);

    // The framed graphic, shared.
    Memory::SharePtr<Form> GetGraphic() const { return m_content->graphic; }
    GraphicFrameContent& GetContent() { return *m_content; }

    // Drawable
    BlackWhiteMode GetBlackWhiteMode(int context) const override;
    void SetBlackWhiteMode(BlackWhiteMode mode) override;
    void Draw(Surface& surface, const Qel::Type::Flag& flags) override;
    void GetDrawnBounds(OptRectF& out, const Theme* theme, const Qel::Type::Flag& flags) override;

    // Transformable
    void GetChildFrame(OptRectF& out) const override;
    void SetChildFrame(const OptRectF& frame) override;
    const Transformation& GetTransform() const override;
    void SetTransform(const Transformation& transformation) override;
    void SetTransformationSource(TransformationRef*) override {}

    // Form
    bool Equals(const Form& other) const override;
    [[nodiscard]] std::unique_ptr<Form> Clone() const override;
    bool IsLocked(unsigned index) const override;
    // Lock 17 first hands the placement over: set, the frame keeps the
    // graphic's transformation; cleared, it gives the graphic the one it kept.
    void SetLocked(unsigned index, bool value) override;
    uint32_t& GetId() override;
    void SetId(uint32_t id) override;
    bool IsHidden() const override;
    void SetHidden(bool hidden) override;
    const CQelStringW& GetName() override;
    void SetName(const CQelStringW& name) override;
    const CQelStringW& GetDescription() const override;
    void SetDescription(const CQelStringW& description) override;
    int GetChildCount() const override;
    void GetChild(Memory::SharePtr<Form>& out, int index) const override;
    void AppendChild(const Memory::SharePtr<Form>& child) override;
    void InsertChild(int index, const Memory::SharePtr<Form>& child) override;
    void RemoveChild(Memory::SharePtr<Form>& out, int index) override;
    Form* GetOwner() override;
    const Form* GetOwner() const override;
    void SetOwner(Form* owner) override;
    void ExportProperties(Property::PropertyBag& bag, const Theme* theme) override;
    void ImportProperties(Property::PropertyBag& bag, const Theme* theme) override;
    void CreateData(Memory::SharePtr<Data>& out, const Qel::Type::Flag& parts) override;
    void Accept(Visitor& visitor) override;
    bool HitTestOutline(Surface& surface, const PointF& point, float tolerance) override;
    bool HitTest(Surface& surface, const PointF& point, bool withFill) override;
    void* GetExtension() override;
    void Changed(int fromChild, bool dropAll) override;

    // ConnectionSitesable: the frame's own sites; a new list is dropped.
    ConnectionSiteList* GetConnectionSites() override { return &m_content->sites; }
    void SetConnectionSites(std::unique_ptr<ConnectionSiteList>) override {}

private:
    bool Frozen() const;

    std::unique_ptr<GraphicFrameContent> m_content;
    Transformation m_own;
    // What a frame without graphic answers.
    uint32_t m_noId = 0;
    CQelStringW m_noText;
};

// The snapshot of a graphic frame: always a copy of the graphic, and with
// bit 0x8 the connection sites.
class GraphicFrameData : public Data
{
public:
    GraphicFrameData(GraphicFrame& frame, const Qel::Type::Flag& flags);
    ~GraphicFrameData() override;
    int Swap() override;
    void GetBounds(OptRectF& out, const Theme* theme) override;

private:
    Qel::Type::Flag m_flags;
    GraphicFrame* m_frame;
    GraphicFrameContent m_saved;
};

} // namespace Qel::Shape
