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
#include "foundation/string/qelstring.h"
#include "platform/base/wintypes.h"
#include "platform/win/unknown.h"
#include "shape/core/optrect.h"
#include "shape/form/editresults.h"
#include "shape/style/transformation.h"

#include <memory>

class CZorBaseSlide;
class CZorMarker;
class CZorPlaceholder;
class CZorUndoManager;
class IZorShapeScan;
struct ShapeEditForms;

namespace Qel::Shape {
class Form;
class Forms;
} // namespace Qel::Shape

// {0E4B6D37-8A52-4C1F-A3D9-71B2E6F04C88}
constexpr IID IID_IZorShapeHandler = {
    0x0E4B6D37, 0x8A52, 0x4C1F, {0xA3, 0xD9, 0x71, 0xB2, 0xE6, 0xF0, 0x4C, 0x88}};

class IZorShapeHandler : public IUnknown
{
public:
    // One new form on the current page (site checked) or on a given page.
    // With the select flag the form becomes the selection; the suppress
    // flag keeps the undo manager's counter as it is.
    virtual int InsertShapeOnCurrentPage(const Qel::Memory::SharePtr<Qel::Shape::Form>& form, int suppress,
                                         int select) = 0;
    virtual int InsertShapeOnPage(CZorBaseSlide* page, const Qel::Memory::SharePtr<Qel::Shape::Form>& form,
                                  int suppress, int select) = 0;
    // Copied forms appended to a page (the source page's animations of them
    // follow on slides), or to the current page by its kind's rules.
    virtual int InsertFormsIntoSlide(CZorBaseSlide* target, Qel::Shape::Forms& forms,
                                     CZorBaseSlide* source) = 0;
    virtual int InsertFormsOnCurrentPage(Qel::Shape::Forms& forms) = 0;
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
    virtual int InsertTable(int rows, int columns, int option) = 0;
    // The program cannot embed OLE objects, new or from a file: 8 with the
    // site checked.
    virtual int InsertOleObject() = 0;
    virtual int InsertOleObjectFromFile(const CQelStringW& path) = 0;
    // A picture shape of the file, not placed; null without a shape-editing
    // view or when the file is no usable picture (or too large).
    virtual std::unique_ptr<Qel::Shape::Form> CreatePictureShapeFromFile(const CQelStringW& path,
                                                                         int embed) = 0;
    virtual int InsertPictureFormAs(std::unique_ptr<Qel::Shape::Form> form, int kind, UINT descriptionId) = 0;
    // The index of the new comment in the slide's list; -1 without a
    // presentation or a slide at the index.
    virtual int AddComment(const CQelStringW& author, const CQelStringW& initials, int slideIndex) = 0;
    // A chart without data: its frame until a chart plug-in fills it.
    virtual int InsertChart(int type, int subtype) = 0;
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

protected:
    ~IZorShapeHandler() = default;
};

class CZorShapeHandler final : public IZorShapeHandler
{
public:
    explicit CZorShapeHandler(CZorMarker* marker) : m_marker(marker) {}
    CZorShapeHandler(const CZorShapeHandler&) = delete;
    CZorShapeHandler& operator=(const CZorShapeHandler&) = delete;
    ~CZorShapeHandler() = default;

    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }

    int InsertShapeOnCurrentPage(const Qel::Memory::SharePtr<Qel::Shape::Form>& form, int suppress,
                                 int select) override;
    int InsertShapeOnPage(CZorBaseSlide* page, const Qel::Memory::SharePtr<Qel::Shape::Form>& form,
                          int suppress, int select) override;
    int InsertFormsIntoSlide(CZorBaseSlide* target, Qel::Shape::Forms& forms, CZorBaseSlide* source) override;
    int InsertFormsOnCurrentPage(Qel::Shape::Forms& forms) override;
    CZorPlaceholder* RestorePlaceholder(int slideIndex, const int* body) override;
    int DeleteSelection(CZorBaseSlide* page) override;
    int DeleteForms(CZorBaseSlide* page, const Qel::Shape::FormHandles& forms) override;
    int InsertPictureForm(std::unique_ptr<Qel::Shape::Form> form) override;
    int InsertPictureFile(const CQelStringW& path, int embed, float width, float height) override;
    int InsertEmbeddedPictureFile(const CQelStringW& path) override;
    int InsertTable(int rows, int columns, int option) override;
    int InsertOleObject() override;
    int InsertOleObjectFromFile(const CQelStringW& path) override;
    std::unique_ptr<Qel::Shape::Form> CreatePictureShapeFromFile(const CQelStringW& path, int embed) override;
    int InsertPictureFormAs(std::unique_ptr<Qel::Shape::Form> form, int kind, UINT descriptionId) override;
    int AddComment(const CQelStringW& author, const CQelStringW& initials, int slideIndex) override;
    int InsertChart(int type, int subtype) override;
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
    std::unique_ptr<ShapeEditForms> Snapshot();
    void ClearSelection();
    void SelectForm(int index, const Qel::Memory::SharePtr<Qel::Shape::Form>& form, int single);
    Qel::Shape::OptRectF SelectionBounds(const Qel::Shape::FormHandles* extra = nullptr);
    void FinishEdit(const Qel::Shape::OptRectF& before, const Qel::Shape::FormHandles* extra = nullptr);
    void Record(int kind, UINT id, CZorBaseSlide* page,
                const Qel::Memory::SharePtr<Qel::Shape::Api::ActionResult>& result,
                std::unique_ptr<ShapeEditForms> before);
    Qel::Shape::SizeF PageSize();
    int InsertShapeWithDefaults(CZorBaseSlide* page, const Qel::Memory::SharePtr<Qel::Shape::Form>& form,
                                int suppress, int select);
    int PlaceNewForm(const Qel::Memory::SharePtr<Qel::Shape::Form>& form, int kind, UINT id);
    int CopyAnimations(CZorBaseSlide* target, CZorBaseSlide* source, const Qel::Shape::FormHandles& forms,
                       const std::vector<int>& oldIds);
    void NotifyTimelineChanged();
    // Puts the content into the placeholder in the frame as one step; the
    // placeholder's position on the edited page, or -1 when it is not there.
    int PutContentIntoPlaceholder(CZorPlaceholder& placeholder,
                                  const Qel::Memory::SharePtr<Qel::Shape::Form>& content,
                                  const Qel::Shape::Transformation& frame,
                                  std::initializer_list<unsigned> locks);
    void FinishPlaceholderPut(CZorPlaceholder& placeholder, int position, bool animationsRemoved, int clear,
                              int select);

    CZorMarker* m_marker; // not owned
};
