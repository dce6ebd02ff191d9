// CZorShapeHandler: the per-document object through which commands change
// the forms of a page: inserting shapes, form lists, pictures, tables,
// charts and comments, deleting, grouping, aligning, distributing and
// ordering forms and re-routing connectors. It keeps nothing but its
// marker: the edited page, the selection (the shape editor's) and the undo
// manager are looked up on every call; each change is one undo step
// recorded through the undo recorder, and the area it touched is
// repainted.
//
// Result codes: 0 done (also when the edit found nothing to change), 1 the
// input or the selection does not fit or a lock forbids the edit, 4 nothing
// to work on, 5 the file is no usable picture, 6 no shape-editing view, 7
// nothing can be deleted, 8 the OLE object cannot be made, 10 a needed
// object (page, selection, the page's forms, undo manager) is missing, 14
// the picture has too many pixels.
#pragma once

#include "foundation/memory/shareptr.h"
#include "foundation/memory/uniqueptr.h"
#include "foundation/string/qelstring.h"
#include "platform/base/wintypes.h"
#include "platform/win/refcounted.h"
#include "platform/win/unknown.h"
#include "shape/core/optrect.h"
#include "shape/core/streamdata.h"
#include "shape/form/editresults.h"
#include "shape/style/transformation.h"

#include <functional>
#include <memory>

class CQelParameterSet;
class CZorBaseSlide;
class CZorGlyphora;
class HyperlinkInfo;
class IZorShape;
class CZorShape;
class IZorMarkerEdits;
class CZorPlaceholder;
class CZorUndoManager;
class IZorShapeScan;
struct PointEditRef;
struct ShapeEditForms;

namespace Qel::Shape {
class Form;
class Forms;
class Scene3D;
class Theme;
namespace Table {
class Table;
struct CellSelection;
} // namespace Table
} // namespace Qel::Shape
namespace ZorShapeFrame {
struct Target;
}

// {0E4B6D37-8A52-4C1F-A3D9-71B2E6F04C88}
constexpr IID IID_IZorShapeHandler = {
    0x0E4B6D37, 0x8A52, 0x4C1F, {0xA3, 0xD9, 0x71, 0xB2, 0xE6, 0xF0, 0x4C, 0x88}};

// The undo step names of an insertion and of a paste (string ids).
constexpr UINT kZorInsertDescription = 246;
constexpr UINT kZorPasteDescription = 267;

