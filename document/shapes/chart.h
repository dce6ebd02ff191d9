// CZorChart: a chart on a slide, the graphic a graphic frame holds for a
// DrawingML chart. The program has no chart engine of its own: a chart
// plug-in module ("QelChartPlugin.vplg", reached through its export
// "QelGetPluginProxy") supplies one plug-in object per chart that keeps the
// chart's data and draws it. The graphic keeps the placement, locks and
// names, hosts the in-place window and answers the plug-in as its owner.
//
// While no plug-in is present the chart keeps the bytes of its chart part
// (and of the parts the chart part refers to) so that a save writes them
// back unchanged, and draws the picture the file gives as its fallback, else
// a frame with the chart's title.
#pragma once

#include "foundation/memory/shareptr.h"
#include "foundation/string/qelstring.h"
#include "platform/base/wintypes.h"
#include "shape/core/flag.h"
#include "shape/form/graphicframe.h"
#include "shape/style/transformation.h"

#include <memory>
#include <vector>

class CZorChart;
class CZorChartEditor;

namespace Qel::Shape {
class Picture;
} // namespace Qel::Shape

// The graphic-data uri of DrawingML charts.
extern const WCHAR kChartGraphicDataUri[];

// What the plug-in may call on its chart.
class IQelPluginOwner
{
public:
    virtual HWND GetWindow() = 0;
    virtual void Notify1() {}
    virtual void Notify2() {}
    virtual void Notify3() {}
    // Tell the view window (messages 2226 and 2227).
    virtual void RequestViewUpdate() = 0;
    virtual void RequestViewRefresh() = 0;

protected:
    ~IQelPluginOwner() = default;
};

// The drawing request the plug-in gets: a device context, mode 1 screen or 2
// printer, the device rectangle.
struct ChartDrawRequest
{
    HDC dc = nullptr;
    int mode = 1;
    RECT rect{};
};

// One chart plug-in object: its main interface, the operation its second
// interface has, and its window interface.
class IQelChartPlugin
{
public:
    virtual void SetOwner(IQelPluginOwner* owner) = 0;
    virtual HWND GetWindow() = 0;
    virtual int IsReady() = 0;
    virtual void SetParentWindow(HWND window) = 0;
    // Load and Save: 0 is success. The storage is the root of a compound
    // file holding the chart, as its bytes.
    virtual int Load(const std::vector<BYTE>& storage) = 0;
    virtual int Save(std::vector<BYTE>& storage) = 0;
    virtual void SetDefaultWindowProc() = 0;
    virtual int Draw(const ChartDrawRequest& request) = 0;
    virtual void AfterCreate(int value) = 0;
    // A command of the chart's own by its value, and a query of two values;
    // the plug-in's answer.
    virtual int Command(int value) = 0;
    virtual int Query(int a, int b) = 0;
    virtual CQelStringW QueryText(int a, int b) = 0;
    virtual CQelStringW QueryShortText(int a, int b, int c) = 0;
    virtual void Configure(int a, int b, int c, int d) = 0;
    virtual void SetColorMode(int mode) = 0;
    virtual void SetZoom(float zoom) = 0;
    // The clip in device pixels.
    virtual void SetClip(const RECT& clip) = 0;
    virtual void SetTransform(const float matrix[3][3]) = 0;
    // The OOXML chart part (and what it refers to), for the file import.
    virtual int Import(const std::vector<BYTE>& chartPart) = 0;
    // Second interface: the window has just been created.
    virtual void AfterAttach() = 0;
    // Window interface.
    virtual LRESULT OnWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) = 0;
    // A new plug-in object holding the same chart; null when none can be made.
    virtual IQelChartPlugin* Clone() = 0;
    // One of the plug-in's setting operations (by its place in the plug-in's
    // list of operations) with its value; a plug-in without it ignores it.
    virtual void RunOperation(int operation, LONG value) { (void)operation, (void)value; }
    virtual void AttachWindow(HWND window) = 0;

protected:
    ~IQelChartPlugin() = default;
};

// What "QelGetPluginProxy" returns.
class IQelChartPluginFactory
{
public:
    virtual IQelChartPlugin* CreatePlugin() = 0;
    // The object is gone afterwards.
    virtual void ReleasePlugin(IQelChartPlugin* plugin) = 0;

protected:
    ~IQelChartPluginFactory() = default;
};
using QelGetPluginProxyFn = IQelChartPluginFactory* (*)();

// The file name of the chart plug-in module and its export.
extern const WCHAR kChartPluginModulePath[];
// The content type of an OOXML chart part.
extern const WCHAR kOoxmlChartContentType[];
extern const char kChartPluginProxyExport[];

