/*
 * Keeps an ordered list of shared form handles together with an optional counter from which new
 * ids are drawn. Forms enter through Append or Insert, which first apply the id policy and then
 * store the handle. Copies are deep and go through Clone, while assignment and moves are built on
 * Swap, so list and counter stay together. The free functions compare lists and search or number
 * whole form trees by recursion.
 */
#include "shape/form/forms.h"

#include "shape/form/connectioncollector.h"
#include "shape/form/form.h"
#include "shape/form/formorder.h"
#include "shape/form/formtree.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace Qel::Shape {

Forms::Forms(bool withCounter)
{
    // The counter holds the last id given out, so the first form numbered from a new list gets id
    // 2.
    if (withCounter) m_counter = std::make_unique<int32_t>(1);
    m_forms.reserve(20);
}

Forms::Forms(const Forms& other)
{
    std::unique_ptr<Forms> copy = other.Clone();
    Swap(*copy);
}

Forms& Forms::operator=(const Forms& other)
{
    if (this != &other) {
        // The copy is complete before anything is exchanged, so a failure while cloning leaves
        // this list as it was.
        Forms copy(other);
        Swap(copy);
    }
    return *this;
}

Forms::Forms(Forms&& other) noexcept
{
    Swap(other);
}

Forms& Forms::operator=(Forms&& other) noexcept
{
    if (this != &other) {
        // The old forms go into the temporary and are released at the end of the block; other is
        // left with the state of a newly built list and not with the old forms.
        Forms emptied;
        Swap(emptied);
        Swap(other);
    }
    return *this;
}

Forms::~Forms() = default;

std::unique_ptr<Forms> Forms::Clone() const
{
    auto copy = std::make_unique<Forms>(false);
    // The clone goes on counting from the same value: with the counter at 7, both lists give 8 as
    // their next id, each from its own counter.
    if (m_counter) copy->m_counter = std::make_unique<int32_t>(*m_counter);
    // Gives up the room for 20 that the constructor reserved, so the copy takes only what its
    // forms need.
    copy->m_forms.clear();
    copy->m_forms.shrink_to_fit();
    copy->m_forms.reserve(m_forms.size());
    for (const FormPtr& form : m_forms)
        copy->m_forms.push_back(FormPtr::Adopt(CloneForm(form)));
    // Has to wait until the list is complete, since a connection may refer to a form that is
    // cloned later in the loop.
    RebindClonedConnections(*copy);
    return copy;
}

Forms::FormPtr Forms::GetAt(int index) const
{
    if (index < 0 || index >= GetCount()) throw std::out_of_range("GetAt");
    return m_forms[static_cast<size_t>(index)];
}

Forms::FormPtr Forms::RemoveAt(int index)
{
    if (index < 0 || index >= GetCount()) throw std::out_of_range("Remove");
    FormPtr form = std::move(m_forms[static_cast<size_t>(index)]);
    m_forms.erase(m_forms.begin() + index);
    return form;
}

Forms::FormPtr Forms::Remove(const FormPtr& form)
{
    auto it = std::find_if(m_forms.begin(), m_forms.end(),
                           [&](const FormPtr& element) { return element.Get() == form.Get(); });
    // A form that is not in the list is handed back as it came, so the result does not tell
    // whether anything was removed. Forms are matched by object identity, and only the first match
    // is taken out.
    if (it == m_forms.end()) return form;
    FormPtr removed = std::move(*it);
    m_forms.erase(it);
    return removed;
}

bool Forms::Contains(const FormPtr& form) const
{
    return std::any_of(m_forms.begin(), m_forms.end(),
                       [&](const FormPtr& element) { return element.Get() == form.Get(); });
}

void Forms::ApplyPolicy(IdPolicy policy, Form& form)
{
    if (policy == IdPolicy::AssignTree)
        AssignId(form, true);
    else if (policy == IdPolicy::AssignTop)
        AssignId(form, false);
}