class IZorShapeHandler : public IUnknown
{
public:
    // One new form on the current page (site checked) or on a given page.
    // With the select flag the form becomes the selection. With the record
    // flag the insertion is one undo step; with 0 nothing of it is recorded
    // (the undo manager's counter is raised while it runs), for a caller
    // that records the change as a step of its own.
    virtual int InsertShapeOnCurrentPage(const Qel::Memory::SharePtr<Qel::Shape::Form>& form, int record,
                                         int select) = 0;
    virtual int InsertShapeOnPage(CZorBaseSlide* page, const Qel::Memory::SharePtr<Qel::Shape::Form>& form,
                                  int record, int select) = 0;
    // Copied forms appended to a page (the source page's animations of them
    // follow on slides), or to the current page by its kind's rules.
    virtual int InsertFormsIntoSlide(CZorBaseSlide* target, Qel::Shape::Forms& forms,
                                     CZorBaseSlide* source) = 0;
    virtual int InsertFormsOnCurrentPage(Qel::Shape::Forms& forms) = 0;
    // Pasted forms appended to the page as they are, as one undo step named
    // by the string id; they become the selection. 0 when nothing was added.
    virtual int AddPastedForms(CZorBaseSlide* page, const Qel::Shape::FormHandles& forms,
                               UINT descriptionId) = 0;
    // The placeholder of the slide's layout (the title, or with the body
    // flag the first body-like one) made again on the slide, first in its
    // forms; null when there is none. Not an undo step.
    virtual CZorPlaceholder* RestorePlaceholder(int slideIndex, const int* body) = 0;
    virtual int DeleteSelection(CZorBaseSlide* page) = 0;
    // Top-level forms of the page (a list whose first form lies in a group
    // is refused with 7).
    virtual int DeleteForms(CZorBaseSlide* page, const Qel::Shape::FormHandles& forms) = 0;
    // A picture form made by the caller, placed at its natural size fitted
    // to the page; a form that is not placed is dropped.
    virtual int InsertPictureForm(std::unique_ptr<Qel::Shape::Form> form) = 0;
    // Width and height above 0 replace the fitted size.
    virtual int InsertPictureFile(const CQelStringW& path, int embed, float width, float height) = 0;
    virtual int InsertEmbeddedPictureFile(const CQelStringW& path) = 0;
    // A rows x columns table in the frame (null: half the page wide,
    // centred), in the default table style, its first cell typed into.
    virtual int InsertTable(int rows, int columns, const Qel::Shape::Transformation* frame) = 0;
    // The program cannot embed OLE objects, new or from a file: 8 with the
    // site checked.
    virtual int InsertOleObject() = 0;
    virtual int InsertOleObjectFromFile(const CQelStringW& path) = 0;
    // A picture shape of the file, not placed; null without a shape-editing
    // view or when the file is no usable picture (or too large).
    [[nodiscard]] virtual std::unique_ptr<Qel::Shape::Form>
    CreatePictureShapeFromFile(const CQelStringW& path, int embed) = 0;
    // A picture shape of picture bytes registered under the name, not
    // placed; null without a shape-editing view or when the bytes are no
    // picture.
    virtual std::unique_ptr<Qel::Shape::Form>
    CreatePictureShapeFromStream(const CQelStringW& name, const Qel::Shape::StreamDataPtr& stream) = 0;
    virtual int InsertPictureFormAs(std::unique_ptr<Qel::Shape::Form> form, int kind, UINT descriptionId) = 0;
    // The index of the new comment in the slide's list; -1 without a
    // presentation or a slide at the index.
    virtual int AddComment(const CQelStringW& author, const CQelStringW& initials, int slideIndex) = 0;
    // A new chart: the chart plug-in sets it up as the type and subtype
    // with the data (a negative type: the plug-in's own chart) in the view's
    // window; without a plug-in it is its frame.
    virtual int InsertChart(int type, int subtype, int data) = 0;
    // New content in a placeholder of the edited page: a table (framed by
    // the placeholder), a picture (filling a picture placeholder, cropped to
    // its shape, else fitted inside it) or a pasted shape that is either;
    // one undo step each. The owned forms are dropped when not placed.
    virtual int PutTableIntoPlaceholder(std::unique_ptr<Qel::Shape::Form> form, Qel::Shape::Form* placeholder,
                                        int applyDefaultStyle) = 0;
    virtual int PutPictureIntoPlaceholder(std::unique_ptr<Qel::Shape::Form> form,
                                          Qel::Shape::Form* placeholder, int clearSelection, int select) = 0;
    virtual int PasteIntoPlaceholder(Qel::Shape::Form* source, Qel::Shape::Form* placeholder,
                                     CZorBaseSlide* sourcePage, CZorBaseSlide* targetPage) = 0;
    virtual int GroupSelection() = 0;
    virtual int UngroupSelection() = 0;
    // Kinds 0 to 5 align (left, centre, right, top, middle, bottom), 6 and 7
    // distribute horizontally and vertically; the reference rectangle may
    // be null.
    virtual int AlignSelection(int kind, const Qel::Shape::OptRectF* reference) = 0;
    // Mode 0 to the front, 1 to the back, 2 by step positions.
    virtual int OrderSelection(int mode, int step) = 0;
    virtual int RerouteConnectors() = 0;

