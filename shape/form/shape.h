// Qel::Shape::Shape: the geometric shape of the shape library, a form with a
// preset or custom geometry, fill and 3-D values, a hosted text body, an id,
// a name, a description and lock flags, all kept in one state record.
#pragma once

#include "shape/core/flag.h"
#include "shape/form/contents.h"
#include "shape/form/form.h"
#include "shape/form/shapeproperties.h"
#include "shape/render/imagesource.h"
#include "shape/style/renderpipeline.h"
#include "shape/style/style.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace Qel::Shape {

class Surface;

// The persistent state of a shape; replaced wholesale by undo.
struct ShapeRecord
{
    Qel::Type::Flag locks;
    uint32_t id = 0;
    bool hidden = false;
    CQelStringW name;
    CQelStringW description;
    Form* owner = nullptr; // not owned
    FormShapeProperties shapeProperties;
    Memory::UniquePtr<Style> style; // references into the theme's style matrix
    bool creationFlag = false;
    Memory::SharePtr<Contents> contents;
    bool textBox = false;
    // The shape is filled with the slide's background (p:sp useBgFill); only
    // carried so that it is written back.
    bool useBackgroundFill = false;
    TransformationRef* transformationSource = nullptr; // not owned
    RenderRef* renderSource = nullptr;                 // not owned
    // A shape that fits its text, resized by drawing to its text as measured
    // here (with the faces this machine has): the placement it had before
    // and the one the fits gave it. Forgotten as soon as anything else
    // places the shape.
    struct MeasuredFit
    {
        Transformation before;
        Transformation fitted;
    };
    std::shared_ptr<const MeasuredFit> measuredFit;
};

class Shape : public Form, public ConnectionSitesable, public ContentsSite
{
public:
    // A one-inch square at the origin (flags 1) with a custom geometry
    // without paths.
    Shape(const Memory::UniquePtr<Brush>& fill, const Memory::UniquePtr<Pen>& line,
          const Memory::UniquePtr<Effects>& effects, const Memory::UniquePtr<Scene3D>& scene3D,
          const Memory::UniquePtr<Sp3D>& sp3D, const Memory::UniquePtr<Style>& style = {});
    // The frame, with one rectangle path of one inch square.
    Shape(const OptRectF& frame, const Memory::UniquePtr<Brush>& fill, const Memory::UniquePtr<Pen>& line,
          const Memory::UniquePtr<Effects>& effects, const Memory::UniquePtr<Scene3D>& scene3D,
          const Memory::UniquePtr<Sp3D>& sp3D, const Memory::UniquePtr<Style>& style = {});
    // The frame and rotation, a grey (128, 128, 128) fill, a default line of
    // 1/36 inch and one rectangle path of the frame's size.
    Shape(const OptRectF& frame, float rotation);
    Shape(const Shape& other);
    ~Shape() override;

    static std::unique_ptr<Shape>
    Create(const Memory::UniquePtr<Brush>& fill, const Memory::UniquePtr<Pen>& line,
           const Memory::UniquePtr<Effects>& effects, const Memory::UniquePtr<Scene3D>& scene3D,
           const Memory::UniquePtr<Sp3D>& sp3D, const Memory::UniquePtr<Style>& style = {});
    [[nodiscard]] static std::unique_ptr<Shape> CreateInFrame(const OptRectF& frame, float rotation);

    // Drawable
    BlackWhiteMode GetBlackWhiteMode(int context) const override;
    void SetBlackWhiteMode(BlackWhiteMode mode) override;
    void Draw(Surface& surface, const Qel::Type::Flag& flags) override;
    void GetDrawnBounds(OptRectF& out, const Theme* theme, const Qel::Type::Flag& flags) override;

    // Transformable
    void GetChildFrame(OptRectF& out) const override;
    void SetChildFrame(const OptRectF&) override {}
    const Transformation& GetTransform() const override;
    void SetTransform(const Transformation& transformation) override;
    void SetTransformationSource(TransformationRef* source) override;

