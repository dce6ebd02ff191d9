/*
 * Keeps a page's forms in order and numbers them as they are added. Append and Insert pass each
 * form through ApplyPolicy, which may call AssignId to draw ids from the optional counter. Removal
 * and lookup compare object identity, while ListsEqual also accepts equal content.
 */
#include "document/formlist.h"

#include <stdexcept>

using Qel::Shape::Form;

FormList::FormList(bool withCounter)
{
    if (withCounter) m_counter = std::make_unique<int32_t>(1);
    m_forms.reserve(20);
}

FormList::FormList(const FormList& other)
{
    // Both lists count on from the same value: at 7, each hands out 8 next.
    if (other.m_counter) m_counter = std::make_unique<int32_t>(*other.m_counter);
    m_forms.reserve(other.m_forms.size());
    for (const FormPtr& form : other.m_forms) {
        FormPtr copy;
        if (form.Get()) copy = FormPtr::Adopt(form->Clone());
        m_forms.push_back(copy);
    }
}

FormList& FormList::operator=(const FormList& other)
{
    if (this != &other) {
        // Cloning into a temporary first leaves this list as it was if a clone throws. The counter
        // is replaced too, even by none.
        FormList copy(other);
        *this = std::move(copy);
    }
    return *this;
}

FormList::~FormList() = default;

FormList::FormPtr FormList::GetAt(int index) const
{
    if (index < 0 || index >= GetCount()) throw std::out_of_range("GetAt");
    return m_forms[index];
}

FormList::FormPtr FormList::RemoveAt(int index)
{
    if (index < 0 || index >= GetCount()) throw std::out_of_range("Remove");
    FormPtr removed = std::move(m_forms[index]);
    m_forms.erase(m_forms.begin() + index);
    return removed;
}

FormList::FormPtr FormList::Remove(const FormPtr& form)
{
    for (auto it = m_forms.begin(); it != m_forms.end(); ++it) {
        // Matches the same object, not an equal one, so a clone of a listed form is not found.
        if (it->Get() == form.Get()) {
            FormPtr removed = std::move(*it);
            m_forms.erase(it);
            return removed;
        }
    }
    return form;
}

bool FormList::Contains(const FormPtr& form) const
{
    return Contains(form.Get());
}

bool FormList::Contains(const Form* form) const
{
    for (const FormPtr& f : m_forms)
        if (f.Get() == form) return true;
    return false;
}

void FormList::ApplyPolicy(int policy, Form& form)
{
    if (policy == kFormIdAssignTree)
        AssignId(form, true);
    else if (policy == kFormIdAssignTop)
        AssignId(form, false);
}

void FormList::Append(int policy, const FormPtr& form)
{
    if (!form.Get()) return;
    ApplyPolicy(policy, *form);
    m_forms.push_back(form);
}

void FormList::Insert(int policy, int index, const FormPtr& form)
{
    if (!form.Get()) return;
    ApplyPolicy(policy, *form);
    // With three forms, index 1 inserts before the second; 3, -1 or any other index outside the
    // list appends.
    if (index >= 0 && index < GetCount())
        m_forms.insert(m_forms.begin() + index, form);
    else
        m_forms.push_back(form);
}

void FormList::AssignId(Form& form, bool recursive)
{
    if (!m_counter) return;
    // Incremented before use and numbered parent first: from 1, a form gets 2, its first child 3,
    // that child's own child 4, and the second child 5.
    form.SetId(static_cast<uint32_t>(++*m_counter));
    if (!recursive) return;
    for (int i = 0; i < form.GetChildCount(); ++i) {
        FormPtr child;
        form.GetChild(child, i);
        if (child.Get()) AssignId(*child, true);
    }
}

void FormList::Clear()
{
    // The counter is left alone, so ids go on rising after a clear. The old forms are released
    // when the local vector ends, with the member already empty.
    std::vector<FormPtr> empty;
    empty.reserve(20);
    m_forms.swap(empty);
}

bool FormList::ListsEqual(const FormList& a, const FormList& b)
{
    if (a.m_forms.size() != b.m_forms.size()) return false;
    for (size_t i = 0; i < a.m_forms.size(); ++i) {
        const Form* x = a.m_forms[i].Get();
        const Form* y = b.m_forms[i].Get();
        if (x == y) continue;
        if (!x || !y || !x->Equals(*y)) return false;
    }
    return true;
}
