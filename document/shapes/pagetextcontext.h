// The slide shapes' part of the document engine: the page text context, the
// formatting context of the page whose shapes are being scanned, with a
// template text box whose empty text stands in for the text of shapes that
// have none; and the reader of the text hyperlink records that text bodies
// keep. Whoever starts the document engine (DocEngine::Initialize,
// document/model/docengine.h) starts this part beside it, and stops it
// before the engine.
#pragma once

#include "foundation/memory/shareptr.h"
#include "platform/base/wintypes.h"
#include "shape/style/color.h"
#include "text/layout/linebreakrule.h"

#include <memory>

class CQelParameterSet;
class CZorShape;

namespace Qel::Shape {
class ObjectDefaults;
class Theme;
} // namespace Qel::Shape

struct PageTextContext
{
    PageTextContext();
    ~PageTextContext();
    PageTextContext(const PageTextContext&) = delete;
    PageTextContext& operator=(const PageTextContext&) = delete;

    // Saves the empty text of the template shape into the sink, rebuilding
    // the template first when the context is dirty; the text's save result,
    // 0 when no template text can be made. A page fills the context
    // (FillPageTextContext, document/pages/pagetextfill.h).
    [[nodiscard]] static int SaveEmptyText(PageTextContext& context, CQelParameterSet& sink);

    std::unique_ptr<CZorShape> templateShape;
    LineBreakRuleRecord kinsoku;
    GUID masterId{};
    int pageType = 0;
    std::unique_ptr<Qel::Shape::ObjectDefaults> objectDefaults;
    Qel::Memory::SharePtr<Qel::Shape::Theme> theme;
    Qel::Shape::Color backgroundColor;
    int dirty = 1;
};

// A new page text context in place of the previous one, and the reader of
// text hyperlink records registered with the text model.
void StartPageTextServices();
// The context and its template shape go; the reader is unregistered.
void StopPageTextServices();
// The context while the services run (null otherwise).
PageTextContext* GetPageTextContext();
