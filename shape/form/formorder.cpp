/*
 * Reorders a list of form handles in place, taking each listed form out and putting it back at its
 * index plus its offset.
 */
#include "shape/form/formorder.h"

#include "shape/form/form.h"

namespace Qel::Shape {

void MoveFormsByOffsets(std::vector<Memory::SharePtr<Form>>& forms, const std::vector<int>& indexes,
                        const std::vector<int>& offsets, bool reverse)
{
    const size_t n = indexes.size();
    if (n == 0 || n != offsets.size()) return;
    for (size_t k = 0; k < n; ++k) {
        // The direction matters because each move shifts the places later entries refer to. For A
        // B C D with indexes 0, 1 and offsets 1, 1, forward order moves A twice and gives B C A D;
        // reverse order moves B, then A, and gives C A B D.
        const size_t i = reverse ? n - 1 - k : k;
        const long long index = indexes[i];
        if (index < 0 || static_cast<unsigned long long>(index) >= forms.size()) continue;
        Memory::SharePtr<Form> form = forms[static_cast<size_t>(index)];
        forms.erase(forms.begin() + static_cast<std::ptrdiff_t>(index));
        // Both directions clamp a target before the start to the first place.
        long long target = index + offsets[i];
        if (target < 0) target = 0;
        if (static_cast<unsigned long long>(target) < forms.size())
            forms.insert(forms.begin() + static_cast<std::ptrdiff_t>(target), form);
        else
            forms.push_back(form);
    }
}

} // namespace Qel::Shape
