// Undoable results of the shape handler's edits: data snapshots of the forms
// an edit touches. Undo exchanges each snapshot with its form's live state
// (so the next call redoes the edit) and gathers the page area that changed.
#pragma once

#include "foundation/type/uncopyable.h"
#include "shape/core/flag.h"
#include "shape/core/optrect.h"
#include "shape/form/formdata.h"
#include "shape/form/forms.h"

#include <memory>
#include <vector>

namespace Qel::Shape {

using FormHandles = std::vector<Memory::SharePtr<Form>>;
using DataList = std::vector<DataPtr>;

// A form with an integer beside it: a position in a forms list (-1 none) in
// the edit results, an order key in the selection snapshots, a status code
// where an operation makes forms.
struct FormWithStatus
{
    FormWithStatus() = default;
    FormWithStatus(int status, const Memory::SharePtr<Form>& form) : status(status), form(form) {}

    int status = -1;
    Memory::SharePtr<Form> form;
};

// Keeps a form's text contents off the form while its geometry changes, so
// that the text is not laid out again at every step.
class ContentsGuard : Qel::Type::Uncopyable
{
public:
    // Takes the contents out of the form (the form is left without any).
    void TakeOff(Form& form);
    // Puts the contents back (unless the form holds them already) and lays
    // them out once; true when the guard held contents.
    bool PutBack();

private:
    Memory::SharePtr<Contents> m_contents;
    Form* m_form = nullptr;
};

// Each form's snapshot for the request, in the forms' order; forms that give
// none are left out. The list exists even when empty.
[[nodiscard]] std::unique_ptr<DataList> SnapshotForms(const Qel::Type::Flag& request,
                                                      const FormHandles& forms);

namespace Api {

class ActionResult : Qel::Type::Uncopyable
{
public:
    virtual ~ActionResult() = default;
    // Takes the edit back; invalid grows by the area the forms cover before
    // and after, measured with the page's theme (may be null).
    virtual void Undo(OptRectF& invalid, const Theme* theme) = 0;
    // Makes the edit again. Callers alternate the two, starting with Undo.
    virtual void Redo(OptRectF& invalid, const Theme* theme) = 0;
};

class FormResult final : public ActionResult
{
public:
    // The first list holds the forms' snapshots for a non-empty request.
    FormResult(const Qel::Type::Flag& request, const FormHandles& forms);
    // Two sets: the first list holds the first forms' snapshots and the
    // second list the second forms' (each only for a non-empty request).
    // The result keeps handles on both sets, whose snapshots point at them.
    FormResult(const Qel::Type::Flag& firstRequest, const FormHandles& firstForms,
               const Qel::Type::Flag& secondRequest, const FormHandles& secondForms);
    void Undo(OptRectF& invalid, const Theme* theme) override;
    // The exchanges of Undo in the opposite order (a form snapshotted in two
    // lists would otherwise come back in its state before the edit).
    void Redo(OptRectF& invalid, const Theme* theme) override;

    std::unique_ptr<DataList> first, second, third;
    FormHandles forms, secondForms;
};

class SegmentResult final : public ActionResult
{
public:
    // The shape's own snapshot (shape request), the related forms'
    // (forms request) and the snapshots of the shape's owner groups, nearest
    // first, for the request {4, 0}.
    SegmentResult(Form& shape, const Qel::Type::Flag& shapeRequest, const Qel::Type::Flag& formsRequest,
                  const FormHandles& forms);
    void Undo(OptRectF& invalid, const Theme* theme) override;
    void Redo(OptRectF& invalid, const Theme* theme) override { Undo(invalid, theme); }

    DataPtr shapeData;
    std::unique_ptr<DataList> relatedForms;
    std::unique_ptr<DataList> ownerGroups;
};

// Forms taken out of a page's list (or out of a group). Removed forms go back
// at their positions; a form the removal put in the list (a group's last
// child taking the group's place) is taken out again first.
class RemoveResult final : public ActionResult
{
public:
    explicit RemoveResult(Forms* forms) : list(forms) {}
    void Undo(OptRectF& invalid, const Theme* theme) override;
    void Redo(OptRectF& invalid, const Theme* theme) override;

    Forms* list;                         // the page's list, not owned
    Memory::SharePtr<Form> group;        // the top-level group forms left; empty for top-level forms
    DataPtr groupData;                   // that group before the removal (parts 0x114)
    std::vector<FormWithStatus> removed; // in the order of removal
    FormWithStatus added;                // position -1: nothing was added
    std::unique_ptr<DataList> connectors;
};

// Forms appended to the end of a list.
class AddResult final : public ActionResult
{
public:
    AddResult(Forms* forms, Forms::const_iterator begin, Forms::const_iterator end)
        : list(forms), added(begin, end)
    {}
    void Undo(OptRectF& invalid, const Theme* theme) override;
    void Redo(OptRectF& invalid, const Theme* theme) override;

    Forms* list;
    FormHandles added;
};

// Forms of a list replaced by a new group that holds them.
class GroupingResult final : public ActionResult
{
public:
    explicit GroupingResult(Forms* forms) : list(forms) {}
    void Undo(OptRectF& invalid, const Theme* theme) override;
    void Redo(OptRectF& invalid, const Theme* theme) override;

    Forms* list;
    FormWithStatus group;                 // the group and its position
    std::vector<FormWithStatus> children; // positions they had, ascending
};

// Groups of a list replaced by their children.
class UngroupingResult final : public ActionResult
{
public:
    explicit UngroupingResult(Forms* forms) : list(forms) {}
    void Undo(OptRectF& invalid, const Theme* theme) override;
    void Redo(OptRectF& invalid, const Theme* theme) override;

    Forms* list;
    std::vector<FormWithStatus> before;     // the groups dissolved and their positions
    std::vector<FormWithStatus> after;      // the children and their positions afterwards
    std::unique_ptr<DataList> childrenData; // the children inside their groups (parts 0x16)
};

} // namespace Api
} // namespace Qel::Shape