    // Restyling the selected forms: kind 0 a whole shape format, 1 no fill,
    // 2 a fill colour, 3 a texture or picture fill, 4 a fill from a brush
    // set, 5 no line, 6 a line colour, 7 a line width, 8 a dash style, 9
    // arrowheads, 10 removing an effect, 11 setting one, 12 a shadow colour,
    // 13 a glow colour, 14 a shape style, 15 a preset geometry, 16 the
    // aspect-ratio lock, 17 the connector type (editing/shapes/shapeformat.cpp).
    // A picture that cannot be loaded for kind 3 answers 5 (14 when it is too
    // large), after its message.
    virtual int FormatShapes(CQelParameterSet* parameters, int kind) = 0;
    // Width 0x4000, height 0x4001, move 0x4002 {0x4000 dx, 0x4001 dy},
    // rotation 0x4003 with its snap flag 0x4004, flip 0x4005 (0
    // horizontal): each item present is one step, in that order; with the
    // repaint flag the area is repainted (editing/shapes/shapesize.cpp).
    virtual int ApplyShapeParameters(CQelParameterSet* parameters, int repaint) = 0;
    // A point edit of the single selected shape (PointEditKind) at the point
    // named by the sub-set 0x4000 {0x4000 path, 0x4001 point}, with the page
    // position of the sub-set 0x4001 {0x4000 x, 0x4001 y} where the kind
    // moves something (editing/shapes/pointedit.cpp).
    virtual int EditPoints(CQelParameterSet* parameters, int kind) = 0;
    // A change of the selected pictures (PictureFormatKind): colour modes,
    // recolouring, brightness and contrast, artistic effects, resetting,
    // picture styles and a new image (editing/shapes/pictureformat.cpp). 1
    // when the selection holds no picture fill; kind 9 answers 10 for a
    // missing item, 5 for a file that is no usable picture and 14 for one
    // that is too large.
    virtual int FormatPictures(CQelParameterSet* parameters, int kind) = 0;
    // The 3-D look of the selected forms (editing/shapes/scene3dedits.cpp):
    // a camera and light rig (4 for an empty scene), a top bevel of a preset
    // at its default size, the default scene, no top bevel of their own.
    virtual int ApplyScene3D(const Qel::Memory::UniquePtr<Qel::Shape::Scene3D>* scene) = 0;
    virtual int ApplyBevelPreset(int bevelType) = 0;
    virtual int ResetScene3D() = 0;
    virtual int RemoveTopBevel() = 0;
    // Table and chart requests (editing/shapes/tablerequests.cpp), none of
    // them an undo step. The cell selection of the single selected table (1
    // when the selection is no single table); a table style of the table
    // engine registered with the document so that it is saved with it; the
    // texts the chart plug-in of the first selected chart gives (left as
    // they are without a chart; a value text keeps the part before its
    // first full stop).
    virtual int SetTableCellSelection(Qel::Shape::Table::Table* table,
                                      const Qel::Shape::Table::CellSelection& selection) = 0;
    virtual void RegisterTableStyle(const GUID& styleId) = 0;
    // A command value, and a query of two values, passed to the plug-in of
    // the first selected chart; its answer, 0 without a chart.
    virtual int ChartCommand(int value) = 0;
    virtual void GetChartText(int a, int b, CQelStringW& text) = 0;
    virtual int ChartQuery(int a, int b) = 0;
    virtual void GetChartValueText(int a, int b, int c, CQelStringW& text) = 0;
    // Word art (editing/shapes/glyphoraops.cpp): a new word art on the current
    // page with its settings and preset look, selected, one step; a new word
    // art of a preset placed nowhere (out, and answered); the settings of
    // the selected word arts by kind (0 preset 0x4000, 1 size 0x4001, 2
    // italic 0x4002 and bold 0x4003 toggled, 3 face 0x4004, 4 any of 0x4001
    // to 0x4006 set, 5 shape 0x4005), one step, 1 without word art.
    virtual int InsertGlyphora(int templateIndex, unsigned shapeIndex, const CQelStringW& text,
                               const CQelStringW& fontName, unsigned fontSize, bool italic, bool bold) = 0;
    virtual std::unique_ptr<CZorGlyphora>& CreateGlyphora(std::unique_ptr<CZorGlyphora>& out,
                                                          int templateIndex) = 0;
    virtual int ChangeGlyphoras(CQelParameterSet* parameters, int kind) = 0;
    // An edit of the single selected table (editing/shapes/tableedit.cpp):
    // 0 no cell fill, 1 a cell fill colour 0x4000, 2 a cell picture fill
    // 0x4001/0x4002, 3 a border preset 0x4003, 4 splitting 0x4004 {rows,
    // columns}, 5 merging, 6 inserting lines 0x4005, 7 deleting lines 0x4006
    // (1 rows), 8 column width 0x4007, 9 row height 0x4008, 10 distributing
    // 0x4009 (1 rows), 11 a table style 0x400A (a braced GUID text, any
    // other text a new id) keeping the options, 0x400B clearing the cells' own formatting, 12 no style, 13 a
    // style option bit 0x400C toggled, 14 a border moved 0x400D/0x400E/0x400F.
    // 1 when no single table is selected or the edit is refused.
    virtual int EditTable(CQelParameterSet* parameters, int kind) = 0;
    // The default click action of a new action button by its preset (900 to
    // 912; editing/shapes/mediashapes.cpp); 1 when no hyperlink is made.
    virtual int SetActionButtonHyperlink(IZorShape* shape, int presetId) = 0;
    // A picture shape that shows a media file's poster and plays the file
    // when clicked: kind 10 a movie (its first frame), 11 a sound (the sound
    // icon), 12 a Flash movie. Named by the file's name; not placed and not
    // an undo step. Null for another kind, without a poster, and when an
    // embedded file cannot be kept with the document (after a message).
    virtual std::unique_ptr<CZorShape>& CreateMediaShape(std::unique_ptr<CZorShape>& out,
                                                         const CQelStringW& path, int linked, int kind) = 0;

protected:
    ~IZorShapeHandler() = default;
};

