// The process-wide table engine ("Qel_Table_Engine"): the one table style
// list of the process (the built-in styles, read from "TableStyles.xml" on
// the first look-up, and the styles documents bring), the resource module of
// the default table name, the pens of the border-drawing tool and the factory
// that makes the text of new cells.
#pragma once

#include "foundation/memory/sharedcursor.h"
#include "foundation/memory/shareptr.h"
#include "foundation/memory/uniqueptr.h"
#include "foundation/process/qelprocessobjectgetter.h"
#include "foundation/string/qelstring.h"
#include "platform/base/wintypes.h"
#include "shape/table/style/tablestylelist.h"
#include "shape/table/tableactor.h"

#include <memory>
#include <vector>

namespace Qel::Shape {
class Contents;
class ContentsFactory;
class ContentsSite;
class Pen;
} // namespace Qel::Shape

namespace Qel::Shape::Table {

class TableEngine
{
public:
    // The engine, created on first use.
    static TableEngine* Instance();

    TableEngine(const TableEngine&) = delete;
    TableEngine& operator=(const TableEngine&) = delete;
    ~TableEngine();

    // At start-up, after the editor engine (without it nothing happens): a
    // new style list over "TableStyles.xml" of the folder read by the loader,
    // the resource module, the draw pen (1 pt, text colour tx1) and the
    // contents factory (a different one replaces the engine's), and the
    // actor factory (the library's own when none is given).
    void Init(const Memory::SharePtr<TableStylesLoader>& loader, const CQelStringW& folder, HMODULE resources,
              const Memory::SharePtr<ContentsFactory>& contents,
              std::unique_ptr<TableActorFactory> actors = nullptr);
    // At shut-down: the draw pen and the style list go; the eraser pen, the
    // factory and the cell-guides flag stay.
    void Term();

    bool IsInitialized() const { return m_initialised; }
    const TableStyleListPtr& GetStyleList() const { return m_styleList; }
    // Nothing when it is the list already held.
    void SetStyleList(const TableStyleListPtr& list);

    // String 24767 of the resource module (at most 255 characters); empty
    // when missing.
    CQelStringW GetDefaultTableName() const;

    // The eraser pen in eraser mode, else the draw pen.
    const Memory::UniquePtr<Pen>& GetDrawPen() const;
    void SetDrawPen(const Memory::UniquePtr<Pen>& pen) { m_drawPen = pen; }
    bool IsEraserMode() const { return m_eraserMode; }
    void SetEraserMode(bool on) { m_eraserMode = on; }

    // New contents for a cell from the factory; empty without a factory.
    [[nodiscard]] Memory::SharePtr<Contents> CreateCellContents(ContentsSite& cell) const;
    const Memory::SharePtr<ContentsFactory>& GetContentsFactory() const { return m_contentsFactory; }

    // The snap distance of the table operations: units per inch x 7/90,
    // halved (35560 at 914400 units per inch).
    float GetMinimumExtent() const;
    // The factory of the actors through which editors change tables; never
    // null.
    TableActorFactory& GetActorFactory() const { return *m_actorFactory; }
    // The application's factory in place of the one held (the library's
    // own when null); Init puts the given one or the library's back.
    void SetActorFactory(std::unique_ptr<TableActorFactory> actors);

    // A new handle to table cursor index (kTableCursorText and the others of
    // tabletrackers.h, eight in all); empty before Init, after Term and past
    // the end.
    Memory::SharedCursor GetCursor(int index) const;
    static constexpr int kCursorCount = 8;

    // Whether an edited table shows its cell guides.
    bool ShowsCellGuides() const { return m_cellGuides; }

private:
    // Made and destroyed only by the process-object getter of Instance().
    friend void* QelNewProcessObject<TableEngine>();
    friend void QelDeleteProcessObject<TableEngine>(void*);
    TableEngine();
    void LoadCursors();

    TableStyleListPtr m_styleList;
    bool m_initialised = false;
    HMODULE m_resourceModule = nullptr;
    std::vector<Memory::SharedCursor> m_cursors;
    bool m_cellGuides = true;
    Memory::UniquePtr<Pen> m_drawPen;
    Memory::UniquePtr<Pen> m_eraserPen;
    bool m_eraserMode = false;
    Memory::SharePtr<ContentsFactory> m_contentsFactory;
    std::unique_ptr<TableActorFactory> m_actorFactory = std::make_unique<TableActorFactory>();
};

} // namespace Qel::Shape::Table