    // Form
    bool Equals(const Form& other) const override;
    [[nodiscard]] std::unique_ptr<Form> Clone() const override;
    bool IsLocked(unsigned index) const override;
    void SetLocked(unsigned index, bool value) override;
    uint32_t& GetId() override { return m_record->id; }
    void SetId(uint32_t id) override { m_record->id = id; }
    bool IsHidden() const override { return m_record->hidden; }
    void SetHidden(bool hidden) override { m_record->hidden = hidden; }
    // Makes a default name when the shape has none: the preset's catalog
    // name, a space and the id minus one.
    const CQelStringW& GetName() override;
    void SetName(const CQelStringW& name) override { m_record->name = name; }
    const CQelStringW& GetDescription() const override { return m_record->description; }
    void SetDescription(const CQelStringW& description) override { m_record->description = description; }
    int GetChildCount() const override { return 0; }
    void GetChild(Memory::SharePtr<Form>& out, int) const override { out = Memory::SharePtr<Form>(); }
    void AppendChild(const Memory::SharePtr<Form>&) override {}
    void InsertChild(int, const Memory::SharePtr<Form>&) override {}
    void RemoveChild(Memory::SharePtr<Form>& out, int) override { out = Memory::SharePtr<Form>(); }
    Form* GetOwner() override { return m_record->owner; }
    const Form* GetOwner() const override { return m_record->owner; }
    void SetOwner(Form* owner) override { m_record->owner = owner; }
    void Accept(Visitor& visitor) override;
    bool HitTestOutline(Surface& surface, const PointF& point, float tolerance) override;
    bool HitTest(Surface& surface, const PointF& point, bool withFill) override;
    void* GetExtension() override { return nullptr; }
    void Changed(int fromChild, bool dropAll) override;

    void ExportProperties(Property::PropertyBag& bag, const Theme* theme) override;
    void ImportProperties(Property::PropertyBag& bag, const Theme* theme) override;
    void CreateData(Memory::SharePtr<Data>& out, const Qel::Type::Flag& parts) override;

    // ConnectionSitesable
    ConnectionSiteList* GetConnectionSites() override;
    // Tells the listener but keeps the caches: the sites take no part in
    // drawing.
    void SetConnectionSites(std::unique_ptr<ConnectionSiteList> sites) override;

    // ContentsSite
    void FitFrameToContents(const OptRectF& rect) override;
    void FitFrameToMeasuredContents(const OptRectF& rect) override;
    // The placement a save writes: the one the shape had before drawing
    // fitted it to its measured text, while nothing else placed it since;
    // else its own.
    const Transformation& GetPlacementToSave() const;
    void GetWorldTransform(Transformation& out) const override;
    void GetTextRect(OptRectF& out) override;
    void GetContents(Memory::SharePtr<Contents>& out) const override { out = m_record->contents; }
    // Moves the contents handle out of the shape (left without contents) and
    // back, without laying the text out (the edit results' contents guard).
    Memory::SharePtr<Contents> TakeContents() { return std::move(m_record->contents); }
    void PutContents(Memory::SharePtr<Contents> contents) { m_record->contents = std::move(contents); }
    void SetContents(std::unique_ptr<Contents> contents) override;
    int GetFontReference() const override;
    int32_t GetTextDefaultFontRef() const override { return 0; }
    int32_t GetTextDefaultColor() const override { return 0; }
    int32_t GetTextDefaultBold() const override { return 0; }
    int32_t GetTextDefaultItalic() const override { return 0; }
    void GetContentsBackground(OptionalColor& out, const Theme* theme) override;
    float GetFrameHeight() const override;
    bool CanFitFrameToContents() const override { return !IsLocked(LockNoResize); }
    // The representative colour of the effective fill (none without a
    // fill), and the amount of the fixed-alpha effect among the effective
    // effects (1.0 without one).
    float GetContentsAlpha(const Theme* theme) override;

    // Store the value, tell the listener (unless lock 19 is set) and drop what
    // was derived from the old state.
    void SetFill(const Memory::UniquePtr<Brush>& fill);
    // With lock 1 (noChangeArrowheads) set, the new line keeps the
    // arrowheads of the current line (none without one).
    void SetLine(const Memory::UniquePtr<Pen>& line);
    void SetEffects(const Memory::UniquePtr<Effects>& effects);
    void SetScene3D(const Memory::UniquePtr<Scene3D>& scene);
    void SetSp3D(const Memory::UniquePtr<Sp3D>& sp3D);
    void SetStyle(const Memory::UniquePtr<Style>& style);
    const Memory::UniquePtr<Style>& GetStyle() const { return m_record->style; }
    // The whole shape properties, copied (the placement included, but the
    // listener hears every part except the placement).
    void SetShapeProperties(const FormShapeProperties& properties);

