/*
 * Keeps a chart's placement, names and locks in one ChartRecord and leaves its content and drawing
 * to a plug-in object from a module loaded on demand. The constructor asks the module's factory
 * for that object. Draw turns the frame into a device rectangle and passes it on, or falls back to
 * a picture or a titled frame when the record holds no plug-in. For in-place editing a window is
 * made through the registered host, and its messages come back to WindowProc, which offers them to
 * the plug-in first. The module handle and the host are shared by all charts of the process, while
 * the plug-in and the window belong to one record.
 */
#include "document/shapes/chart.h"

#include "document/shapes/charteditor.h"
#include "document/shapes/oleobject.h"
#include "foundation/property/propertybag.h"
#include "platform/base/paths.h"
#include "platform/ui/gesture.h"
#include "platform/win/dc.h"
#include "platform/win/message.h"
#include "platform/win/module.h"
#include "shape/core/matrix3.h"
#include "shape/form/formbag.h"
#include "shape/form/formtree.h"
#include "shape/form/picture.h"
#include "shape/form/shapeengine.h"
#include "shape/form/worldtransform.h"
#include "shape/style/renderpaths.h"
#include "shape/style/shapesurface.h"

#include <cmath>
#include <mutex>
#include <typeinfo>

using namespace Qel::Shape;
using Qel::Memory::SharePtr;
using Qel::Property::PropertyBag;
using Qel::Property::PropertyBagPtr;

const WCHAR kChartGraphicDataUri[] = u"http://schemas.openxmlformats.org/drawingml/2006/chart";
const WCHAR kChartPluginModulePath[] = u"${Common}\\Plugin\\QelChartPlugin.vplg";
const WCHAR kOoxmlChartContentType[] = u"application/vnd.openxmlformats-officedocument.drawingml.chart+xml";
const char kChartPluginProxyExport[] = "QelGetPluginProxy";

namespace {

constexpr UINT kMessageViewUpdate = 2226;
constexpr UINT kMessageViewRefresh = 2227;
constexpr UINT WM_DESTROY_ = 0x0002;
constexpr UINT WM_ERASEBKGND_ = 0x0014;
constexpr UINT WM_RBUTTONUP_ = 0x0205;

// Draw flags the chart reads.
constexpr unsigned kFlagGray = 0x40;
constexpr unsigned kFlagBlackWhite = 0x80;
constexpr unsigned kFlagForceDraw = 0x200;

IChartWindowHost* g_windowHost = nullptr;

// The plug-in module, loaded once for the process; a failed load is tried
// again on the next use.
std::mutex g_moduleLock;
HMODULE g_module = nullptr;

HMODULE ChartModule()
{
    // The lock is held across the load, so two threads asking at once cannot both load the module
    // and leave one reference too many.
    std::lock_guard<std::mutex> lock(g_moduleLock);
    if (!g_module) {
        const std::u16string path = QelPathToAbsolute(std::u16string(kChartPluginModulePath));
        if (!path.empty()) g_module = LoadLibraryW(path.c_str());
    }
    return g_module;
}

IQelChartPluginFactory* ChartFactory()
{
    HMODULE module = ChartModule();
    if (!module) return nullptr;
    auto proxy = reinterpret_cast<QelGetPluginProxyFn>(GetProcAddress(module, kChartPluginProxyExport));
    if (!proxy) {
        // A module without the export is of no use, so it is unloaded and the handle cleared, and
        // the next call starts from a fresh load. The handle is compared again under the lock
        // because another thread may already have freed or replaced it.
        std::lock_guard<std::mutex> lock(g_moduleLock);
        if (g_module == module) {
            FreeLibrary(g_module);
            g_module = nullptr;
        }
        return nullptr;
    }
    return proxy();
}

// Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3.
int RoundHalfAway(float v)
{
    return static_cast<int>(std::lround(v));
}

} // namespace

// The host is kept as a plain pointer and not owned. Chart destructors still call it to destroy
// their windows, so it must outlive the charts or be reset to null first.
void SetChartWindowHost(IChartWindowHost* host)
{
    g_windowHost = host;
}