void Forms::Append(IdPolicy policy, const FormPtr& form)
{
    if (!form.Get()) return;
    ApplyPolicy(policy, *form);
    m_forms.push_back(form);
}

void Forms::AppendRange(IdPolicy policy, const_iterator first, const_iterator last)
{
    // The range may be this list's own: copy the handles first.
    const std::vector<FormPtr> added(first, last);
    for (const FormPtr& form : added)
        Append(policy, form);
}

void Forms::Insert(IdPolicy policy, int index, const FormPtr& form)
{
    if (!form.Get()) return;
    ApplyPolicy(policy, *form);
    // Unlike GetAt and RemoveAt, an index outside the list is no error here: -1 or the current
    // count appends.
    if (index >= 0 && index < GetCount())
        m_forms.insert(m_forms.begin() + index, form);
    else
        m_forms.push_back(form);
}

void Forms::AssignId(Form& form, bool recursive)
{
    // A list without a counter leaves ids alone, whatever the policy.
    if (!m_counter) return;
    form.SetId(static_cast<uint32_t>(++*m_counter));
    if (!recursive) return;
    // A form is numbered before its children. With the counter at 1, a group of two plain shapes
    // gets 2 and the shapes get 3 and 4.
    const int count = form.GetChildCount();
    for (int i = 0; i < count; ++i) {
        FormPtr child;
        form.GetChild(child, i);
        if (child.Get()) AssignId(*child, true);
    }
}

// Sets the counter to the largest id found in the trees, at least 1, so the next id is free among
// them: a largest id of 12 makes the next one 13. The counter can also go down, and ids of removed
// forms may then be given out again.
void Forms::RecountIds()
{
    if (!m_counter) return;
    uint32_t m = 1;
    for (const FormPtr& form : m_forms)
        m = std::max(m, MaxFormId(form.Get()));
    m_counter = std::make_unique<int32_t>(static_cast<int32_t>(m));
}

void Forms::Clear()
{
    // The old forms are released when fresh goes out of scope, after m_forms is already empty. The
    // counter is kept, so numbering goes on where it was.
    std::vector<FormPtr> fresh;
    fresh.reserve(20);
    m_forms.swap(fresh);
}

void Forms::Swap(Forms& other) noexcept
{
    m_counter.swap(other.m_counter);
    m_forms.swap(other.m_forms);
}

bool FormListsEqual(const Forms& a, const Forms& b)
{
    if (a.GetCount() != b.GetCount()) return false;
    auto it = b.begin();
    for (const Forms::FormPtr& x : a) {
        const Forms::FormPtr& y = *it++;
        // Covers the same form in both lists and also two null entries; a null against a form
        // counts as a difference. The counters are not compared.
        if (x.Get() == y.Get()) continue;
        if (!x.Get() || !y.Get() || !x->Equals(*y)) return false;
    }
    return true;
}

uint32_t MaxFormId(Form* form)
{
    if (!form) return 0;
    uint32_t m = form->GetId();
    const int count = form->GetChildCount();
    for (int i = 0; i < count; ++i) {
        Memory::SharePtr<Form> child;
        form->GetChild(child, i);
        m = std::max(m, MaxFormId(child.Get()));
    }
    return m;
}

Memory::SharePtr<Form> FindFormByIdInRange(Forms::const_iterator first, Forms::const_iterator last,
                                           uint32_t id)
{
    for (auto it = first; it != last; ++it) {
        Memory::SharePtr<Form> found = FindFormById(*it, id);
        if (found.Get()) return found;
    }
    return {};
}

std::unique_ptr<Form> CloneForm(const Memory::SharePtr<Form>& form)
{
    return form.CloneTarget();
}

void MoveFormsByOffsets(Forms& list, const std::vector<int>& indexes, const std::vector<int>& offsets,
                        bool reverse)
{
    // Works on the handles directly and bypasses the id policy, so ids and counter stay unchanged.
    MoveFormsByOffsets(list.GetForms(), indexes, offsets, reverse);
}

} // namespace Qel::Shape