    // The parts of the own geometry. A shape that draws a geometry lent by
    // its render source first takes that geometry over, so that the part is
    // replaced in a complete geometry of its own. The owned arguments are
    // taken over (and destroyed when a lock refuses them).
    void SetGeometry(const ShapeGeometry& geometry);
    // Refused under lock 0 (noAdjustHandles).
    void SetGuideValues(std::unique_ptr<GuideValueTable> values);
    // Refused under lock 7 (noEditPoints); a null list changes nothing.
    void SetPathList(std::unique_ptr<PathList> paths);
    void SetAdjustHandles(std::unique_ptr<AdjustList> handles);
    void SetTextRectangle(std::unique_ptr<GuideRect> rect);

    // The shape's own state.
    FormShapeProperties& GetShapeProperties() { return m_record->shapeProperties; }
    const ShapeRecord& GetRecord() const { return *m_record; }
    ShapeRecord& GetRecord() { return *m_record; }
    void SetRenderSource(RenderRef* source) { m_record->renderSource = source; }
    void SetListener(FormListener* listener) { m_listener = listener; }
    // Whether the outline of closed paths is drawn outset (a picture's is).
    virtual bool UsesOutsetOutline(const Theme*) const { return false; }
    // Called around the drawing of the fill (the word-art shape and the
    // picture hook in here).
    virtual void BeginFillRender(Surface&, const PathList&, const Transformation&, ColorOutputMode) {}
    virtual void EndFillRender(Surface&, const PathList&, const Transformation&, ColorOutputMode) {}
    // Whether the fill steps cover the whole form with opaque pixels, told
    // without decoding a picture: layers that take only the form's coverage
    // (a printed glow or shadow) then need no picture drawn for them.
    virtual bool FillCoversOpaquely(const Theme* theme);
    // Whether those steps draw anything: such a shape is not drawn again
    // from its paths over cached effect layers but keeps its base image.
    virtual bool DrawsInFillSteps() const { return false; }

    // The geometry the shape uses: its own when that has paths or there is
    // no render source, else the render source's bound to this shape's size.
    ShapeGeometry& GetEffectiveGeometry();
    ShapeGeometry* GetGeometry() { return &GetEffectiveGeometry(); }
    // Gives the geometry guide values evaluated for the shape's absolute
    // world size (evaluated again only when that size changed).
    static void EvaluateGeometryForShape(ShapeGeometry& geometry, const Shape& shape);

    // What the shape looks like: its own values, completed from the render
    // source and the style references resolved through the theme (may be
    // null). Each writes an interned handle (empty for none).
    void GetEffectiveFill(Memory::UniquePtr<Brush>& out, const Theme* theme);
    void GetEffectiveLine(Memory::UniquePtr<Pen>& out, const Theme* theme);
    void GetEffectiveEffects(Memory::UniquePtr<Effects>& out, const Theme* theme);
    void GetEffectiveScene3D(Memory::UniquePtr<Scene3D>& out, const Theme* theme);
    void GetEffectiveSp3D(Memory::UniquePtr<Sp3D>& out, const Theme* theme);
    // The style the shape uses: its own, or what the render source makes of it.
    [[nodiscard]] Memory::UniquePtr<Style> GetEffectiveStyle();

    bool Allows3D();
    bool HasSceneIn3D(const Theme* theme);
    bool IsDrawnIn3D(const Theme* theme);

    // The geometry's paths laid out on the page (document units), kept until
    // the next change; an empty list when the guides cannot be evaluated.
    void GetGeometryPath(Memory::SharePtr<PathList>& out);
    // Render paths of the laid-out paths (96-dpi pixels), built on first use:
    // every path; the stroked paths; for 3-D the paths allowing extrusion
    // (else every path); one per filled path.
    void GetOutlineRenderPath(RenderPathPtr& out);
    void GetStrokeRenderPath(RenderPathPtr& out);
    void GetExtrusionRenderPath(RenderPathPtr& out, bool for3D, bool forAny);
    const std::vector<RenderPathPtr>& GetHitPaths();

    // Lets go of the laid-out paths, their render paths, the effects and the
    // cached layers (made again when next drawn); the shape is unchanged.
    void ReleaseDrawingCaches();

    // The laid-out paths, kept until the next change.
    const Memory::SharePtr<PathList>& GetPathCache() const { return m_pathCache; }
    void SetPathCache(const Memory::SharePtr<PathList>& paths) { m_pathCache = paths; }
    const Render::RenderDataPtr& GetRenderData() const { return m_renderData; }
    void SetRenderData(const Render::RenderDataPtr& data) { m_renderData = data; }
    ShapeRenderCache& GetRenderCache() { return m_renderCache; }
    // Lets go of the effect layers kept for a print job.
    void ReleasePrintLayers();
    Memory::UniquePtr<Effects>& GetEffectsCache() { return m_effectsCache; }

