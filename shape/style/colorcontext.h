// ColorContext: what a drawing resolves scheme colours against, the colour
// scheme of the theme in use and the page's colour map. The two lookups are
// supplied by the concrete context (built from a theme and a page); the
// mapping and resolution rules are fixed here.
#pragma once

#include "shape/render/rendercolor.h"

namespace Qel::Shape {

class Color;

class ColorContext
{
public:
    virtual ~ColorContext() = default;

    // False without a colour scheme; otherwise whether the scheme holds the
    // index after it went through the colour map.
    bool HasColor(int index) const;
    // The scheme's colour of the (mapped) index resolved without context and
    // with output mode 0. Throws std::out_of_range("GetColor") when the scheme
    // does not hold it.
    void GetColor(int index, Render::ResolvedColor& out) const;

protected:
    // Whether there is a colour scheme at all.
    virtual bool HasColorScheme() const = 0;
    // The scheme's colour under a (mapped) index, or null.
    virtual const Color* FindSchemeColor(int index) const = 0;
    // The colour map's target of an index; the index itself when there is no
    // map or the map has no entry for it.
    virtual int MapIndex(int index) const = 0;
};

} // namespace Qel::Shape
