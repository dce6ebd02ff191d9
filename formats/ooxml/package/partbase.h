// CPartBase: one package part while it is imported or exported, as the
// element importers and exporters see it: the part's kind, its load status,
// its package part (for relationship look-ups and new parts), its name, the
// counter that numbers the shapes of its shape trees and its root element.
//
// The load status only grows: 0 clean, 1 an element of the part could not be
// read (the rest of the part is kept), 2 the part itself could not be read,
// 4 the timing tree of a slide could not be read.
#pragma once

#include "foundation/string/qelstring.h"
#include "platform/base/wintypes.h"

namespace OOXML {
class COOXMLPart;
class CSDObject;
} // namespace OOXML

enum PartLoadStatus : int
{
    PartLoadClean = 0,
    PartLoadChildFailed = 1,
    PartLoadPartFailed = 2,
    PartLoadTimingFailed = 4,
};

// Part kinds the element code tells apart.
enum PartKind : int
{
    PartKindPresentation = 0,
    PartKindSlideMaster = 1,
    PartKindSlideLayout = 2,
    PartKindSlide = 3,
    PartKindNotesMaster = 9,
    PartKindNotesSlide = 10,
    PartKindHandoutMaster = 11,
    PartKindDrawing = 16,
    PartKindOther = 99,
};

class CPartBase
{
public:
    CPartBase(int kind, OOXML::COOXMLPart* packagePart);
    virtual ~CPartBase();
    CPartBase(const CPartBase&) = delete;
    CPartBase& operator=(const CPartBase&) = delete;

    int GetKind() const { return m_kind; }
    OOXML::COOXMLPart* GetPackagePart() const { return m_packagePart; }
    // The part's name ("/ppt/slides/slide1.xml"); empty without a package part.
    CQelStringW GetName() const;
    // The root element of the package part (parsed on first use); null when
    // there is no package part or it holds no readable XML.
    OOXML::CSDObject* GetRootElement() const;

    int GetLoadStatus() const { return m_loadStatus; }
    // Raises the status to level when it is lower; a status is never lowered.
    void RaiseLoadStatus(int level);

    // Numbers the shapes of the part's shape trees (2 at creation).
    ULONG shapeIdCounter = 2;

private:
    int m_kind;
    OOXML::COOXMLPart* m_packagePart;
    int m_loadStatus = PartLoadClean;
};

// Imports the part's root element with a root importer made for it (whose
// source is that root element). A part without a readable root element of the
// importer's kind fails whole (status 2); a walk that lost an element only
// raises the status to 1, so what was read of the part stays. Returns the
// importer's result, 0 when there was no root.
template <class RootImporter>
int ImportPartRoot(CPartBase& part, RootImporter& rootImporter)
{
    if (!rootImporter.GetSource()) {
        part.RaiseLoadStatus(PartLoadPartFailed);
        return 0;
    }
    const int result = rootImporter.Import();
    if (!result) part.RaiseLoadStatus(PartLoadChildFailed);
    return result;
}
