// Qel::Shape::Forms: the ordered list of forms every container of the shape
// library uses (the children of a group, the shape tree of a slide, the
// results of an edit). It owns its forms through shared handles, in z-order
// (the first is drawn first), and may own a counter that hands out form ids.
#pragma once

#include "foundation/memory/shareptr.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Qel::Shape {

class Form;

// What Append and Insert do to the ids of the form they add.
enum class IdPolicy : int
{
    AssignTree = 0, // the form and every descendant get new ids
    AssignTop = 1,  // only the form itself gets the next id
    Keep = 2,       // ids are left as they are (as is any other value)
};

class Forms
{
public:
    using FormPtr = Memory::SharePtr<Form>;
    using iterator = std::vector<FormPtr>::iterator;
    using const_iterator = std::vector<FormPtr>::const_iterator;

    // An empty list with room for 20 forms; with a counter starting at 1
    // (so the first id handed out is 2) when withCounter is set.
    explicit Forms(bool withCounter = false);
    // A clone (see Clone); assignment copies and swaps.
    Forms(const Forms& other);
    Forms& operator=(const Forms& other);
    Forms(Forms&& other) noexcept;
    Forms& operator=(Forms&& other) noexcept;
    ~Forms();

    // A new list: a counter of the same value (none without one), every
    // form cloned (an empty element stays empty) and the connectors among
    // the clones attached to the cloned forms they joined.
    [[nodiscard]] std::unique_ptr<Forms> Clone() const;

    // std::out_of_range "GetAt" and "Remove" outside the list.
    FormPtr GetAt(int index) const;
    FormPtr RemoveAt(int index);
    // Removes the first element holding the same object and returns it; the
    // argument itself when none does (the list is unchanged).
    FormPtr Remove(const FormPtr& form);
    bool Contains(const FormPtr& form) const;

    // An empty handle is ignored; the policy is applied before the form is
    // added. Insert places the form before index when it lies in the list,
    // else appends.
    void Append(IdPolicy policy, const FormPtr& form);
    void AppendRange(IdPolicy policy, const_iterator begin, const_iterator end);
    void Insert(IdPolicy policy, int index, const FormPtr& form);

    // Gives the form the next id (nothing without a counter); recursive: its
    // descendants too, depth first, parents before children.
    void AssignId(Form& form, bool recursive);
    // The counter restarts after the largest id in the list's trees (at 1
    // for an empty list), so the next id is one more.
    void RecountIds();
    // Drops every form; the counter stays.
    void Clear();
    // Exchanges the counters and the forms.
    void Swap(Forms& other) noexcept;

    int GetCount() const { return static_cast<int>(m_forms.size()); }
    bool HasCounter() const { return m_counter != nullptr; }
    // The last id handed out; 0 without a counter.
    int32_t GetCounterValue() const { return m_counter ? *m_counter : 0; }
    std::vector<FormPtr>& GetForms() { return m_forms; }
    const std::vector<FormPtr>& GetForms() const { return m_forms; }

    iterator begin() { return m_forms.begin(); }
    iterator end() { return m_forms.end(); }
    const_iterator begin() const { return m_forms.begin(); }
    const_iterator end() const { return m_forms.end(); }

private:
    void ApplyPolicy(IdPolicy policy, Form& form);

    std::unique_ptr<int32_t> m_counter;
    std::vector<FormPtr> m_forms;
};

// Equal lengths and, position by position, both empty, the same form or
// equal forms.
bool FormListsEqual(const Forms& a, const Forms& b);
// The largest id of the form and its descendants; 0 for none.
uint32_t MaxFormId(Form* form);
// The first form of the range whose tree holds a form with the id (the form
// found, which may lie deep inside a group); empty when none.
Memory::SharePtr<Form> FindFormByIdInRange(Forms::const_iterator begin, Forms::const_iterator end,
                                           uint32_t id);
// A copy of the held form made by its Clone; null for an empty handle.
[[nodiscard]] std::unique_ptr<Form> CloneForm(const Memory::SharePtr<Form>& form);

// Reorders the list (see MoveFormsByOffsets of formorder.h).
void MoveFormsByOffsets(Forms& list, const std::vector<int>& indexes, const std::vector<int>& offsets,
                        bool reverse);

} // namespace Qel::Shape
