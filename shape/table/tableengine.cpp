/*
 * Holds what all tables of the process share: the style list, the pens, the pointers and the
 * factories for cell contents and actors. The constructor makes only the eraser pen; Init supplies
 * the rest and needs an initialised editor engine. Term drops the cursors, the draw pen and the
 * style list, after which Init can load them again. The table editor gets its cursors and actors
 * from here.
 */
#include "shape/table/tableengine.h"

#include "foundation/process/qelprocessobjectgetter.h"
#include "platform/ui/window.h"
#include "shape/core/fileutil.h"
#include "shape/editor/editorengine.h"
#include "shape/editor/editorresources.h"
#include "shape/form/contents.h"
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
    // Callers use the result without a null check, so a failed creation throws instead of
    // returning null.
    if (!engine) throw std::bad_alloc();
    return engine;
}

TableEngine::TableEngine()
{
    // An empty brush at 1/36 inch, twice the width of the draw pen: with 576 units per inch 16
    // units against 8. The shape engine is asked for its units here, so it must be available
    // first.
    m_eraserPen = UniquePtr<Pen>::Adopt(
        Pen::CreateWithBrush(UniquePtr<Brush>::Adopt(EmptyBrush::Create()), UnitsPerInch() / 36.0f,
                             Render::CompoundSingle, Render::DashSolid, Render::CapFlat, Render::JoinRound,
                             Render::ArrowNone, Render::ArrowSizeMediumMedium, Render::ArrowNone,
                             Render::ArrowSizeMediumMedium, Render::PenAlignCenter));
}

TableEngine::~TableEngine()
{
    m_cursors.clear();
    // Unlike Term, the destructor also gives up the contents factory and the eraser pen.
    m_contentsFactory.Release();
    m_eraserPen.Release();
    m_drawPen.Release();
    m_styleList.Release();
}

void TableEngine::Init(const SharePtr<TableStylesLoader>& loader, const CQelStringW& folder,
                       HMODULE resources, const SharePtr<ContentsFactory>& contents,
                       std::unique_ptr<TableActorFactory> actors)
{
    // Without an initialised editor engine the call returns silently and leaves every member as it
    // was. LoadCursors below relies on that engine's resources.
    if (!EditorEngine::Instance()->IsInitialized()) return;
    m_styleList = TableStyleList::Create(loader, Util::CombinePath(folder, CQelStringW(u"TableStyles.xml")));
    m_resourceModule = resources;
    m_initialised = true;
    m_drawPen = UniquePtr<Pen>::Adopt(Pen::Create(
        Color::FromScheme(Color::kTx1), UnitsPerInch() / 72.0f, Render::CompoundSingle, Render::DashSolid,
        Render::CapFlat, Render::JoinRound, Render::ArrowNone, Render::ArrowSizeMediumMedium,
        Render::ArrowNone, Render::ArrowSizeMediumMedium, Render::PenAlignCenter));
    if (contents.Get() != m_contentsFactory.Get()) m_contentsFactory = contents;
    // A null argument gives the default factory, so a factory is present after Init. One set
    // earlier through SetActorFactory is replaced.
    m_actorFactory = actors ? std::move(actors) : std::make_unique<TableActorFactory>();
    LoadCursors();
}

// The table's pointers: the text I-beam, then the cell selection, the row
// and column lines, the border pencil, moving and copying cells onto a
// table, and nowhere to drop. The window system's shapes serve where it has
// one; the others are the shape editor's pointer pictures of the same use
// (the nearest standard shape when a picture is missing).
void TableEngine::LoadCursors()
{
    // Cleared first so that a repeated Init does not append a second set. The order of the entries
    // is fixed, as GetCursor uses its index as the position in this list; a new pointer in the
    // middle would shift the ones after it.
    m_cursors.clear();
    const EditorResources* editor = EditorEngine::Instance()->GetResources();
    const auto standard = [](UINT id) { return Memory::SharedCursor(QelStandardCursor(id), false); };
    // The editor's picture, or the window system's nearest shape without it.
    const auto editorCursor = [editor, standard](int index, UINT fallback) {
        Memory::SharedCursor cursor = editor ? editor->GetCursorAt(index) : Memory::SharedCursor();
        return cursor.IsEmpty() ? standard(fallback) : cursor;
    };
    m_cursors.push_back(standard(QEL_IDC_IBEAM));          // text
    m_cursors.push_back(editorCursor(29, QEL_IDC_ARROW));  // selecting cells ("selecting within")
    m_cursors.push_back(standard(QEL_IDC_SIZENS));         // a row line
    m_cursors.push_back(standard(QEL_IDC_SIZEWE));         // a column line
    m_cursors.push_back(editorCursor(18, QEL_IDC_CROSS));  // drawing borders (freehand)
    m_cursors.push_back(editorCursor(5, QEL_IDC_SIZEALL)); // moving cells
    m_cursors.push_back(editorCursor(9, QEL_IDC_SIZEALL)); // copying cells
    m_cursors.push_back(standard(QEL_IDC_NO));             // nowhere to drop
}

Memory::SharedCursor TableEngine::GetCursor(int index) const
{
    // Eight pointers are loaded, so 0 to 7 are valid after Init. A negative index, 8 or more, or a
    // call before Init or after Term gives an empty cursor.
    if (!m_initialised || index < 0 || index >= int(m_cursors.size())) return Memory::SharedCursor();
    return m_cursors[size_t(index)];
}

void TableEngine::SetActorFactory(std::unique_ptr<TableActorFactory> actors)
{
    // Null restores the default factory, so the member is not left empty.
    m_actorFactory = actors ? std::move(actors) : std::make_unique<TableActorFactory>();
}

void TableEngine::Term()
{
    // The eraser pen stays, because only the constructor makes it and a later Init would not bring
    // it back.
    m_cursors.clear();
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
    // Before a resource module is set the name is empty, and callers have to cope with that.
    if (!m_resourceModule) return name;
    name.LoadString(m_resourceModule, kDefaultTableNameString);
    // Longer names are cut: of 300 characters the first 255 remain.
    if (name.GetLength() > 255) name = name.Left(255);
    return name;
}

const UniquePtr<Pen>& TableEngine::GetDrawPen() const
{
    // Returns a reference to the member itself, so it follows later changes. The draw pen is empty
    // before Init and after Term, while the eraser pen exists from construction.
    return m_eraserMode ? m_eraserPen : m_drawPen;
}

SharePtr<Contents> TableEngine::CreateCellContents(ContentsSite& cell) const
{
    // Without a contents factory the cell gets an empty pointer, which callers must check for.
    if (!m_contentsFactory.Get()) return SharePtr<Contents>();
    return SharePtr<Contents>::Adopt(m_contentsFactory->Create(cell));
}

float TableEngine::GetMinimumExtent() const
{
    // Half of 7/90 inch, never below zero: 576 units per inch give 44.8, halved to 22.4. The
    // product is worked out in double and narrowed to float only at the end.
    return float(std::max(0.0, double(UnitsPerInch()) * 7.0 / 90.0) / 2.0);
}

} // namespace Qel::Shape::Table
