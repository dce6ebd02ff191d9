// The base of the timing importers: an element importer of the import engine
// with the import level of its element. Every time node and every p:cTn
// under p:timing/p:tnLst has a level, and each level one role, fitted to
// the usual shape of a timing tree:
//   1 the list of p:timing, 2 the root node, 3 a sequence or a media node
//   of the root (its start conditions, a media node's repeats), 4 a click
//   group, 5 a with or after group (the click group's trigger), 6 an effect,
//   7 a behaviour or media node inside an effect (the effect's duration).
// A time node takes the level of the list that holds it, its p:cTn that
// level plus 1, a child list the level of its p:cTn.
#pragma once

#include "formats/ooxml/base/animationinfo.h"
#include "formats/ooxml/base/importhelper.h"

// The timing import state of the part; null without a part.
CAnimationInfo* TimingInfo(CPartBase* part);
// Something of the timing could not be read: while an effect is read, the
// effect is dropped when it ends (the rest of the timeline stays), and the
// part's status records the loss.
void ReportTimingFailure(CPartBase* part);

template <class T>
class CZOR_TimingImporter : public CSDImportHelper<T>
{
public:
    CZOR_TimingImporter(OOXML::CSDObject* source, CPartBase* part, int level = 0)
        : CSDImportHelper<T>(source, part), m_level(level)
    {}
    int GetLevel() const { return m_level; }

protected:
    CAnimationInfo* Info() const { return TimingInfo(this->GetPart()); }

    int m_level;
};
