// The view properties of a package (its view-properties part): the last
// view, the grid, and per view kind the splitter states, scale and origin,
// guides and similar settings. The package import fills them and the export
// writes them back; the document model only keeps them.
#pragma once

#include "foundation/memory/shareptr.h"
#include "foundation/string/qelstring.h"
#include "shape/core/keptmarkup.h"
#include "text/model/doctextprops.h"

#include <memory>
#include <vector>

class CZorSlidePage;

// A view's scale: a ratio n/d (0/0 when made empty).
class CZorRatio
{
public:
    CZorRatio() = default;
    CZorRatio(int32_t n, int32_t d) : n(n), d(d) {}
    virtual ~CZorRatio() = default;

    int32_t n = 0;
    int32_t d = 0;
};

// The settings every view kind shares: variable scale, origin and scale.
class CZorCommonViewProperties
{
public:
    // The origin of a view (document units; the low 32 bits of the file's
    // coordinates).
    class CZorOrigin
    {
    public:
        CZorOrigin() = default;
        CZorOrigin(int32_t x, int32_t y) : x(x), y(y) {}
        virtual ~CZorOrigin() = default;

        int32_t x = 0;
        int32_t y = 0;
    };
    using CZorRatio = ::CZorRatio;
    struct Scale
    {
        CZorRatio sx;
        CZorRatio sy;
    };

    CZorCommonViewProperties() = default;
    CZorCommonViewProperties(const CZorCommonViewProperties&) = delete;
    CZorCommonViewProperties& operator=(const CZorCommonViewProperties&) = delete;
    // Releases the scale, then the origin.
    ~CZorCommonViewProperties();

    // Each keeps the new part unless it is the one held (null drops it).
    void SetOrigin(std::unique_ptr<CZorOrigin> origin);
    void SetScale(std::unique_ptr<Scale> scale);
    CZorOrigin* GetOrigin() const { return m_origin.Get(); }
    Scale* GetScale() const { return m_scale.Get(); }

    int32_t varScale = 0;

private:
    Qel::Memory::SharePtr<CZorOrigin> m_origin;
    Qel::Memory::SharePtr<Scale> m_scale;
};

// The size of one side of the normal view's splitter.
struct ViewPortion
{
    int32_t autoAdjust = 1;
    int32_t sz = 0;
};

class NormalViewProperties
{
public:
    NormalViewProperties() = default;
    NormalViewProperties(const NormalViewProperties&) = delete;
    NormalViewProperties& operator=(const NormalViewProperties&) = delete;
    ~NormalViewProperties();

    void SetRestoredLeft(std::unique_ptr<ViewPortion> portion);
    void SetRestoredTop(std::unique_ptr<ViewPortion> portion);
    ViewPortion* GetRestoredLeft() const { return m_restoredLeft.Get(); }
    ViewPortion* GetRestoredTop() const { return m_restoredTop.Get(); }

    int32_t ruzuOutlineIcons = 1;
    int32_t snapVertSplitter = 0;
    int32_t preferSingleView = 0;
    // Splitter states: 0 minimized, 1 restored, 2 maximized.
    int32_t vertBarState = 1;
    int32_t horzBarState = 1;

private:
    Qel::Memory::SharePtr<ViewPortion> m_restoredLeft;
    Qel::Memory::SharePtr<ViewPortion> m_restoredTop;
};

// A drawing guide: orientation and position (document units).
struct ViewGuide
{
    int32_t orient = 1;
    int32_t pos = 0;
};

// The slide view's and the notes view's settings.
class SlideViewProperties
{
public:
    SlideViewProperties();

    // Appends the guide unless the list holds that very object.
    void AddGuide(const Qel::Memory::SharePtr<ViewGuide>& guide);
    const std::vector<Qel::Memory::SharePtr<ViewGuide>>& GetGuides() const { return m_guides; }

    CZorCommonViewProperties common;
    int32_t ruzuGuides = 0;
    int32_t snapToGrid = 1;
    int32_t snapToObjects = 0;

private:
    std::vector<Qel::Memory::SharePtr<ViewGuide>> m_guides;
};

// An entry of the outline view's slide list: the slide's part name and the
// slide as loaded with the package (empty when the list was read without
// the package's slides).
struct OutlineViewSlide
{
    CQelStringW id;
    int32_t collapse = 0;
    Qel::Memory::SharePtr<CZorSlidePage> slide;
};

