// FormList: the ordered forms of a page (drawing order, first drawn first)
// with the counter that hands out their ids. Pages own their forms through
// shared handles; a clone copies every form.
#pragma once

#include "foundation/memory/shareptr.h"
#include "shape/form/form.h"

#include <memory>
#include <vector>

// How Append and Insert treat the id of the form they add.
enum FormIdPolicy : int
{
    kFormIdAssignTree = 0, // the form and every descendant get new ids
    kFormIdAssignTop = 1,  // only the form gets the next id
    kFormIdKeep = 2,       // ids are left as they are (any other value too)
};

class FormList
{
public:
    using FormPtr = Qel::Memory::SharePtr<Qel::Shape::Form>;

    // With a counter, the counter starts at 1 (the first id handed out is 2).
    explicit FormList(bool withCounter = true);
    // Every form cloned; the counter's value copied.
    FormList(const FormList& other);
    FormList& operator=(const FormList& other);
    FormList(FormList&&) noexcept = default;
    FormList& operator=(FormList&&) noexcept = default;
    ~FormList();

    int GetCount() const { return static_cast<int>(m_forms.size()); }
    bool IsEmpty() const { return m_forms.empty(); }
    // std::out_of_range "GetAt" / "Remove" outside the list.
    FormPtr GetAt(int index) const;
    FormPtr RemoveAt(int index);
    // Removes the first element holding the same object; the argument comes
    // back when none does.
    FormPtr Remove(const FormPtr& form);
    bool Contains(const FormPtr& form) const;
    bool Contains(const Qel::Shape::Form* form) const;
    // An empty handle is ignored.
    void Append(int policy, const FormPtr& form);
    void Insert(int policy, int index, const FormPtr& form);
    void AssignId(Qel::Shape::Form& form, bool recursive);
    void Clear();

    std::vector<FormPtr>::const_iterator begin() const { return m_forms.begin(); }
    std::vector<FormPtr>::const_iterator end() const { return m_forms.end(); }

    // Equal lengths and pairwise equal forms (both empty, the same object or
    // equal by the form's Equals).
    static bool ListsEqual(const FormList& a, const FormList& b);

private:
    void ApplyPolicy(int policy, Qel::Shape::Form& form);

    std::unique_ptr<int32_t> m_counter;
    std::vector<FormPtr> m_forms;
};