    // Drawing steps (see shapedraw.cpp).
    OptRectF GetBaseBounds(const Theme* theme);
    OptRectF GetLineBounds(const Theme* theme);
    void DrawFill(Surface& surface, const PathList& paths, const Transformation& transform,
                  ColorOutputMode colorMode);
    // The form's coverage: its filled paths in opaque black.
    void DrawCoverage(Surface& surface, const PathList& paths, const Transformation& transform);
    void DrawDirect(Surface& surface, BlackWhiteMode mode);
    // The base image; neither side exceeds sideLimit device pixels. A draft
    // image (for effect layers only, which take its shape) draws pictures
    // fast rather than finely.
    Render::CachedRenderImagePtr RenderShapeImage(Surface& surface, const OptRectF& bounds,
                                                  BlackWhiteMode mode, bool useCache, bool in3D,
                                                  int sideLimit, bool draft = false);
    Render::CachedRenderImagePtr RenderContentsImage(Surface& surface, const Qel::Type::Flag& flags);
    // The pen that measures the line: opaque black of the line's width and
    // styles; null without a line.
    [[nodiscard]] std::unique_ptr<Render::PenImplBase> MakeLineRenderPen(const Pen* line, const Theme* theme);

private:
    // The steps of Draw (see shapedraw.cpp): what the drawing asks for
    // (false: nothing more to draw), the base image's size, the layers
    // through the render pipeline (true when they drew the body), the form
    // from its paths shifted onto the base image's pixel grid.
    struct DrawPlan;
    struct ImagePlan;
    void DrawStrokeFeedback(Surface& surface);
    bool PlanDraw(Surface& surface, uint32_t f, DrawPlan& plan);
    ImagePlan PlanBaseImage(Surface& surface, const DrawPlan& plan);
    bool DrawLayers(Surface& surface, const Qel::Type::Flag& flags, const DrawPlan& plan,
                    const ImagePlan& image, PointF& formShift, bool& contentsWentInto3D);
    bool RunRenderPipeline(Surface& surface, const Qel::Type::Flag& flags, const DrawPlan& plan,
                           const ImagePlan& image, ShapeRenderCache& cache,
                           const Render::CachedRenderImagePtr& base, bool layersHeld);
    void DrawDirectShifted(Surface& surface, BlackWhiteMode mode, PointF formShift);

    void FitFrame(const OptRectF& rect);
    void FitFrameStep(const OptRectF& rect);
    // The common end of the value setters.
    void ValueChanged(uint32_t mask);
    // Tells the listener the change bits unless the shape is silent.
    void Notify(uint32_t mask);
    // Copies a lent geometry into the own one (nothing without a render source).
    void TakeOverEffectiveGeometry();
    void RelayoutContents();
    void DropRenderPaths();

    std::unique_ptr<ShapeRecord> m_record;
    FormListener* m_listener = nullptr;
    bool m_fitting = false; // the placement being set is a fit's
    Render::RenderDataPtr m_renderData;
    Memory::SharePtr<PathList> m_pathCache;
    RenderPathPtr m_outlinePath;
    RenderPathPtr m_strokePath;
    RenderPathPtr m_extrusionPath;
    std::vector<RenderPathPtr> m_hitPaths;
    bool m_hitPathsBuilt = false;
    Memory::UniquePtr<Effects> m_effectsCache;
    ShapeRenderCache m_renderCache;
    SizeF m_renderCacheScale;                           // the surface scale and the black-and-white mode
    BlackWhiteMode m_renderCacheMode = BlackWhiteUnset; // the cached layers were made for

    // The effect layers printed for the current print job, with what they
    // were made for: the job, the scale, the black-and-white mode, the theme
    // and the colour map.
    struct PrintLayers
    {
        ShapeRenderCache cache;
        uint64_t job = 0;
        SizeF scale;
        BlackWhiteMode mode = BlackWhiteUnset;
        const Theme* theme = nullptr;
        ColorMap colorMap;
    };
    // The layers for this drawing, made anew when the kept ones were made
    // for anything else; null when they cannot be kept.
    ShapeRenderCache* PrintLayersFor(const SizeF& scale, BlackWhiteMode mode, const Theme* theme,
                                     const ColorMap* colorMap);
    std::unique_ptr<PrintLayers> m_printLayers;
    std::atomic<bool> m_printLayersHeld{false};
};

} // namespace Qel::Shape