class OutlineViewProperties
{
public:
    void SetCommonView(std::unique_ptr<CZorCommonViewProperties> common);
    CZorCommonViewProperties* GetCommonView() const { return m_common.Get(); }

    std::vector<OutlineViewSlide> slides;

private:
    Qel::Memory::SharePtr<CZorCommonViewProperties> m_common;
};

class SorterViewProperties
{
public:
    void SetCommonView(std::unique_ptr<CZorCommonViewProperties> common);
    CZorCommonViewProperties* GetCommonView() const { return m_common.Get(); }

    int32_t ruzuFormatting = 1;

private:
    Qel::Memory::SharePtr<CZorCommonViewProperties> m_common;
};

class ViewProperties
{
public:
    // Last view 0 (the slide view), comments shown, the default grid
    // spacing, no view parts.
    ViewProperties();
    ViewProperties(const ViewProperties&) = delete;
    ViewProperties& operator=(const ViewProperties&) = delete;
    ~ViewProperties();

    // The grid spacing of a new record: a fifth of a centimetre (the engine's
    // units per inch x 0.2 / kCentimetresPerInch in single precision, truncated).
    static int32_t DefaultGridSpacing();

    // Each keeps the new part unless it is the one held (null drops it).
    void SetNormalView(std::unique_ptr<NormalViewProperties> view);
    void SetSlideView(std::unique_ptr<SlideViewProperties> view);
    void SetOutlineView(std::unique_ptr<OutlineViewProperties> view);
    void SetNotesView(std::unique_ptr<SlideViewProperties> view);
    void SetNotesTextView(std::unique_ptr<CZorCommonViewProperties> view);
    void SetSorterView(std::unique_ptr<SorterViewProperties> view);
    NormalViewProperties* GetNormalView() const { return m_normal.Get(); }
    SlideViewProperties* GetSlideView() const { return m_slide.Get(); }
    OutlineViewProperties* GetOutlineView() const { return m_outline.Get(); }
    SlideViewProperties* GetNotesView() const { return m_notes.Get(); }
    CZorCommonViewProperties* GetNotesTextView() const { return m_notesText.Get(); }
    SorterViewProperties* GetSorterView() const { return m_sorter.Get(); }

    int32_t lastView = 0;
    int32_t ruzuComments = 1;
    int32_t gridSpacingX;
    int32_t gridSpacingY;
    // The extension lists of the view settings, written back as read.
    Qel::Shape::KeptMarkupPtr kept;

private:
    Qel::Memory::SharePtr<NormalViewProperties> m_normal;
    Qel::Memory::SharePtr<SlideViewProperties> m_slide;
    Qel::Memory::SharePtr<OutlineViewProperties> m_outline;
    Qel::Memory::SharePtr<SlideViewProperties> m_notes;
    Qel::Memory::SharePtr<CZorCommonViewProperties> m_notesText;
    Qel::Memory::SharePtr<SorterViewProperties> m_sorter;
};

// A small owning holder of an optional text record {text, present}, as the
// DrawingML code keeps optional attributes.
class OptionalText
{
public:
    struct Record
    {
        CQelStringW text;
        int32_t present = 0;
    };

    // A new holder with a copy of the record, or an empty holder.
    OptionalText Copy() const;
    // Replaces the held record (null empties the holder).
    void Assign(std::unique_ptr<Record> record) { m_record = std::move(record); }
    // Makes the record (present) when there is none, then writes the value
    // as decimal text.
    void SetNumber(int32_t value);
    const Record* Get() const { return m_record.get(); }

private:
    std::unique_ptr<Record> m_record;
};

// What the DrawingML reader of a paragraph's properties gathers before it
// hands them to the paragraph: the bullet character's text (when the file
// gives one), the bullet and the tab stops. A new record holds neither text
// nor bullet, and room for 20 tab stops.
class ParagraphImportParts
{
public:
    ParagraphImportParts();
    ~ParagraphImportParts();
    ParagraphImportParts(const ParagraphImportParts&) = delete;
    ParagraphImportParts& operator=(const ParagraphImportParts&) = delete;

    // Each replaces what the record held (deleting it); null empties it.
    void ReplaceText(std::unique_ptr<OptionalText::Record> text);
    void ReplaceBullet(std::unique_ptr<TextBullet> bullet);

    OptionalText text;
    std::unique_ptr<TextBullet> bullet;
    TabStopList tabStops;
};
