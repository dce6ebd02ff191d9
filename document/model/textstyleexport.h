// Document-side text bodies of text that leaves its host: the text is cloned,
// its host's styles are written into the clone (textstyleapply.h) and the
// clone becomes a DocTextBody (body properties, paragraphs, and for the
// list-style export the effective level styles as its list style). The text
// on the slide is never changed. Each handle passed by value is released
// before the call returns; null when an input is missing or not a text.
#pragma once

#include "foundation/memory/shareptr.h"

#include <memory>

class CZorTextObject;
class DocTextBody;
namespace Qel::Shape {
class ColorMap;
class Contents;
class Theme;
} // namespace Qel::Shape

// The text's own formatting unchanged; the effective level styles become the
// body's list style (none without a host).
std::unique_ptr<DocTextBody>
ExportTextBodyWithListStyle(Qel::Memory::SharePtr<Qel::Shape::Contents> contents);
// Every paragraph and character with its effective formatting, theme faces
// and colours resolved for the theme; null without theme or colour map.
[[nodiscard]] std::unique_ptr<DocTextBody>
ExportTextBodyForTheme(const Qel::Shape::Theme* theme, const Qel::Shape::ColorMap* colorMap,
                       Qel::Memory::SharePtr<Qel::Shape::Contents> contents);
// A placeholder's text rebuilt for another page: a copy of it with every
// paragraph and character at its effective formatting, theme faces and
// colours resolved for the page's theme and colour map, without the prompt a
// placeholder shows; out receives the text body made from that copy. Null
// (out left as it is) without a text, theme or colour map.
[[nodiscard]] std::unique_ptr<CZorTextObject>
RebuildTextForPage(std::unique_ptr<DocTextBody>& out, const Qel::Shape::Theme* theme,
                   const Qel::Shape::ColorMap* colorMap,
                   Qel::Memory::SharePtr<Qel::Shape::Contents> contents);
// The same with face names and fills as the resolution gives them.
[[nodiscard]] std::unique_ptr<DocTextBody>
ExportAppliedTextBody(Qel::Memory::SharePtr<Qel::Shape::Contents> contents);
// A host-less text styled by the host of another text: it takes that text's
// face table key and host body settings, every paragraph is resolved anew and
// paragraph marks keep their own format.
[[nodiscard]] std::unique_ptr<DocTextBody>
ExportDetachedTextBody(Qel::Memory::SharePtr<Qel::Shape::Contents> detached,
                       Qel::Memory::SharePtr<Qel::Shape::Contents> hosted);
