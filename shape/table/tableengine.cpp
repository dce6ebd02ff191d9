#include "shape/table/tableengine.h"

#include "foundation/process/qelprocessobjectgetter.h"
#include "shape/editor/editorengine.h"
#include "shape/form/contents.h"
#include "shape/form/fileutil.h"
#include "shape/form/shapeengine.h"
#include "shape/style/brush.h"
#include "shape/style/color.h"
#include "shape/style/pen.h"

#include <algorithm>
#include <new>

namespace Qel::Shape::Table {

using Memory::SharePtr;
using Memory::UniquePtr;

namespace {

constexpr UINT kDefaultTableNameString = 24767;

float UnitsPerInch()
{
    return ShapeEngine::Instance()->unitsPerInch;
}

} // namespace

TableEngine* TableEngine::Instance()
{
    static CQelProcessObjectGetter getter(u"Qel_Table_Engine", &QelNewProcessObject<TableEngine>,
                                          &QelDeleteProcessObject<TableEngine>);
    auto* engine = static_cast<TableEngine*>(getter.Get());
    if (!engine) throw std::bad_alloc();
    return engine;
}

TableEngine::TableEngine()
{
    m_eraserPen = UniquePtr<Pen>::Adopt(
        Pen::CreateWithBrush(UniquePtr<Brush>::Adopt(EmptyBrush::Create()), UnitsPerInch() / 36.0f,
                             Render::CompoundSingle, Render::DashSolid, Render::CapFlat, Render::JoinRound,
                             Render::ArrowNone, Render::ArrowSizeMediumMedium, Render::ArrowNone,
                             Render::ArrowSizeMediumMedium, Render::PenAlignCenter));
}

TableEngine::~TableEngine()
{
    m_contentsFactory.Release();
    m_eraserPen.Release();
    m_drawPen.Release();
    m_styleList.Release();
}

void TableEngine::Init(const SharePtr<TableStylesLoader>& loader, const CQelStringW& folder,
                       HMODULE resources, const SharePtr<ContentsFactory>& contents,
                       std::unique_ptr<TableActorFactory> actors)
{
    if (!EditorEngine::Instance()->IsInitialized()) return;
    m_styleList = TableStyleList::Create(loader, Util::CombinePath(folder, CQelStringW(u"TableStyles.xml")));
    m_resourceModule = resources;
    m_initialised = true;
    m_drawPen = UniquePtr<Pen>::Adopt(Pen::Create(
        Color::FromScheme(Color::kTx1), UnitsPerInch() / 72.0f, Render::CompoundSingle, Render::DashSolid,
        Render::CapFlat, Render::JoinRound, Render::ArrowNone, Render::ArrowSizeMediumMedium,
        Render::ArrowNone, Render::ArrowSizeMediumMedium, Render::PenAlignCenter));
    if (contents.Get() != m_contentsFactory.Get()) m_contentsFactory = contents;
    m_actorFactory = actors ? std::move(actors) : std::make_unique<TableActorFactory>();
}

void TableEngine::SetActorFactory(std::unique_ptr<TableActorFactory> actors)
{
    m_actorFactory = actors ? std::move(actors) : std::make_unique<TableActorFactory>();
}

void TableEngine::Term()
{
    m_drawPen.Release();
    m_styleList.Release();
    m_initialised = false;
}

void TableEngine::SetStyleList(const TableStyleListPtr& list)
{
    m_styleList = list;
}

CQelStringW TableEngine::GetDefaultTableName() const
{
    CQelStringW name;
    if (!m_resourceModule) return name;
    name.LoadString(m_resourceModule, kDefaultTableNameString);
    if (name.GetLength() > 255) name = name.Left(255);
    return name;
}

const UniquePtr<Pen>& TableEngine::GetDrawPen() const
{
    return m_eraserMode ? m_eraserPen : m_drawPen;
}

SharePtr<Contents> TableEngine::CreateCellContents(ContentsSite& cell) const
{
    if (!m_contentsFactory.Get()) return SharePtr<Contents>();
    return SharePtr<Contents>::Adopt(m_contentsFactory->Create(cell));
}

float TableEngine::GetMinimumExtent() const
{
    return float(std::max(0.0, double(UnitsPerInch()) * 7.0 / 90.0) / 2.0);
}

} // namespace Qel::Shape::Table
