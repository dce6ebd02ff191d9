// Glow masks kept between drawings. A glow's mask (the picture's silhouette
// grown, blurred and coloured to the glow's alpha) is the dearest part of
// drawing a glowing picture, and it depends on nothing but the silhouette,
// the radius, the scale and the glow's alpha: a deck whose pictures have one
// frame and one glow, or a slide drawn again, makes the same mask again. The
// last masks made are kept with the silhouettes they were made from (a mask
// is reused only for a silhouette equal byte for byte), up to a fixed number
// of bytes in all, the least recently used going first.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Qel::Shape::Render {

// The bytes the kept masks and their silhouettes may hold in all.
constexpr size_t kGlowMaskBudget = size_t(24) << 20;

// Drops every kept mask.
void DropGlowMasks();
// How many glows found their mask kept.
uint64_t GlowMaskHits();

} // namespace Qel::Shape::Render
