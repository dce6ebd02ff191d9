/*
 * Holds a shape's state in one record, with the images, paths and effect layers made from it
 * cached beside it. Value setters such as SetFill write the record, tell the listener and then
 * call Changed, which drops the caches and passes the change up to the owner. Setters of a single
 * geometry part first copy the geometry in effect into the record when a render source is set.
 * Fitting the frame to text runs under a flag that SetTransform reads, so that the placement from
 * before a measured fit can still be saved. During a print job the effect layers are kept for the
 * job and registered with PrintedLayers.
 */
#include "shape/form/shape.h"

#include "shape/form/printedlayers.h"
#include "shape/form/shapeengine.h"
#include "shape/form/worldtransform.h"
#include "shape/render/guideerror.h"
#include "shape/style/coloreffects.h"
#include "shape/style/solidbrush.h"

#include <cmath>
#include <exception>
#include <typeinfo>

namespace Qel::Shape {

namespace {

float ShapeInch()
{
    return ShapeEngine::Instance()->unitsPerInch;
}

std::unique_ptr<PathList> RectanglePaths(float width, float height)
{
    return PathList::CreateWith(
        PathCommandListPtr::Adopt(PathCommandList::CreateRect(OptRectF{1, 0, 0, width, height})));
}

std::unique_ptr<ShapeRecord>
MakeRecord(const Transformation& t, std::unique_ptr<PathList> paths, const Memory::UniquePtr<Brush>& fill,
           const Memory::UniquePtr<Pen>& line, const Memory::UniquePtr<Effects>& effects,
           const Memory::UniquePtr<Scene3D>& scene, const Memory::UniquePtr<Sp3D>& sp,
           const Memory::UniquePtr<Style>& style)
{
    auto record = std::make_unique<ShapeRecord>();
    record->shapeProperties = FormShapeProperties(t, std::move(paths), fill, line, effects, scene, sp);
    record->style = style;
    return record;
}

} // namespace

// Starts in a one-inch frame at the origin without a path list of its own, so GetChildFrame gives
// an empty rectangle until paths are set or a render source supplies them.
Shape::Shape(const Memory::UniquePtr<Brush>& fill, const Memory::UniquePtr<Pen>& line,
             const Memory::UniquePtr<Effects>& effects, const Memory::UniquePtr<Scene3D>& scene3D,
             const Memory::UniquePtr<Sp3D>& sp3D, const Memory::UniquePtr<Style>& style)
    : m_record(MakeRecord(Transformation(1, OptRectF{1, 0, 0, ShapeInch(), ShapeInch()}, 0), nullptr, fill,
                          line, effects, scene3D, sp3D, style))
{}

// The path is a one-inch square whatever the size of the frame, so path coordinates and frame
// units differ here.
Shape::Shape(const OptRectF& frame, const Memory::UniquePtr<Brush>& fill, const Memory::UniquePtr<Pen>& line,
             const Memory::UniquePtr<Effects>& effects, const Memory::UniquePtr<Scene3D>& scene3D,
             const Memory::UniquePtr<Sp3D>& sp3D, const Memory::UniquePtr<Style>& style)
    : m_record(MakeRecord(Transformation(0, frame, 0), RectanglePaths(ShapeInch(), ShapeInch()), fill, line,
                          effects, scene3D, sp3D, style))
{}

// Unlike the constructor above, the path rectangle takes the size of the frame, so both start at
// the same scale. The shape gets a mid-grey fill and the default pen.
Shape::Shape(const OptRectF& frame, float rotation)
    : m_record(MakeRecord(Transformation(0, frame, rotation), RectanglePaths(frame.width, frame.height),
                          Memory::UniquePtr<Brush>::Adopt(SolidBrush::Create(Color::FromRgb(128, 128, 128))),
                          Memory::UniquePtr<Pen>::Adopt(Pen::CreateDefault()), Memory::UniquePtr<Effects>(),
                          Memory::UniquePtr<Scene3D>(), Memory::UniquePtr<Sp3D>(),
                          Memory::UniquePtr<Style>()))
{}

// Copies the record alone. The caches, the print layers and their held flag start afresh, so the
// copy is not registered with PrintedLayers until it draws in a job itself.
Shape::Shape(const Shape& other) : m_record(std::make_unique<ShapeRecord>(*other.m_record)) {}

Shape::~Shape()
{
    // PrintedLayers keeps plain pointers to the shapes holding layers. The shape has to leave that
    // set before its memory goes, or the end of a page or job would call ReleasePrintLayers on a
    // destroyed object.
    if (m_printLayersHeld.load()) PrintedLayers::Release(this);
}

// PrintedLayers calls this with its own mutex held, and that mutex is not recursive, so nothing
// here may call back into PrintedLayers. Taking the shape out of the set of holders is left to the
// caller.
void Shape::ReleasePrintLayers()
{
    m_printLayers.reset();
    m_printLayersHeld.store(false);
}

// Gives the layer cache the shape keeps for the running print job, or null outside a job. Layers
// are reused while the job, scale, black-and-white mode, theme and colour map all match; a
// difference in one of them replaces the kept layers with an empty cache.
ShapeRenderCache* Shape::PrintLayersFor(const SizeF& scale, BlackWhiteMode mode, const Theme* theme,
                                        const ColorMap* colorMap)
{
    const uint64_t job = PrintedLayers::CurrentJob();
    if (job == 0) return nullptr;
    // A missing colour map is treated as a default one, so drawing with null and drawing with a
    // default map share the same layers.
    const ColorMap plain;
    const ColorMap& map = colorMap ? *colorMap : plain;
    PrintLayers* kept = m_printLayers.get();
    if (kept && kept->job == job && kept->scale == scale && kept->mode == mode && kept->theme == theme &&
        kept->colorMap == map) {
        // Records the current page for this shape. Without it EndPage would find an older page
        // number and release layers that were just used.
        PrintedLayers::Touch(this);
        return &kept->cache;
    }
    auto fresh = std::make_unique<PrintLayers>();
    fresh->job = job;
    fresh->scale = scale;
    fresh->mode = mode;
    fresh->theme = theme;
    fresh->colorMap = map;
    m_printLayers = std::move(fresh);
    if (!m_printLayersHeld.exchange(true)) PrintedLayers::HoldFor(this);
    return &m_printLayers->cache;
}

std::unique_ptr<Shape> Shape::Create(const Memory::UniquePtr<Brush>& fill, const Memory::UniquePtr<Pen>& line,
                                     const Memory::UniquePtr<Effects>& effects,
                                     const Memory::UniquePtr<Scene3D>& scene3D,
                                     const Memory::UniquePtr<Sp3D>& sp3D,
                                     const Memory::UniquePtr<Style>& style)
{
    return std::make_unique<Shape>(fill, line, effects, scene3D, sp3D, style);
}

std::unique_ptr<Shape> Shape::CreateInFrame(const OptRectF& frame, float rotation)
{
    return std::make_unique<Shape>(frame, rotation);
}

// ---- Drawable ----

BlackWhiteMode Shape::GetBlackWhiteMode(int context) const
{
    // The colour context overrides any mode set on the shape or its owner. Otherwise the shape's
    // own mode comes first, then the owner's, and the render source is asked only when there is no
    // owner.
    if (context == BlackWhiteContextColor) return BlackWhiteColor;
    BlackWhiteMode mode = m_record->shapeProperties.blackWhiteMode;
    // Stays true for the shape's own mode too. False means that nobody supplied a mode, so the
    // unset value is not returned: such a shape gets BlackWhiteBlackGray in the grey context, the
    // same result as for BlackWhiteAuto.
    bool inherited = true;
    if (mode == BlackWhiteUnset) {
        if (m_record->owner)
            mode = m_record->owner->GetBlackWhiteMode(context);
        else if (m_record->renderSource)
            mode = m_record->renderSource->GetBlackWhiteMode();
        else
            inherited = false;
    }
    if (inherited && mode != BlackWhiteAuto) return mode;
    return context == BlackWhiteContextGray ? BlackWhiteBlackGray : BlackWhiteBlackWhite;
}

void Shape::SetBlackWhiteMode(BlackWhiteMode mode)
{
    // The listener is not told of a new mode; the caches are dropped and the owner learns of it
    // through Changed.
    m_record->shapeProperties.blackWhiteMode = mode;
    Changed(0, true);
}

// ---- Values ----

void Shape::SetFill(const Memory::UniquePtr<Brush>& fill)
{
    m_record->shapeProperties.fill = fill;
    ValueChanged(FormChangeFill);
}

void Shape::SetLine(const Memory::UniquePtr<Pen>& line)
{
    Memory::UniquePtr<Pen> stored = line;
    // The lock protects the arrowheads and not the whole line: a new colour or width still goes
    // through, with the arrowheads of the current line copied in. The work is done on a clone
    // because the caller's pen may be shared. A null line is stored as it is.
    if (IsLocked(LockNoChangeArrowheads) && line.Get()) {
        std::unique_ptr<Pen> copy = Pen::Clone(line.Get());
        if (copy) {
            copy->CopyArrowheads(m_record->shapeProperties.line.Get());
            stored = Memory::UniquePtr<Pen>::Adopt(std::move(copy));
        }
    }
    m_record->shapeProperties.line = stored;
    ValueChanged(FormChangeLine);
}

void Shape::SetEffects(const Memory::UniquePtr<Effects>& effects)
{
    m_record->shapeProperties.effects = effects;
    ValueChanged(FormChangeEffects);
}

void Shape::SetScene3D(const Memory::UniquePtr<Scene3D>& scene)
{
    m_record->shapeProperties.scene3D = scene;
    ValueChanged(FormChangeScene3D);
}

void Shape::SetSp3D(const Memory::UniquePtr<Sp3D>& sp3D)
{
    m_record->shapeProperties.sp3D = sp3D;
    ValueChanged(FormChangeSp3D);
}

void Shape::SetStyle(const Memory::UniquePtr<Style>& style)
{
    m_record->style = style;
    ValueChanged(FormChangeStyle);
}

void Shape::SetShapeProperties(const FormShapeProperties& properties)
{
    // Compared before the assignment below, which overwrites the old placement. A placement that
    // differs ends the memory of a measured fit; properties with the same placement leave it in
    // force.
    if (properties.transformation != m_record->shapeProperties.transformation) m_record->measuredFit.reset();
    m_record->shapeProperties = properties;
    ValueChanged(FormChangeGeometry | FormChangeFill | FormChangeLine | FormChangeEffects |
                 FormChangeScene3D | FormChangeSp3D | FormChangeStyle);
}

// The listener runs when the record already has the new value but the caches still show the old
// one, as Changed comes second.
void Shape::ValueChanged(uint32_t mask)
{
    Notify(mask);
    Changed(0, true);
}

void Shape::Notify(uint32_t mask)
{
    // The lock silences the listener alone. Callers still drop their caches and inform the owner.
    if (!IsLocked(LockSilent) && m_listener) m_listener->OnChanged(Qel::Type::Flag(mask, 0));
}

// ---- Geometry ----

namespace {

// Stores an owned part unless it already is the stored object.
template <class T>
void StorePart(Memory::SharePtr<T>& slot, std::unique_ptr<T> part)
{
    // A caller may hand back the very object the slot holds. Adopting it again would give one
    // object two separate claims of ownership, so the pointer is let go instead.
    if (part.get() == slot.Get()) {
        part.release(); // already owned by the slot
        return;
    }
    slot = Memory::SharePtr<T>::Adopt(std::move(part));
}

} // namespace

// Brings the geometry in effect into the record before a setter replaces one part of it. Otherwise
// the record would hold the new part beside its own old or empty parts, and not beside those the
// shape was drawn with. Without a render source the record is left as it is.
void Shape::TakeOverEffectiveGeometry()
{
    if (!m_record->renderSource) return;
    ShapeGeometry& own = m_record->shapeProperties.geometry;
    ShapeGeometry& effective = GetEffectiveGeometry();
    if (&effective != &own) own = effective;
}

void Shape::RelayoutContents()
{
    if (m_record->contents.Get()) m_record->contents->Relayout(0);
}

void Shape::SetGeometry(const ShapeGeometry& geometry)
{
    // The geometry is replaced as a whole, so nothing has to be taken over from a render source
    // first. The contents are laid out again because the text rectangle is part of the geometry.
    m_record->shapeProperties.geometry = geometry;
    Notify(FormChangeGeometry);
    RelayoutContents();
    Changed(0, true);
}

void Shape::SetGuideValues(std::unique_ptr<GuideValueTable> values)
{
    if (IsLocked(LockNoAdjustHandles)) return;
    TakeOverEffectiveGeometry();
    StorePart(m_record->shapeProperties.geometry.guideValues, std::move(values));
    ValueChanged(FormChangeGeometry);
}

void Shape::SetPathList(std::unique_ptr<PathList> paths)
{
    if (IsLocked(LockNoEditPoints) || !paths) return;
    TakeOverEffectiveGeometry();
    StorePart(m_record->shapeProperties.geometry.pathList, std::move(paths));
    ValueChanged(FormChangeGeometry);
}

void Shape::SetAdjustHandles(std::unique_ptr<AdjustList> handles)
{
    TakeOverEffectiveGeometry();
    StorePart(m_record->shapeProperties.geometry.adjustHandles, std::move(handles));
    ValueChanged(FormChangeGeometry);
}

void Shape::SetTextRectangle(std::unique_ptr<GuideRect> rect)
{
    TakeOverEffectiveGeometry();
    StorePart(m_record->shapeProperties.geometry.textRect, std::move(rect));
    Notify(FormChangeGeometry);
    RelayoutContents();
    Changed(0, true);
}

void Shape::SetConnectionSites(std::unique_ptr<ConnectionSiteList> sites)
{
    TakeOverEffectiveGeometry();
    // Connection sites reach the listener only: the text layout and the drawing caches are kept.
    StorePart(m_record->shapeProperties.geometry.connectionSites, std::move(sites));
    Notify(FormChangeGeometry);
}

// ---- Transformable ----

void Shape::GetChildFrame(OptRectF& out) const
{
    // The shape's own paths win over those of the render source. The result is in path coordinates
    // starting at (0, 0), independent of where the frame lies; without paths it is an empty
    // rectangle.
    const PathList* paths = m_record->shapeProperties.geometry.pathList.Get();
    if (!paths && m_record->renderSource) paths = m_record->renderSource->GetPathList();
    if (!paths) {
        out = OptRectF{};
        return;
    }
    const SizeF size = paths->GetMaxSize(0, 0);
    out = OptRectF{1, 0, 0, size.width, size.height};
}

// Although const, this refreshes the placement stored in the record when a transformation source
// is set. The result refers to the record itself, so a caller that needs the old placement after a
// change has to copy it first.
const Transformation& Shape::GetTransform() const
{
    Transformation& own = m_record->shapeProperties.transformation;
    if (m_record->transformationSource) {
        // The source writes into the record's placement, so it gets the previous value as a
        // separate copy and not as a second reference to the object being written.
        const Transformation current = own;
        m_record->transformationSource->GetTransformation(own, current);
    }
    return own;
}

void Shape::SetTransform(const Transformation& t)
{
    // Placed by anything but a fit to measured text: the placement is the
    // shape's own from here on.
    if (!m_fitting) m_record->measuredFit.reset();
    // Held by value, because the record it comes from is overwritten further down.
    const Transformation current = GetTransform();
    // Rotation counts as a change of size here, since the cached base image is kept for a move
    // alone. Going from x 10 to x 30 keeps it; turning by one degree drops it.
    const bool unchangedSize = t.frame.width == current.frame.width &&
                               t.frame.height == current.frame.height &&
                               t.rotation.Value() == current.rotation.Value();
    // A pure move keeps the cached image.
    Changed(0, !unchangedSize);
    ApplyTransformLocks(*this, m_record->shapeProperties.transformation, t);
    if (!IsLocked(LockSilent) && m_listener) m_listener->OnChanged(Qel::Type::Flag(FormChangeTransform, 0));
    // Frozen contents are not laid out for the new frame now; SetLocked does it when that lock is
    // lifted.
    if (!IsLocked(LockContentsFrozen) && m_record->contents.Get()) m_record->contents->Relayout(0);
}

void Shape::SetTransformationSource(TransformationRef* source)
{
    m_record->transformationSource = source;
    Changed(0, true);
}

// ---- Form ----

bool Shape::Equals(const Form& other) const
{
    // The exact types must match, so a Picture is never equal to a plain Shape; this also makes
    // the cast below valid.
    if (typeid(*this) != typeid(other)) return false;
    const ShapeRecord& a = *m_record;
    const ShapeRecord& b = *static_cast<const Shape&>(other).m_record;
    if (&a == &b) return true;
    // Contents are compared by identity: two shapes with separate contents objects differ even if
    // their text reads the same. Fill, line, effects and placement are compared as part of the
    // shape properties.
    return a.locks == b.locks && a.id == b.id && a.hidden == b.hidden && a.name == b.name &&
           a.description == b.description && a.shapeProperties == b.shapeProperties &&
           Memory::UniquePtr<Style>::Equals(a.style, b.style.Get()) && a.contents.Get() == b.contents.Get() &&
           a.textBox == b.textBox && a.useBackgroundFill == b.useBackgroundFill &&
           a.transformationSource == b.transformationSource && a.renderSource == b.renderSource;
}

std::unique_ptr<Form> Shape::Clone() const
{
    return std::make_unique<Shape>(*this);
}

bool Shape::IsLocked(unsigned index) const
{
    // These three locks are fixed for a plain shape, whatever the record holds, and SetLocked
    // ignores them. Index 14 and indexes past the limit read as unlocked, so the record is not
    // asked for a bit out of range.
    if (index == LockNoUngrp || index == LockNoCrop || index == LockNoDrilldown) return true;
    if (index == 14 || index >= LockIndexLimit) return false;
    return m_record->locks.Get(index);
}

void Shape::SetLocked(unsigned index, bool value)
{
    if (index == LockNoUngrp || index == LockNoCrop || index == LockNoDrilldown || index >= LockIndexLimit)
        return;
    // Makes up for the layouts that SetTransform skipped while the contents were frozen.
    if (index == LockContentsFrozen && !value && m_record->contents.Get()) m_record->contents->Relayout(0);
    m_record->locks.Set(index, value);
}

const CQelStringW& Shape::GetName()
{
    // The name is made on the first request and then stored, so a later change of id or preset
    // does not alter it. A shape with id 5 and the preset name "Rectangle" becomes "Rectangle 4".
    // Without a catalog the preset part stays empty.
    if (m_record->name.IsEmpty()) {
        CQelStringW name;
        if (PresetCatalog* catalog = ShapeEngine::Instance()->catalog.get()) {
            const ShapeGeometry* geometry = GetGeometry();
            name = catalog->GetPresetName(geometry ? geometry->presetType : 0);
        }
        CQelStringW number;
        number.Format(u"%u", static_cast<unsigned>(m_record->id - 1));
        name += u" ";
        name += number;
        m_record->name = name;
    }
    return m_record->name;
}

void Shape::Accept(Visitor& visitor)
{
    visitor.VisitShape(this);
}

void Shape::Changed(int, bool dropAll)
{
    // Picture data of the kinds that are drawn again at every size are dropped.
    if (const Render::RenderData* data = m_renderData.Get()) {
        const Render::ImageSource* source = data->GetSource().Get();
        if (source && source->IsDrawnAtSize()) m_renderData = Render::RenderDataPtr();
    }
    // The path list object itself is kept and only emptied, whereas ReleaseDrawingCaches lets it
    // go.
    if (PathList* paths = m_pathCache.Get()) paths->ClearCommands();
    DropRenderPaths();
    m_effectsCache.Release();
    m_printLayers.reset();
    if (dropAll) {
        m_renderCache.Clear();
    } else {
        // A move keeps the base image, which does not depend on the position.
        Render::CachedRenderImagePtr base = m_renderCache.GetBaseImage();
        m_renderCache.Clear();
        m_renderCache.baseImage = base;
    }
    // The owner drops everything even if this shape merely moved: a child at a new place changes
    // the owner's image, though not its own.
    if (m_record->owner) m_record->owner->Changed(1, true);
}

// Frees the memory of the drawing caches without a change of state, so neither the listener nor
// the owner is told. The picture data in m_renderData stays.
void Shape::ReleaseDrawingCaches()
{
    m_pathCache.Release();
    DropRenderPaths();
    m_effectsCache.Release();
    m_renderCache.Clear();
    m_printLayers.reset();
}

void Shape::DropRenderPaths()
{
    m_outlinePath.Release();
    m_strokePath.Release();
    m_extrusionPath.Release();
    m_hitPaths.clear();
    // Reset together with the list: an empty list still marked as built would pass for a shape
    // without hit paths.
    m_hitPathsBuilt = false;
}

int Shape::GetFontReference() const
{
    const Style* style = m_record->style.Get();
    const StyleRef* font = style ? style->GetFontRef() : nullptr;
    return font ? font->idx : 0;
}

// ---- ConnectionSitesable ----

ConnectionSiteList* Shape::GetConnectionSites()
{
    ShapeGeometry* geometry = GetGeometry();
    return geometry ? geometry->connectionSites.Get() : nullptr;
}

// ---- ContentsSite ----

void Shape::GetWorldTransform(Transformation& out) const
{
    // The full qualification picks the free function; the bare name would find this member.
    out = ::Qel::Shape::GetWorldTransform(*this);
}

// The rectangle is relative to the frame's corner, before rotation. It stays empty without a
// geometry or text rectangle, and without a path list it is the whole frame.
void Shape::GetTextRect(OptRectF& out)
{
    out = OptRectF{};
    ShapeGeometry* geometry = GetGeometry();
    if (!geometry || !geometry->textRect.Get()) return;
    // The text rectangle is in page units of the shape's placed size: a
    // shape in a scaled group has a frame of the group's child units, which
    // its text would otherwise be laid out in.
    const OptRectF frame = ::Qel::Shape::GetWorldTransform(*this).frame;
    if (!geometry->pathList.Get()) {
        out = OptRectF{1, 0, 0, frame.width, frame.height};
        return;
    }
    // The guides are evaluated for the shape's size; a geometry without a
    // guide table of its own uses the built-in guides of that size.
    GuideValueTable local;
    GuideValueTable* table = geometry->guideValues.Get() ? geometry->guideValues.Get() : &local;
    // A mirrored frame has negative sides, but the guides are evaluated for its absolute size.
    const SizeF size{std::fabs(frame.width), std::fabs(frame.height)};
    // The shape's own table is resized in place and keeps that size, so the next call at the same
    // size skips this step.
    if (table->width != size.width || table->height != size.height) table->SetSize(size);
    const GuideRect& r = *geometry->textRect;
    try {
        // Taken once, so that all four edges are evaluated from the same starting entry.
        const int start = table->LastIndex();
        const float l = EmuToDocumentUnits(r.left.Evaluate(table, start));
        const float t = EmuToDocumentUnits(r.top.Evaluate(table, start));
        const float rr = EmuToDocumentUnits(r.right.Evaluate(table, start));
        const float b = EmuToDocumentUnits(r.bottom.Evaluate(table, start));
        out = OptRectF{1, l, t, rr - l, b - t};
    } catch (const GuideError&) {
        // Guides that cannot be evaluated leave no text rectangle.
        out = OptRectF{};
    }
}

void Shape::SetContents(std::unique_ptr<Contents> contents)
{
    if (contents.get() != m_record->contents.Get())
        m_record->contents = Memory::SharePtr<Contents>::Adopt(std::move(contents));
    Changed(0, true);
}

void Shape::GetContentsBackground(OptionalColor& out, const Theme* theme)
{
    // The fill the shape is drawn with: a placeholder's inherited fill or a
    // style's fill reference counts as much as a fill of its own.
    Memory::UniquePtr<Brush> fill;
    GetEffectiveFill(fill, theme);
    out = fill.Get() ? fill->GetRepresentativeColor() : OptionalColor{};
}

float Shape::GetContentsAlpha(const Theme* theme)
{
    Memory::UniquePtr<Effects> effects;
    GetEffectiveEffects(effects, theme);
    if (!effects.Get()) return 1.0f;
    const Memory::SharePtr<Effect> effect = effects->Find(EffectType::AlphaModFix);
    // The cast of a null pointer is null, so a missing effect and one of another type both give
    // full opacity, 1.
    const auto* alpha = dynamic_cast<const AlphaModFix*>(effect.Get());
    return alpha ? alpha->GetAmount() : 1.0f;
}

float Shape::GetFrameHeight() const
{
    return ::Qel::Shape::GetWorldTransform(*this).frame.height;
}

void Shape::FitFrameToContents(const OptRectF& rect)
{
    // An edit's fit: the new size is the shape's own.
    m_record->measuredFit.reset();
    FitFrame(rect);
}

// Fits the frame to text that was measured rather than edited, and remembers the placement from
// before the first such fit. If height 100 is fitted to 120 and then to 130, the remembered pair
// is 100 and 130, and GetPlacementToSave still gives 100.
void Shape::FitFrameToMeasuredContents(const OptRectF& rect)
{
    const Transformation before =
        m_record->measuredFit ? m_record->measuredFit->before : m_record->shapeProperties.transformation;
    FitFrame(rect);
    const Transformation& fitted = m_record->shapeProperties.transformation;
    // A fit that ends where it began leaves nothing to remember.
    if (fitted == before)
        m_record->measuredFit.reset();
    else
        m_record->measuredFit =
            std::make_shared<const ShapeRecord::MeasuredFit>(ShapeRecord::MeasuredFit{before, fitted});
}

const Transformation& Shape::GetPlacementToSave() const
{
    const Transformation& own = m_record->shapeProperties.transformation;
    const auto& fit = m_record->measuredFit;
    // The earlier placement is used only while the shape still lies where the fit put it; after
    // any other change the current placement is the one to save.
    return fit && fit->fitted == own ? fit->before : own;
}

void Shape::FitFrame(const OptRectF& rect)
{
    if (rect.width == 0 || rect.height == 0) return;
    // The old value is restored at the end, so a fit inside another fit does not clear the flag
    // for the outer one.
    const bool wasFitting = m_fitting;
    m_fitting = true;
    const Transformation world = ::Qel::Shape::GetWorldTransform(*this);
    // A frame with a zero side gives no ratio of frame to text rectangle, so the first step just
    // takes the size of the contents. The second step can then measure a real text rectangle and
    // scale the frame to it.
    const bool twice = world.frame.width == 0 || world.frame.height == 0;
    FitFrameStep(rect);
    if (twice) FitFrameStep(rect);
    m_fitting = wasFitting;
    Changed(0, true);
}

void Shape::FitFrameStep(const OptRectF& R)
{
    const Transformation W = ::Qel::Shape::GetWorldTransform(*this);
    OptRectF T;
    GetTextRect(T);
    if (R.width == 0 || R.height == 0) return;
    if (T.width == R.width && T.height == R.height) return;
    // The frame grows by the ratio of wanted to present text width. With a frame 200 wide, a text
    // rectangle of 160 and contents of 240, the new width is 240 * 200 / 160 = 300. The height
    // below works the same way.
    const float nw = W.frame.width == 0 || T.width == 0
                         ? R.width
                         : static_cast<float>(double(R.width) * W.frame.width / T.width);
    const float nh = W.frame.height == 0 || T.height == 0
                         ? R.height
                         : static_cast<float>(double(R.height) * W.frame.height / T.height);
    // The offset of the text from the frame's corner is taken without rotation, as the frame
    // itself is stored unrotated. With the frame at x 50, p.x 70 and R.x 80, the new frame starts
    // at 80 - 20 = 60.
    Transformation unrotated = W;
    unrotated.rotation = 0;
    const PointF p = LocalToWorldPoint(unrotated, {T.x, T.y});
    Transformation target = W;
    target.frame = OptRectF{1, R.x - (p.x - W.frame.x), R.y - (p.y - W.frame.y), nw, nh};
    LockGuard guard(*this);
    SetWorldTransform(target, *this);
}

} // namespace Qel::Shape