IQelChartPlugin* CreateChartPlugin()
{
    IQelChartPluginFactory* factory = ChartFactory();
    if (!factory) return nullptr;
    IQelChartPlugin* plugin = factory->CreatePlugin();
    // A new object gets AfterCreate before anything else is called on it. Whether it is ready is
    // left to the caller to ask, as the chart's constructor does.
    if (plugin) plugin->AfterCreate(0);
    return plugin;
}

// The object goes back to the factory that made it; the interface's destructor is protected, so it
// cannot be deleted here. Null is accepted, which lets the chart's destructor call this without a
// check.
void ReleaseChartPlugin(IQelChartPlugin* plugin)
{
    if (!plugin) return;
    if (IQelChartPluginFactory* factory = ChartFactory()) factory->ReleasePlugin(plugin);
}

// ---- ChartRecord ----

ChartRecord::ChartRecord()
    : transformation(
          OptRectF{1, 0, 0, ShapeEngine::Instance()->unitsPerInch, ShapeEngine::Instance()->unitsPerInch},
          Qel::Util::Degree(0)),
      graphicDataUri(kChartGraphicDataUri)
{}

// Copies what describes the chart but not what is live: window and plug-in start as null, and
// CZorChart's copy constructor fills in the plug-in. The part data is shared, since it is never
// changed once set, while the fallback picture is cloned because drawing changes its owner and
// transform.
ChartRecord::ChartRecord(const ChartRecord& o)
    : locks(o.locks), id(o.id), hidden(o.hidden), name(o.name), description(o.description), owner(o.owner),
      transformation(o.transformation), graphicDataUri(o.graphicDataUri), window(nullptr),
      parentWindow(o.parentWindow), plugin(nullptr), partData(o.partData), title(o.title)
{
    if (o.fallback.Get()) {
        std::unique_ptr<Form> copy = o.fallback->Clone();
        fallback = SharePtr<Picture>::Adopt(std::unique_ptr<Picture>(static_cast<Picture*>(copy.release())));
    }
}

ChartRecord::~ChartRecord() = default;

bool ChartRecord::operator==(const ChartRecord& o) const
{
    // The same shared object settles the question at once; otherwise both must exist and have
    // equal contents. Two charts without part data also match, as both pointers are null.
    const bool sameData = partData == o.partData || (partData && o.partData && *partData == *o.partData);
    // The plug-in is compared as a pointer, so two charts match only if both have none or both
    // hold the same object. Owner, windows and fallback picture do not count.
    return locks == o.locks && id == o.id && hidden == o.hidden && name == o.name &&
           description == o.description && transformation == o.transformation &&
           graphicDataUri == o.graphicDataUri && plugin == o.plugin && sameData && title == o.title;
}

// ---- CZorChart ----

CZorChart::CZorChart() : m_record(std::make_unique<ChartRecord>())
{
    IQelChartPlugin* plugin = CreateChartPlugin();
    if (!plugin) return;
    // An object that is not ready is given back at once. The chart then stays without a plug-in,
    // and later calls take the paths for that case.
    if (plugin->IsReady()) {
        m_record->plugin = plugin;
        plugin->SetOwner(this);
    } else {
        ReleaseChartPlugin(plugin);
    }
}

CZorChart::CZorChart(const CZorChart& other)
    : Graphic(other), IQelPluginOwner(other), m_record(std::make_unique<ChartRecord>(*other.m_record))
{
    // The copy never shares the source's plug-in object: it gets a clone of
    // its own, or none (both would otherwise release the same object).
    if (IQelChartPlugin* source = other.m_record->plugin) {
        m_record->plugin = source->Clone();
        if (m_record->plugin) m_record->plugin->SetOwner(this);
    }
}

CZorChart::~CZorChart()
{
    // The window goes before the plug-in, because destroying it sends WM_DESTROY to WindowProc,
    // which still uses the record and detaches the plug-in from the window. IsWindow guards
    // against a handle whose window is already gone.
    if (m_record->window && g_windowHost && g_windowHost->IsWindow(m_record->window))
        g_windowHost->DestroyWindow(m_record->window);
    ReleaseChartPlugin(m_record->plugin);
    m_record->plugin = nullptr;
}

