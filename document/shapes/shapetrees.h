// Walks of a page's form list and the trees its groups make: the ids of the
// forms in tree order (alone or paired with a value of their top-level form),
// the placing of pasted shapes so that they do not hide the shapes they were
// copied from, and the sameness tests of themes and word-art settings that
// the paste and the shape code share.
#pragma once

#include "foundation/memory/shareptr.h"
#include "shape/form/forms.h"
#include "shape/style/transformation.h"

#include <cstdint>
#include <memory>
#include <vector>

struct GlyphoraSettings;

namespace Qel::Shape {
class Theme;
namespace Api {
class FormResult;
} // namespace Api
} // namespace Qel::Shape

// Empties ids, then appends the id of every form of the list in list order,
// each followed at once by the ids of the forms inside it, depth first.
void CollectFormIds(std::vector<uint32_t>& ids, const Qel::Shape::Forms& forms);
// Empties both vectors; for the form at list index i and every form inside
// it (depth first, as CollectFormIds) appends its id to ids and entry i of
// valueList to values. A value list shorter than the form list throws
// std::out_of_range (nothing appended).
void CollectFormIdPairs(std::vector<uint32_t>& ids, std::vector<int32_t>& values,
                        const std::vector<int32_t>& valueList, const Qel::Shape::Forms& forms);

// The step by which a pasted shape moves off a shape at the same place: one
// sixth of an inch at the shape engine's resolution.
float PasteOffsetStep();
// The candidate moved down and right by the step until no form of the page
// has a placement of exactly its frame (validity, position and size; flags
// and rotation are not compared).
Qel::Shape::Transformation FindFreePlacement(const Qel::Shape::Transformation& candidate,
                                             const Qel::Shape::Forms& pageForms);
// Places pasted forms (pageForms: the page's forms without the pasted ones):
// the last pasted slide shape's placement is moved to a free place on the
// page (FindFreePlacement) and every pasted form is moved by the same offset
// (MoveFormsBy over the pasted list, so connectors among them follow and ends
// at shapes that were not pasted are cut). The undo result of the move; null
// when the last pasted form is no slide shape.
[[nodiscard]] std::unique_ptr<Qel::Shape::Api::FormResult>
OffsetPastedForms(const Qel::Shape::Forms& pageForms, const Qel::Shape::Forms& pasted);

// Both empty, the same theme, or equal themes.
bool IsSameTheme(const Qel::Memory::SharePtr<Qel::Shape::Theme>& share, const Qel::Shape::Theme* theme);
// The same rule for word-art settings (equal field by field).
bool IsSameWordArtSettings(const GlyphoraSettings* a, const GlyphoraSettings* b);