// The child windows of charts edited in place, as the frame layer makes
// them. Without a host no chart window is made and charts are only drawn.
class IChartWindowHost
{
public:
    virtual ~IChartWindowHost() = default;
    // A child window of class "VcfiWndClass" under the parent (styles
    // WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN) whose messages go to
    // CZorChart::WindowProc of the chart.
    virtual HWND CreateChartWindow(HWND parent, CZorChart* chart) = 0;
    virtual void MoveWindow(HWND window, int x, int y, int width, int height, bool repaint) = 0;
    virtual void ShowWindow(HWND window) = 0;
    virtual bool IsWindow(HWND window) = 0;
    virtual bool IsWindowVisible(HWND window) = 0;
    virtual void DestroyWindow(HWND window) = 0;
    virtual LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) = 0;
};
void SetChartWindowHost(IChartWindowHost* host);

// A package part the chart part refers to (an embedded workbook, colours,
// style), kept with its relationship; also what other kept parts (a
// diagram's) relate.
struct ChartRelatedPart
{
    CQelStringW relationshipId;
    CQelStringW relationshipType;
    CQelStringW target;
    CQelStringW contentType; // empty: an external target
    std::vector<BYTE> bytes;
    CQelStringW partName; // the part's name in the file read
    bool operator==(const ChartRelatedPart&) const = default;
};

// The chart part as the file had it.
struct ChartPartData
{
    CQelStringW contentType;
    std::vector<BYTE> bytes;
    std::vector<ChartRelatedPart> related;
    bool operator==(const ChartPartData&) const = default;
};

struct ChartRecord
{
    ChartRecord();
    ChartRecord(const ChartRecord& other);
    ChartRecord& operator=(const ChartRecord&) = delete;
    ~ChartRecord();
    bool operator==(const ChartRecord& other) const;

    Qel::Type::Flag locks;
    uint32_t id = 0;
    BYTE hidden = 0;
    CQelStringW name;
    CQelStringW description;
    Qel::Shape::Form* owner = nullptr;
    Qel::Shape::Transformation transformation;
    CQelStringW graphicDataUri;
    HWND window = nullptr;
    HWND parentWindow = nullptr;
    IQelChartPlugin* plugin = nullptr; // released through the module
    // Kept for the file while no plug-in holds the chart (shared: never
    // changed once set).
    std::shared_ptr<const ChartPartData> partData;
    Qel::Memory::SharePtr<Qel::Shape::Picture> fallback;
    CQelStringW title;
};

class CZorChart : public Qel::Shape::Graphic, public IQelPluginOwner
{
public:
    CZorChart();
    // The copy holds its own plug-in (a clone of the source's) or none.
    CZorChart(const CZorChart& other);
    CZorChart& operator=(const CZorChart&) = delete;
    ~CZorChart() override;

    ChartRecord& GetRecord() { return *m_record; }
    const ChartRecord& GetRecord() const { return *m_record; }
    IQelChartPlugin* GetPlugin() const { return m_record->plugin; }

    // The file's chart part, fallback picture and title.
    void SetPartData(std::shared_ptr<const ChartPartData> data) { m_record->partData = std::move(data); }
    const std::shared_ptr<const ChartPartData>& GetPartData() const { return m_record->partData; }
    void SetFallbackPicture(const Qel::Memory::SharePtr<Qel::Shape::Picture>& picture);
    const Qel::Memory::SharePtr<Qel::Shape::Picture>& GetFallbackPicture() const
    {
        return m_record->fallback;
    }
    void SetTitle(const CQelStringW& title) { m_record->title = title; }
    const CQelStringW& GetTitle() const { return m_record->title; }

    // Drawable
    Qel::Shape::BlackWhiteMode GetBlackWhiteMode(int request) const override;
    void SetBlackWhiteMode(Qel::Shape::BlackWhiteMode) override {}
    void Draw(Qel::Shape::Surface& surface, const Qel::Type::Flag& flags) override;
    void GetDrawnBounds(Qel::Shape::OptRectF& out, const Qel::Shape::Theme* theme,
                        const Qel::Type::Flag& flags) override;

    // Transformable
    void GetChildFrame(Qel::Shape::OptRectF& out) const override;
    void SetChildFrame(const Qel::Shape::OptRectF&) override {}
    const Qel::Shape::Transformation& GetTransform() const override { return m_record->transformation; }
    void SetTransform(const Qel::Shape::Transformation& transformation) override;
    void SetTransformationSource(Qel::Shape::TransformationRef*) override {}

