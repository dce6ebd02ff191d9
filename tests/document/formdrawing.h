// Drawing a single form of the document tests into a picture, reading its
// pixels and keeping the picture where QEL_DOCUMENT_PNG_DIR says (to look at).
#pragma once

#include "shape/form/form.h"
#include "shape/style/shapesurface.h"
#include "tests/shape/testsupport.h"

#include <cstdlib>
#include <memory>
#include <string>

namespace DocDraw {

// The form drawn on a transparent picture of the pixel size at the scale
// (pixels of 96 per inch times the scale) with the draw flags.
inline Qel::Shape::Render::ImagePtr DrawForm(Qel::Shape::Form& form, int width, int height, float scale,
                                             unsigned flags = 0)
{
    auto surface = std::make_unique<Qel::Shape::Surface>(Qel::Shape::Render::SizeI{width, height},
                                                         Qel::Shape::PointF{0, 0}, nullptr, nullptr);
    surface->SetScale(scale);
    form.Draw(*surface, Qel::Type::Flag(flags, 0));
    return Qel::Shape::Render::ImagePtr::Adopt(
        Qel::Shape::Render::Surface::DetachSurfaceImage(std::move(surface)));
}

inline DWORD PixelRgb(const Qel::Shape::Render::ImagePtr& image, int x, int y)
{
    return ShapeTest::PixelOf(image->GetImpl(), x, y) & 0xFFFFFF;
}

inline void Keep(const Qel::Shape::Render::ImagePtr& image, const char* name)
{
    const char* folder = std::getenv("QEL_DOCUMENT_PNG_DIR");
    if (!folder || !image.Get()) return;
    const std::string path = std::string(folder) + "/" + name + ".png";
    std::u16string wide(path.begin(), path.end());
    image->GetImpl()->SaveToFile(CQelStringW(wide.c_str()), Qel::Shape::kImagePng, 96.0f);
}

} // namespace DocDraw
