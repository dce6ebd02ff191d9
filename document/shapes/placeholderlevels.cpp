// What a placeholder's text takes level by level: paragraph properties,
// fonts, brushes and bullet pictures from the placeholder itself, its parent
// placeholder and the master's text styles.
#include "document/shapes/placeholder.h"

#include <cmath>

#include "document/model/doctextbody.h"
#include "document/model/textservices.h"
#include "document/shapes/hyperlinkinfo.h"
#include "document/shapes/placeholdermenu.h"
#include "document/shapes/shapefactory.h"
#include "document/shapes/slideimage.h"
#include "document/shapes/userextension.h"
#include "document/shapes/zorshape.h"
#include "shape/form/formdata.h"
#include "shape/form/shape.h"
#include "shape/form/shapeengine.h"
#include "shape/render/pathmodel.h"
#include "shape/style/brush.h"
#include "shape/style/effectlist.h"
#include "shape/style/pen.h"
#include "shape/style/scene3d.h"
#include "shape/style/shapesurface.h"
#include "shape/style/solidbrush.h"
#include "shape/style/style.h"

#include <stdexcept>

using namespace Qel::Shape;
using Qel::Memory::SharePtr;
using Qel::Memory::UniquePtr;

namespace {

// The level query of the master's text styles, bound to the page's master
// before it is asked: its levels name face sets under the key the page's
// texts read them under.
template <class Query>
IQelParameterSet* AskStyles(IZorTextStyles* styles, IZorPlaceholderPage* page, Query query)
{
    if (!styles) return nullptr;
    if (page) styles->BindToMaster(page->GetMasterId());
    return query(*styles);
}

// The inherited part of a level query: the parent placeholder's answer, else
// the master's text styles; 1 when something was inherited.
template <class AskParent, class AskLevel>
int InheritLevel(CZorPlaceholder& self, CQelParameterSet& inherited, AskParent askParent, AskLevel askStyles)
{
    if (CZorPlaceholder* parent = self.GetParentPlaceholder()) return askParent(*parent, inherited);
    IQelParameterSet* set = AskStyles(self.GetInheritedTextStyles(), self.GetPage(), askStyles);
    inherited = set;
    if (!set) return 0;
    set->Release();
    return 1;
}

} // namespace

int CZorPlaceholder::GetLevelParagraphProperties(int level, CQelParameterSet& inOut, int32_t& value)
{
    CQelParameterSet inherited;
    int32_t inheritedValue = 0;
    const int result = InheritLevel(
        *this, inherited,
        [&](CZorPlaceholder& p, CQelParameterSet& out) {
            return p.GetLevelParagraphProperties(level, out, inheritedValue);
        },
        [&](IZorTextStyles& s) { return s.GetLevelParagraph(level, inheritedValue); });
    int32_t ownValue = 0;
    InnerShape()->GetOwnLevelProperties(CZorShape::LevelPart::Paragraph, level, inOut, ownValue);
    value = ownValue != 0 ? ownValue : inheritedValue;
    MergeParameterSets(inOut, inherited);
    return result;
}

int CZorPlaceholder::GetLevelFont(int level, CQelParameterSet& inOut)
{
    CQelParameterSet inherited;
    const int result = InheritLevel(
        *this, inherited,
        [&](CZorPlaceholder& p, CQelParameterSet& out) { return p.GetLevelFont(level, out); },
        [&](IZorTextStyles& s) { return s.GetLevelFont(level); });
    int32_t unused = 0;
    InnerShape()->GetOwnLevelProperties(CZorShape::LevelPart::Font, level, inOut, unused);
    if (m_page) MergeFaceClasses(inOut, inherited.Get(), m_page->GetMasterId());
    MergeParameterSets(inOut, inherited);
    return result;
}

int CZorPlaceholder::GetLevelBrush(int level, CQelParameterSet& inOut)
{
    CQelParameterSet inherited;
    const int result = InheritLevel(
        *this, inherited,
        [&](CZorPlaceholder& p, CQelParameterSet& out) { return p.GetLevelBrush(level, out); },
        [&](IZorTextStyles& s) { return s.GetLevelBrush(level); });
    int32_t unused = 0;
    InnerShape()->GetOwnLevelProperties(CZorShape::LevelPart::Brush, level, inOut, unused);
    // An own fill is never completed item by item.
    if (!inOut || inOut->GetCount() == 0) MergeParameterSets(inOut, inherited);
    return result;
}

int CZorPlaceholder::GetLevelBulletPicture(int level, CZorTextBrush& out)
{
    const int own = InnerShape()->GetOwnLevelBulletPicture(level, out);
    if (own >= 0) return own;
    if (CZorPlaceholder* parent = GetParentPlaceholder()) return parent->GetLevelBulletPicture(level, out);
    IZorTextStyles* styles = GetInheritedTextStyles();
    return styles ? styles->GetLevelBulletPicture(level, out) : -1;
}