    // Form
    bool Equals(const Qel::Shape::Form& other) const override;
    [[nodiscard]] std::unique_ptr<Qel::Shape::Form> Clone() const override;
    bool IsLocked(unsigned index) const override;
    void SetLocked(unsigned index, bool value) override;
    uint32_t& GetId() override { return m_record->id; }
    void SetId(uint32_t id) override { m_record->id = id; }
    bool IsHidden() const override { return m_record->hidden != 0; }
    void SetHidden(bool hidden) override { m_record->hidden = hidden ? 1 : 0; }
    const CQelStringW& GetName() override { return m_record->name; }
    void SetName(const CQelStringW& name) override { m_record->name = name; }
    const CQelStringW& GetDescription() const override { return m_record->description; }
    void SetDescription(const CQelStringW& text) override { m_record->description = text; }
    int GetChildCount() const override { return 0; }
    void GetChild(Qel::Memory::SharePtr<Qel::Shape::Form>& out, int) const override { out = {}; }
    void AppendChild(const Qel::Memory::SharePtr<Qel::Shape::Form>&) override {}
    void InsertChild(int, const Qel::Memory::SharePtr<Qel::Shape::Form>&) override {}
    void RemoveChild(Qel::Memory::SharePtr<Qel::Shape::Form>& out, int) override { out = {}; }
    Qel::Shape::Form* GetOwner() override { return m_record->owner; }
    const Qel::Shape::Form* GetOwner() const override { return m_record->owner; }
    void SetOwner(Qel::Shape::Form* owner) override { m_record->owner = owner; }
    void ExportProperties(Qel::Property::PropertyBag& bag, const Qel::Shape::Theme* theme) override;
    void ImportProperties(Qel::Property::PropertyBag& bag, const Qel::Shape::Theme* theme) override;
    void CreateData(Qel::Memory::SharePtr<Qel::Shape::Data>& out, const Qel::Type::Flag&) override
    {
        out = {};
    }
    void Accept(Qel::Shape::Visitor&) override {}
    bool HitTestOutline(Qel::Shape::Surface&, const Qel::Shape::PointF&, float) override { return false; }
    bool HitTest(Qel::Shape::Surface& surface, const Qel::Shape::PointF& point, bool withFill) override;
    void* GetExtension() override { return nullptr; }
    void Changed(int fromChild, bool dropAll) override;

    // Graphic
    void SwapData(Qel::Shape::Graphic& other) override;
    CQelStringW GetGraphicDataUri() const override { return m_record->graphicDataUri; }
    void SetGraphicDataUri(const CQelStringW& uri) { m_record->graphicDataUri = uri; }

    // IQelPluginOwner
    HWND GetWindow() override { return m_record->window; }
    void RequestViewUpdate() override;
    void RequestViewRefresh() override;

    // The plug-in's Load (then SetOwner again) and Save; false without a
    // plug-in or on a non-zero result.
    bool LoadData(const std::vector<BYTE>& storage);
    // The file's chart part for the plug-in: an OOXML chart part through
    // its import, any other part (a compound file holding the chart)
    // through LoadData. False without a plug-in or when it refuses.
    bool LoadPart(const ChartPartData& part);
    [[nodiscard]] bool SaveData(std::vector<BYTE>& storage);
    CQelStringW QueryText(int a, int b);
    // The text before its first "." after the first character.
    CQelStringW QueryShortText(int a, int b, int c);
    void ConfigurePlugin(int a, int b, int c);
    // A setting operation of the plug-in with its value; nothing without a
    // plug-in.
    void RunPluginOperation(int operation, LONG value);
    // Shows the chart window over the rectangle (made on first use).
    void RuzuWindowAt(int x, int y, int width, int height);
    // The chart window's procedure; handled tells whether the message was
    // taken (else default processing follows).
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
    void SetParentWindow(HWND window) { m_record->parentWindow = window; }
    // The editor the editing layer gets for the chart; the value is kept for
    // the caller.
    [[nodiscard]] std::unique_ptr<CZorChartEditor> CreateEditor(int value);

private:
    void DrawWithoutPlugin(Qel::Shape::Surface& surface, const Qel::Type::Flag& flags);

    std::unique_ptr<ChartRecord> m_record;
};

// The plug-in of a new chart: made through the module, asked whether it is
// ready; null when the module, its export, the factory or the object is
// missing.
IQelChartPlugin* CreateChartPlugin();
void ReleaseChartPlugin(IQelChartPlugin* plugin);