// The click hyperlink that plays a media file: linked by its path, or
// embedded as a copy in the document's binary cache. Null (after a message)
// when an embedded file cannot be read or kept; option 4 a movie, 6 a Flash
// movie.
[[nodiscard]] std::unique_ptr<HyperlinkInfo> MakeVideoHyperlink(const CQelStringW& path, int linked,
                                                                int option);
std::unique_ptr<HyperlinkInfo> MakeAudioHyperlink(const CQelStringW& path, int linked);

enum PictureFormatKind
{
    Greyscale = 0,
    BlackAndWhite = 1,
    Duotone = 2,
    BrightnessContrast = 3,
    Washout = 4,
    AutomaticColor = 5,
    ResetPicture = 6,
    RemovePictureStyle = 7,
    ApplyPictureStyle = 8,
    ChangePicture = 9,
    RecolorPreset = 10,
    RemoveArtisticEffect = 11,
};

enum PointEditKind
{
    AddPoint = 0,
    OpenPath = 1,
    ClosePath = 2,
    DeletePoint = 3,
    SymmetricPoint = 4,
    SmoothPoint = 5,
    CornerPoint = 6,
    DeleteSegment = 7,
    StraightSegment = 8,
    CurvedSegment = 9,
    MoveIncomingHandle = 10,
    MoveOutgoingHandle = 11,
    MovePoint = 12,
};

class CZorShapeHandler final : public CQelNotCounted<IZorShapeHandler>
{
public:
    explicit CZorShapeHandler(IZorMarkerEdits* marker) : m_marker(marker) {}
    CZorShapeHandler(const CZorShapeHandler&) = delete;
    CZorShapeHandler& operator=(const CZorShapeHandler&) = delete;
    ~CZorShapeHandler() = default;

    [[nodiscard]] HRESULT QueryInterface(REFIID iid, void** out) override;