void CZorChart::SetFallbackPicture(const SharePtr<Picture>& picture)
{
    m_record->fallback = picture;
}

BlackWhiteMode CZorChart::GetBlackWhiteMode(int request) const
{
    if (request == 1) return static_cast<BlackWhiteMode>(7);
    if (request == 2) return static_cast<BlackWhiteMode>(8);
    return static_cast<BlackWhiteMode>(12);
}

void CZorChart::Draw(Surface& surface, const Qel::Type::Flag& flags)
{
    const unsigned f = flags.Word(0);
    // Grey wins when both colour bits are set.
    const int request = (f & kFlagGray) ? 1 : (f & kFlagBlackWhite) ? 2 : 0;
    const int colorMode = GetBlackWhiteMode(request);
    if (IsHidden()) return;
    ChartRecord& r = *m_record;
    const bool forced = (f & kFlagForceDraw) != 0;
    // A visible chart window already shows the chart over this place, so drawing it underneath is
    // skipped unless the force flag asks for it.
    if (r.window && g_windowHost && g_windowHost->IsWindowVisible(r.window) && !forced) return;
    if (!r.plugin) {
        DrawWithoutPlugin(surface, flags);
        return;
    }

    const Matrix3 m = surface.GetTransform();
    const MatrixParts parts = DecomposeMatrix(m);
    // Offset and zoom are read only when the transform has no angle. Otherwise they stay at 0 and
    // 1, and the rectangle below is in plain 96-dpi pixels.
    const bool upright = parts.xAngle == 0 && parts.yAngle == 0;
    PointF offset{0, 0};
    SizeF zoom{1, 1};
    if (upright) {
        offset = surface.GetOffset();
        zoom = surface.GetScale();
    }
    HDC dc = surface.GetDC();
    const OptRectF world = GetWorldTransform(*this).frame.Normalized();
    // Document units to device pixels: 96 pixels per inch at zoom 1.
    const float pixel = 96.0f / ShapeEngine::Instance()->unitsPerInch;
    // With 960 units per inch, pixel is 0.1; a frame at x = 1000 with offset 0 and zoom 2 starts
    // at (100 - 0) * 2 = 200. Width and height are rounded by themselves and added to the corner,
    // so the size does not change by a pixel as the chart moves.
    const int left = RoundHalfAway((world.x * pixel - offset.x) * zoom.width);
    const int top = RoundHalfAway((world.y * pixel - offset.y) * zoom.height);
    const int width = RoundHalfAway(world.width * pixel * zoom.width);
    const int height = RoundHalfAway(world.height * pixel * zoom.height);
    ChartDrawRequest drawRequest;
    drawRequest.dc = dc;
    drawRequest.rect = RECT{left, top, left + width, top + height};
    float pluginZoom = zoom.width;
    drawRequest.mode = 1;
    if (surface.GetImpl() && surface.GetImpl()->IsPrinter()) {
        const int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 0;
        // The printer's resolution is taken out of the zoom the plug-in gets, while the rectangle
        // keeps it. At 600 dpi and a surface scale of 6.25 the plug-in gets 6.25 / (600 / 96) = 1.
        if (dpi > 0) pluginZoom = zoom.width / (dpi / 96.0f);
        drawRequest.mode = 2;
    }
    // A forced draw uses the printer mode on a screen surface too, but its zoom is not divided by
    // the resolution.
    if (forced) drawRequest.mode = 2;
    r.plugin->SetZoom(pluginZoom);
    r.plugin->SetColorMode(colorMode);

    // Without a valid clip of positive size neither SetClip nor SetTransform is called for this
    // draw.
    const OptRect clip = surface.GetClipBounds();
    if (clip.valid && clip.width > 0 && clip.height > 0) {
        const RECT deviceClip{RoundHalfAway((clip.x + offset.x) * zoom.width),
                              RoundHalfAway((clip.y + offset.y) * zoom.height),
                              RoundHalfAway((clip.x + clip.width + offset.x) * zoom.width),
                              RoundHalfAway((clip.y + clip.height + offset.y) * zoom.height)};
        r.plugin->SetClip(deviceClip);
        float matrix[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        if (parts.xAngle != 0 && parts.yAngle != 0) {
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    matrix[i][j] = m.m[i][j];
        }
        r.plugin->SetTransform(matrix);
    }
    r.plugin->Draw(drawRequest);
    // The device context is borrowed from the surface and must be returned, after the plug-in has
    // finished drawing on it.
    if (dc) surface.ReleaseDC(dc);
}

void CZorChart::DrawWithoutPlugin(Surface& surface, const Qel::Type::Flag& flags)
{
    ChartRecord& r = *m_record;
    const Transformation world = GetWorldTransform(*this);
    if (Picture* fallback = r.fallback.Get()) {
        // The picture takes the chart's world placement as its own and has no owner, so no parent
        // adds to that placement. Both are set anew at each draw, so they follow the chart when it
        // moves.
        fallback->SetOwner(nullptr);
        fallback->SetTransform(world);
        fallback->Draw(surface, flags);
        return;
    }
    // A frame with the chart's title stands for the chart; its inside stays
    // clear, so nothing of the slide behind it is hidden.
    Render::SurfaceImplBase* impl = surface.GetImpl();
    if (!impl) return;
    std::unique_ptr<Render::Path> path =
        FramePolygonPath(OptRectF{1, 0, 0, world.frame.width, world.frame.height}, world);
    if (!path || !path->GetImpl()) return;
    // The pen width is divided by the surface's scale so that the line comes out one pixel wide:
    // at scale 2 it is 0.5, drawn as 1. A scale of 0 is replaced by 1 to avoid dividing by zero.
    float sx = DecomposeMatrix(surface.GetTransform()).sx;
    if (sx == 0) sx = 1;
    Render::LineParameters line(1.0f / sx);
    std::unique_ptr<Render::PenImplBase> pen =
        Render::CreateSolidPen(Render::ResolvedColor::FromRgb(128, 128, 128), line);
    if (pen) impl->DrawPath(path->GetImpl(), pen.get());
    if (r.title.IsEmpty()) return;
    const OptRectF frame = world.frame.Normalized();
    const float pixel = 96.0f / ShapeEngine::Instance()->unitsPerInch;
    std::unique_ptr<Render::FontImplBase> font = Render::CreateFont(u"DejaVu Sans", 14.0f, 1);
    Render::StringFormat format(1);
    Render::SolidBrush black(Render::ResolvedColor::FromRgb(0, 0, 0));
    if (!font || !black.GetImpl()) return;
    // The title's origin is the middle of the frame's top edge, 8 pixels down. The frame is
    // normalized first, so a negative width or height does not put the title on the wrong side.
    const PointF origin{(frame.x + frame.width / 2) * pixel, frame.y * pixel + 8.0f};
    impl->DrawString(r.title.GetString(), r.title.GetLength(), font.get(), origin, black.GetImpl(),
                     format.GetImpl());
}

void CZorChart::GetDrawnBounds(OptRectF& out, const Theme*, const Qel::Type::Flag&)
{
    out = GetWorldTransform(*this).frame;
}

void CZorChart::GetChildFrame(OptRectF& out) const
{
    out = m_record->transformation.frame;
}

void CZorChart::SetTransform(const Transformation& requested)
{
    ChartRecord& r = *m_record;
    // A copy is needed because the record's transformation is overwritten in place. The test below
    // uses the result after the locks, so a request they cancel is not reported, and neither is a
    // plain move: only a new width, height or rotation tells the owner.
    const Transformation before = r.transformation;
    ApplyTransformLocks(*this, r.transformation, GraphicObject::Upright(*this, requested));
    const Transformation& after = r.transformation;
    if (after.frame.width != before.frame.width || after.frame.height != before.frame.height ||
        float(after.rotation) != float(before.rotation))
        Changed(0, true);
}

bool CZorChart::Equals(const Form& other) const
{
    // The exact type is checked first, which makes the cast below valid.
    if (typeid(*this) != typeid(other)) return false;
    const ChartRecord& o = *static_cast<const CZorChart&>(other).m_record;
    return m_record.get() == &o || *m_record == o;
}

std::unique_ptr<Form> CZorChart::Clone() const
{
    return std::make_unique<CZorChart>(*this);
}

bool CZorChart::IsLocked(unsigned index) const
{
    // Fixed locks read as set whatever the record holds, and SetLocked ignores them. Otherwise
    // index 14 and indices from 63 up read as unlocked.
    if (GraphicObject::IsFixedLock(index)) return true;
    if (index == 14 || index >= 63) return false;
    return m_record->locks.Get(index);
}

void CZorChart::SetLocked(unsigned index, bool value)
{
    if (GraphicObject::IsFixedLock(index) || index >= 63) return;
    m_record->locks.Set(index, value);
}

void CZorChart::ExportProperties(PropertyBag& bag, const Theme*)
{
    GraphicObject::ExportProperties(*this, bag);
}

void CZorChart::ImportProperties(PropertyBag& bag, const Theme*)
{
    // Placement is the one group read here; without it the chart stays as it was and the owner is
    // not told.
    if (!bag.HasValue(FormBagKey::Placement)) return;
    const PropertyBagPtr placement = bag.GetValue<PropertyBagPtr>(FormBagKey::Placement);
    if (!placement.Get()) return;
    ImportTransformProperties(*placement, *this);
    Changed(0, true);
    // The scale comes last, so that it works on the placement just imported.
    ApplyScaleProperties(*placement, *this);
}

bool CZorChart::HitTest(Surface&, const PointF& point, bool)
{
    return GraphicObject::HitTest(*this, point);
}

void CZorChart::Changed(int, bool)
{
    // Both arguments are ignored: the owner is told that a child changed and that everything is to
    // be dropped. A chart without an owner tells nobody.
    if (Form* owner = m_record->owner) owner->Changed(1, true);
}

void CZorChart::SwapData(Graphic& other)
{
    if (typeid(other) != typeid(*this)) return;
    CZorChart& o = static_cast<CZorChart&>(other);
    // The whole records change places, so ids, names, owners, placements and windows move along
    // with the chart data.
    std::swap(m_record, o.m_record);
    // Each plug-in keeps answering the chart that now holds it.
    if (m_record->plugin) m_record->plugin->SetOwner(this);
    if (o.m_record->plugin) o.m_record->plugin->SetOwner(&o);
}

void CZorChart::RequestViewUpdate()
{
    // Does nothing until a parent window and a host are set, so a chart that is only drawn can be
    // asked too.
    if (m_record->parentWindow && g_windowHost)
        g_windowHost->SendMessage(m_record->parentWindow, kMessageViewUpdate, 0, 0);
}

void CZorChart::RequestViewRefresh()
{
    if (m_record->parentWindow && g_windowHost)
        g_windowHost->SendMessage(m_record->parentWindow, kMessageViewRefresh, 0, 0);
}

bool CZorChart::LoadData(const std::vector<BYTE>& storage)
{
    IQelChartPlugin* plugin = m_record->plugin;
    if (!plugin) return false;
    const int result = plugin->Load(storage);
    // The owner is set again whether or not the load succeeded.
    plugin->SetOwner(this);
    return result == 0;
}

bool CZorChart::LoadPart(const ChartPartData& part)
{
    IQelChartPlugin* plugin = m_record->plugin;
    if (!plugin) return false;
    // The content type must match exactly for the OOXML import; any other part is handed to Load
    // as stored bytes.
    if (part.contentType == CQelStringW(kOoxmlChartContentType)) return plugin->Import(part.bytes) == 0;
    return LoadData(part.bytes);
}

bool CZorChart::SaveData(std::vector<BYTE>& storage)
{
    return m_record->plugin && m_record->plugin->Save(storage) == 0;
}

CQelStringW CZorChart::QueryText(int a, int b)
{
    return m_record->plugin ? m_record->plugin->QueryText(a, b) : CQelStringW();
}

CQelStringW CZorChart::QueryShortText(int a, int b, int c)
{
    if (!m_record->plugin) return {};
    CQelStringW text = m_record->plugin->QueryShortText(a, b, c);
    // The search starts at the second character, so a leading dot stays: "12.5" gives "12" and
    // ".5.2" gives ".5".
    for (int i = 1; i < text.GetLength(); ++i)
        if (text[i] == u'.') return text.Left(i);
    return text;
}

void CZorChart::ConfigurePlugin(int a, int b, int c)
{
    // The first argument moves to third place and a 0 is added, so (1, 2, 3) reaches the plug-in
    // as (2, 3, 1, 0). The owner is told of a change even when there is no plug-in.
    if (m_record->plugin) m_record->plugin->Configure(b, c, a, 0);
    Changed(0, true);
}

void CZorChart::RunPluginOperation(int operation, LONG value)
{
    if (m_record->plugin) m_record->plugin->RunOperation(operation, value);
}

void CZorChart::RuzuWindowAt(int x, int y, int width, int height)
{
    ChartRecord& r = *m_record;
    if (!r.plugin || !g_windowHost) return;
    // A window from an earlier call is attached again, moved and shown, without a second
    // AfterAttach.
    if (r.window) {
        r.plugin->AttachWindow(r.window);
        g_windowHost->MoveWindow(r.window, x, y, width, height, false);
        g_windowHost->ShowWindow(r.window);
        return;
    }
    // The first use has a fixed order: the window procedure is prepared before the window exists,
    // and AfterAttach follows once the plug-in knows its window. The parent must have been given
    // through SetParentWindow. If creation fails the handle stays null, and the next call tries
    // again.
    r.plugin->SetDefaultWindowProc();
    r.window = g_windowHost->CreateChartWindow(r.parentWindow, this);
    if (!r.window) return;
    r.plugin->AttachWindow(r.window);
    r.plugin->AfterAttach();
    g_windowHost->MoveWindow(r.window, x, y, width, height, true);
}

std::unique_ptr<CZorChartEditor> CZorChart::CreateEditor(int value)
{
    return std::make_unique<CZorChartEditor>(*this, value);
}

LRESULT CZorChart::WindowProc(UINT message, WPARAM wParam, LPARAM lParam, bool& handled)
{
    handled = false;
    ChartRecord& r = *m_record;
    if (IQelChartPlugin* plugin = r.plugin) {
        // A plug-in that has lost its window gets it back before the message is passed on.
        if (!plugin->GetWindow() && r.window) plugin->AttachWindow(r.window);
        if (plugin->GetWindow() == r.window) {
            const LRESULT result = plugin->OnWindowMessage(r.window, message, wParam, lParam);
            // Only a right-button release ends here with the plug-in's answer. For other messages
            // its result is dropped and the switch below decides, so WM_DESTROY still reaches the
            // cleanup after the plug-in has seen it.
            if (message == WM_RBUTTONUP_) {
                handled = true;
                return result;
            }
        }
    }
    switch (message) {
    case WM_DESTROY_:
        // The gesture engine and the plug-in let go of the window while its handle is still known.
        // Clearing the handle afterwards makes RuzuWindowAt create a new window and keeps the
        // destructor from destroying this one again.
        GetGestureEngine().OnDestroy(r.window);
        if (r.plugin && r.window && r.plugin->GetWindow() == r.window) r.plugin->AttachWindow(nullptr);
        r.window = nullptr;
        handled = true;
        return 0;
    case WM_ERASEBKGND_:
        handled = true;
        // A non-zero answer tells Windows the background is done, so it is not painted over before
        // the chart draws, which would flicker.
        return 1;
    // Pans and zooms over the chart become the wheel steps they stand for.
    case WM_GESTURENOTIFY:
        handled = GetGestureEngine().OnGestureNotify(r.window, wParam, lParam);
        return 0;
    case WM_GESTURE:
        handled = GetGestureEngine().OnGesture(r.window, wParam, lParam);
        return 0;
    default:
        return 0;
    }
}
