// The timing tree of a slide (p:timing): the hand-off between the slide root
// and the timing import and export, and the iterate settings of a time node
// (p:iterate: the effect played over its text by element, word or letter,
// with the interval between the pieces).
//
// The import and export of the time nodes and build lists themselves (the
// effects, their conditions and behaviours) are not built yet: the walk
// below reads the iterate elements of the common time node data into the
// event the import is filling and makes no animation groups, so a slide
// read today gets no timeline; it keeps its p:timing as read instead, which
// is written back unchanged while the slide has no timeline of its own and
// every shape the markup names is still on the slide. A timeline is written
// as its root node.
#pragma once

#include "formats/ooxml/base/elementreaders.h"
#include "formats/ooxml/base/importhelper.h"

namespace Stsa {
class AnimationTimeline;
}

// p:timing of a slide into a timeline.
class CZOR_SlideTiming : public CSDImportHelper<CZOR_SlideTiming>
{
public:
    // Hands the timeline to the part's timing import state.
    CZOR_SlideTiming(OOXMLElement* source, CPartBase* part, Stsa::AnimationTimeline& timeline);
    void RegisterHandlers() override;

private:
    int ReadTimeNodes(OOXMLElement* e);
    int ReadBuildList(OOXMLElement* e);

    Stsa::AnimationTimeline& m_timeline;
};

// p:cTn: the common data of a time node; its p:iterate goes to the event
// being filled, its child time nodes are walked.
class CZOR_TLCommonTimeNodeData : public CSDImportHelper<CZOR_TLCommonTimeNodeData>
{
public:
    using CSDImportHelper::CSDImportHelper;
    void RegisterHandlers() override;
    int OnIterate(OOXMLElement* e);

private:
    int OnChildTimeNodes(OOXMLElement* e);
};

// p:iterate into the part's current animation event.
class CZOR_TLIterateData : public CSDImportHelper<CZOR_TLIterateData>
{
public:
    using CSDImportHelper::CSDImportHelper;
    void RegisterHandlers() override;
    // The type (by element 0, word 1, letter 2) into the current event, then
    // the interval children; a failed walk raises the part's status to 4.
    // Without a current event the element is skipped (1).
    int ImportWithAttributes();
    // p:tmAbs: the interval in milliseconds (indefinite: 1000).
    int OnTimeAbsolute(OOXMLElement* e);
    // p:tmPct: the percentage (thousandths) / 1000, fraction dropped; 0 for none.
    int OnTimePercentage(OOXMLElement* e);
};

// p:timing into a new timeline that the slide keeps when it holds at least
// one animation group; a failed import raises the status to 4 and drops it.
// Without a timeline the slide keeps a copy of the element.
int ImportSlideTiming(OOXMLElement* element, CPartBase& part, CZorBaseSlide& page);
// p:timing of a slide that has a timeline, else the kept copy when every
// shape it names (spid) is on the slide.
int ExportSlideTiming(OOXMLElement* root, CPartBase& part, CZorBaseSlide& page);

void RegisterTimingReaders(PartElementReaders& readers);
void RegisterTimingWriters(PartElementWriters& writers);