    int InsertShapeOnCurrentPage(const Qel::Memory::SharePtr<Qel::Shape::Form>& form, int record,
                                 int select) override;
    int InsertShapeOnPage(CZorBaseSlide* page, const Qel::Memory::SharePtr<Qel::Shape::Form>& form,
                          int record, int select) override;
    int InsertFormsIntoSlide(CZorBaseSlide* target, Qel::Shape::Forms& forms, CZorBaseSlide* source) override;
    int InsertFormsOnCurrentPage(Qel::Shape::Forms& forms) override;
    int AddPastedForms(CZorBaseSlide* page, const Qel::Shape::FormHandles& forms,
                       UINT descriptionId) override;
    CZorPlaceholder* RestorePlaceholder(int slideIndex, const int* body) override;
    int DeleteSelection(CZorBaseSlide* page) override;
    int DeleteForms(CZorBaseSlide* page, const Qel::Shape::FormHandles& forms) override;
    int InsertPictureForm(std::unique_ptr<Qel::Shape::Form> form) override;
    int InsertPictureFile(const CQelStringW& path, int embed, float width, float height) override;
    int InsertEmbeddedPictureFile(const CQelStringW& path) override;
    int InsertTable(int rows, int columns, const Qel::Shape::Transformation* frame) override;
    int InsertOleObject() override;
    int InsertOleObjectFromFile(const CQelStringW& path) override;
    [[nodiscard]] std::unique_ptr<Qel::Shape::Form> CreatePictureShapeFromFile(const CQelStringW& path,
                                                                               int embed) override;
    std::unique_ptr<Qel::Shape::Form>
    CreatePictureShapeFromStream(const CQelStringW& name, const Qel::Shape::StreamDataPtr& stream) override;
    int InsertPictureFormAs(std::unique_ptr<Qel::Shape::Form> form, int kind, UINT descriptionId) override;
    int AddComment(const CQelStringW& author, const CQelStringW& initials, int slideIndex) override;
    int InsertChart(int type, int subtype, int data) override;
    int PutTableIntoPlaceholder(std::unique_ptr<Qel::Shape::Form> form, Qel::Shape::Form* placeholder,
                                int applyDefaultStyle) override;
    int PutPictureIntoPlaceholder(std::unique_ptr<Qel::Shape::Form> form, Qel::Shape::Form* placeholder,
                                  int clearSelection, int select) override;
    int PasteIntoPlaceholder(Qel::Shape::Form* source, Qel::Shape::Form* placeholder,
                             CZorBaseSlide* sourcePage, CZorBaseSlide* targetPage) override;
    int GroupSelection() override;
    int UngroupSelection() override;
    int AlignSelection(int kind, const Qel::Shape::OptRectF* reference) override;
    int OrderSelection(int mode, int step) override;
    int RerouteConnectors() override;
    int FormatShapes(CQelParameterSet* parameters, int kind) override;
    int ApplyShapeParameters(CQelParameterSet* parameters, int repaint) override;
    int EditPoints(CQelParameterSet* parameters, int kind) override;
    int FormatPictures(CQelParameterSet* parameters, int kind) override;
    int ApplyScene3D(const Qel::Memory::UniquePtr<Qel::Shape::Scene3D>* scene) override;
    int ApplyBevelPreset(int bevelType) override;
    int ResetScene3D() override;
    int RemoveTopBevel() override;
    int SetTableCellSelection(Qel::Shape::Table::Table* table,
                              const Qel::Shape::Table::CellSelection& selection) override;
    void RegisterTableStyle(const GUID& styleId) override;
    int ChartCommand(int value) override;
    void GetChartText(int a, int b, CQelStringW& text) override;
    int ChartQuery(int a, int b) override;
    void GetChartValueText(int a, int b, int c, CQelStringW& text) override;
    int InsertGlyphora(int templateIndex, unsigned shapeIndex, const CQelStringW& text,
                       const CQelStringW& fontName, unsigned fontSize, bool italic, bool bold) override;
    std::unique_ptr<CZorGlyphora>& CreateGlyphora(std::unique_ptr<CZorGlyphora>& out,
                                                  int templateIndex) override;
    int ChangeGlyphoras(CQelParameterSet* parameters, int kind) override;
    int EditTable(CQelParameterSet* parameters, int kind) override;
    int SetActionButtonHyperlink(IZorShape* shape, int presetId) override;
    std::unique_ptr<CZorShape>& CreateMediaShape(std::unique_ptr<CZorShape>& out, const CQelStringW& path,
                                                 int linked, int kind) override;

    // The frame of a new item of the natural size: shrunk to the page
    // (width first, then height, keeping the aspect ratio) and centred.
    static Qel::Shape::Transformation FitCenteredFrame(Qel::Shape::SizeF natural, Qel::Shape::SizeF page);
    // Moves the forms so that they line up (kinds 0 to 5) or are spaced
    // evenly (6, 7) by their rotated bounds, within the reference when one
    // is given; connectors among them come loose, the groups above them are
    // refitted and the connectors of the list re-routed. The result takes
    // it back; null for a reference that is not valid.
    static Qel::Memory::SharePtr<Qel::Shape::Api::FormResult>
    ArrangeForms(const Qel::Shape::FormHandles& range, int kind, const Qel::Shape::OptRectF* reference,
                 const Qel::Shape::FormHandles& connectors);

