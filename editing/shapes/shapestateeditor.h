// CZorShapeStateEditor: which tool the marker's view is in (selecting,
// drawing a form of some kind, cropping, editing points, copying
// formatting) with up to two parameters, and the formatting a format-copy
// tool took up. Commands switch the state through it; it asks the view to
// change its tool and keeps the state code so that insertion and undo can
// ask what the view is doing.
//
// Results: 0 done, 1 the selection does not fit, 4 text is being edited, 6
// no shape-editing view, 11 text formatting can only be taken from text
// being edited, 16 no single shape to edit points of. A refusal changes
// nothing and asks nothing of the view.
#pragma once

#include "document/operations/formatcopy.h"
#include "foundation/memory/shareptr.h"
#include "platform/win/refcounted.h"
#include "platform/win/unknown.h"
#include "shape/style/objectdefaults.h"

#include <functional>

namespace Qel::Shape {
class Form;
namespace Editor {
class EditorHolder;
}
} // namespace Qel::Shape

class IZorMarkerEdits;
class IZorMarkerSite;

// The state codes with a meaning outside the view.
constexpr int kStateSelect = 17;
constexpr int kStateCrop = 18;
constexpr int kStateCropOutline = 19;
constexpr int kStateEditPoints = 21;

// {A7C3E019-55D4-4E2B-9C61-0F8B2D4A6E31}
constexpr IID IID_IZorShapeStateEditor = {
    0xA7C3E019, 0x55D4, 0x4E2B, {0x9C, 0x61, 0x0F, 0x8B, 0x2D, 0x4A, 0x6E, 0x31}};

// The state and its parameters, in this order.
struct ZorShapeState
{
    int state = 0;
    int first = 0;
    int second = 0;
};

class CZorShapeStateEditor final : public CQelNotCounted<IUnknown>
{
public:
    explicit CZorShapeStateEditor(IZorMarkerEdits* marker);
    CZorShapeStateEditor(const CZorShapeStateEditor&) = delete;
    CZorShapeStateEditor& operator=(const CZorShapeStateEditor&) = delete;
    ~CZorShapeStateEditor();

    [[nodiscard]] HRESULT QueryInterface(REFIID iid, void** out) override;

    int ResetState();
    // A form tool drawing the form (told to the view with the value): the
    // code and value of the pair become the state and the first parameter,
    // the value the second. The second kind of form tool likewise.
    int EnterFormState(const Qel::Memory::SharePtr<Qel::Shape::Form>& form, int value,
                       const int* codeAndValue);
    int EnterFormState2(const Qel::Memory::SharePtr<Qel::Shape::Form>& form, int value,
                        const int* codeAndValue);
    int EnterState15(int a, int b);
    // State 1 + 3 x kind + the number of flags set for kinds 0 to 2, else 0;
    // the second parameter is the low byte of d.
    int EnterKindState(int kind, bool flag1, bool flag2, int d);
    int EnterState10(int a);
    int EnterState11(int a);
    int EnterState12(int a);
    int EnterState32768(int a, int b);
    // Need only a site.
    int EnterState32770();
    int EnterState32771();
    // One selected picture; entering the state that holds already selects
    // again.
    int ToggleState18();
    int ToggleState19();
    int ToggleState20();
    int StartCopyShapeFormat(int a);
    int StartCopyTextFormat(int a);
    int EnterEditPointsState();
    int LeaveEditPointsState();

    // The state and its parameters. A view whose tool is the plain select
    // editor again (not the crop tool or a format-copy tool) is selecting:
    // the state becomes 17 and the format copy goes.
    const ZorShapeState& GetState();
    const ZorFormatCopyRecord& GetFormatCopy() const { return m_copy; }
    // After a form was added, the crop and point tools follow the page
    // again; a tool whose form is gone hands the view back to the select
    // editor.
    void RefreshEditor();

private:
    bool HasEditingView();
    bool OneShapeSelected();
    bool OnePictureSelected();
    bool OneTableSelected();
    // Tells the view (its tool operation for the state), stores the state
    // and, unless the state takes formatting up, forgets the format copy.
    int Enter(int state, int first, int second, const std::function<void(IZorMarkerSite&)>& tell,
              bool keepsCopy = false);
    int Toggle(int state, void (IZorMarkerSite::*tell)());
    void ResetCopy();
    // The view's holder of its tools; null without one.
    Qel::Shape::Editor::EditorHolder* Holder();
    void TakeFormatting();

    IZorMarkerEdits* m_marker; // not owned
    ZorFormatCopyRecord m_copy;
    ZorShapeState m_state;
};
