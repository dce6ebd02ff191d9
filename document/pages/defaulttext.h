// The text bodies new shapes and placeholders start with: prompt paragraphs
// for titles, subtitles and bodies, an empty paragraph for most other
// placeholders, a copy of the source's text for dates and the other header
// and footer kinds, and an empty, centred or auto-fitting body for plain
// shapes and text boxes. Runs and paragraph ends carry the language of the
// current keyboard input, so that text typed later starts in it.
#pragma once

#include "foundation/string/qelstring.h"

#include <memory>

class CZorDocTextBodyProperties;
class CZorDocTextListStyle;
class CZorPlaceholder;
class DocTextBody;
class DocTextParagraph;
class DocTextRunProperties;

// Builder flags of BuildDefaultParagraph.
namespace DefaultTextFlag {
constexpr int ParagraphProperties = 0x001; // merged from the list style's level 0
constexpr int Level = 0x002;
constexpr int PromptRun = 0x004;
constexpr int RunLanguage = 0x008;
constexpr int RunAltLanguage = 0x010;
constexpr int RunSmartTagClean = 0x020;
constexpr int EndProperties = 0x040; // merged from level 0's run defaults
constexpr int EndLanguage = 0x080;
constexpr int EndAltLanguage = 0x100;
constexpr int EndSmartTagClean = 0x200;
} // namespace DefaultTextFlag

[[nodiscard]] std::unique_ptr<DocTextRunProperties>
MakeDefaultRunProperties(const CQelStringW& language, const CQelStringW& altLanguage, int flags);
std::unique_ptr<DocTextParagraph>
BuildDefaultParagraph(const CZorDocTextListStyle* style, const CQelStringW& prompt,
                      const CQelStringW& runLanguage, const CQelStringW& runAltLanguage,
                      const CQelStringW& endLanguage, const CQelStringW& endAltLanguage, int level,
                      int flags);
// The default body of a placeholder of the type (vertical: a body whose
// text runs vertically), from the source's body where the type copies it;
// null for the types that keep their text (chart, diagram, slide image,
// unknown types).
[[nodiscard]] std::unique_ptr<DocTextBody> DefaultPlaceholderBody(int type, bool vertical, bool inherit,
                                                                  const DocTextBody* source);
// Gives the placeholder its default body (see DefaultPlaceholderBody).
void CreatePlaceholderText(bool inherit, CZorPlaceholder* source, CZorPlaceholder& placeholder);
// A new shape's or text box's body.
[[nodiscard]] std::unique_ptr<DocTextBody> CreateDefaultShapeText(bool textBox,
                                                                  const CZorDocTextBodyProperties* properties,
                                                                  const CZorDocTextListStyle* style);