    // Appends the form as one step (kind, description) and selects it with
    // the select flag (which needs the view's selection).
    Qel::Memory::SharePtr<Qel::Shape::Api::ActionResult>
    AddFormWithUndo(CZorBaseSlide* page, const Qel::Memory::SharePtr<Qel::Shape::Form>& form, int select,
                    int kind, UINT descriptionId);

private:
    bool IsShapeEditing();
    CZorBaseSlide* EditedPage();
    IZorShapeScan* Selection();
    Qel::Shape::FormHandles SelectionRange(CZorBaseSlide& page);
    [[nodiscard]] std::unique_ptr<ShapeEditForms> Snapshot();
    void ClearSelection();
    void SelectForm(int index, const Qel::Memory::SharePtr<Qel::Shape::Form>& form, int single);
    Qel::Shape::OptRectF SelectionBounds(const Qel::Shape::FormHandles* extra = nullptr);
    void FinishEdit(const Qel::Shape::OptRectF& before, const Qel::Shape::FormHandles* extra = nullptr);
    void Record(int kind, UINT id, CZorBaseSlide* page,
                const Qel::Memory::SharePtr<Qel::Shape::Api::ActionResult>& result,
                std::unique_ptr<ShapeEditForms> before, std::unique_ptr<PointEditRef> pointEdit = nullptr);
    Qel::Shape::SizeF PageSize();
    int InsertShapeWithDefaults(CZorBaseSlide* page, const Qel::Memory::SharePtr<Qel::Shape::Form>& form,
                                int record, int select);
    // The forms go onto the page after its forms as one step (kind 2) and
    // become the selection; false when nothing was added or the view has no
    // selection.
    bool AddFormsWithUndo(CZorBaseSlide* target, const Qel::Shape::FormHandles& range);
    // A layout given a placeholder other than a date, number, footer or
    // header becomes a custom layout (type 31), as a step of its own.
    void MakeLayoutCustom(CZorBaseSlide* page, const CZorPlaceholder& placeholder);
    int PlaceNewForm(const Qel::Memory::SharePtr<Qel::Shape::Form>& form, int kind, UINT id);
    int CopyAnimations(CZorBaseSlide* target, CZorBaseSlide* source, const Qel::Shape::FormHandles& forms,
                       const std::vector<int>& oldIds);
    void NotifyTimelineChanged();
    // Takes the forms' animations off the page when it is a slide with a
    // timeline; whether any went.
    bool RemoveAnimationsOfForms(CZorBaseSlide* page, const Qel::Shape::FormHandles& forms);
    // The selection as the target of an operation on it (shapeopframe.cpp):
    // 1 without a selection or with an empty one, 10 without the edited
    // page, else 0.
    int TakeSelection(ZorShapeFrame::Target& out);
    // The plug-in of the first chart of the selection; null without one.
    class IQelChartPlugin* FirstChartPlugin();
    // The frame of the 3-D edits: the change imports into the range and
    // yields nothing; one step of the kind records the range as it was.
    int
    Run3DEdit(int kind, UINT descriptionId,
              const std::function<void(const Qel::Shape::FormHandles&, const Qel::Shape::Theme*)>& change);
    // Puts the content into the placeholder in the frame as one step; the
    // placeholder's position on the edited page, or -1 when it is not there.
    int PutContentIntoPlaceholder(CZorPlaceholder& placeholder,
                                  const Qel::Memory::SharePtr<Qel::Shape::Form>& content,
                                  const Qel::Shape::Transformation& frame,
                                  std::initializer_list<unsigned> locks);
    void FinishPlaceholderPut(CZorPlaceholder& placeholder, int position, bool animationsRemoved, int clear,
                              int select);
    // Puts the content into the placeholder with its animations taken off
    // in one step, then selects it (clear: the selection is emptied first);
    // 0 done, 1 when the placeholder is not on the edited page, 10 without
    // one.
    int FillPlaceholder(CZorPlaceholder& placeholder, const Qel::Memory::SharePtr<Qel::Shape::Form>& content,
                        const Qel::Shape::Transformation& frame, std::initializer_list<unsigned> locks,
                        int clear, int select);
    // Groups (or ungroups) the selection in one step with the animations of
    // its forms.
    int RegroupSelection(bool group);

    IZorMarkerEdits* m_marker; // not owned
};
