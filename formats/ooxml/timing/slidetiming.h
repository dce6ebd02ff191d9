// The timing tree of a slide (p:timing) into the slide's animation timeline:
// the hand-off between the slide root and the timing import, and the
// importers of the tree's structure (time node lists, parallel, sequence
// and exclusive nodes, the common time node data that gives each level its
// role, start and end conditions, the build list).
//
// The walk counts nesting levels (timingimporter.h): click groups, with and
// after groups with the group's trigger, effects and their behaviours. What
// an effect receives from its own time node is effectnode.h; the values of
// behaviours, targets, media and iteration are timingvalues.h; motion paths
// motionpathimport.h.
//
// A part that cannot be read in part keeps the rest: an effect whose target,
// sound or text range cannot be read is dropped alone, a click group whose
// trigger shape is not on the page is dropped with its effects, and the
// part's status records the loss (PartLoadTimingFailed). Effects whose
// preset the program has no animation for stay with animation id 0 and keep
// their markup.
//
// The slide also keeps its p:timing as read with a copy of the timeline as
// read: while the timeline is unchanged (and every shape the markup names is
// on the slide), a save writes the markup back as read; otherwise the timing
// export writes the timeline (timingexport.h), each effect from its own tree
// as read where it can.
#pragma once

#include "document/pages/animationrecords.h"
#include "document/pages/baseslide.h"
#include "formats/ooxml/base/elementreaders.h"
#include "formats/ooxml/timing/timingimporter.h"

// The p:timing a file gave, kept with the timeline as the import left it.
class CKeptTimingMarkup final : public IZorKeptMarkup
{
public:
    explicit CKeptTimingMarkup(OOXML::CSDObjectPtr element) : m_element(std::move(element)) {}
    CKeptTimingMarkup(const CKeptTimingMarkup&) = delete;
    CKeptTimingMarkup& operator=(const CKeptTimingMarkup&) = delete;
    ~CKeptTimingMarkup() override;
    std::unique_ptr<IZorKeptMarkup> Clone() const override;
    const OOXML::CSDObject* Get() const { return m_element.get(); }
    // The timeline as read (null: the import kept none).
    const Stsa::AnimationTimeline* Snapshot() const { return m_snapshot.get(); }
    void SetSnapshot(std::unique_ptr<Stsa::AnimationTimeline> timeline);

private:
    OOXML::CSDObjectPtr m_element;
    std::unique_ptr<Stsa::AnimationTimeline> m_snapshot;
};

// The tree of one effect as a file gave it (its p:par), kept with its event
// with a copy of the event as the import left it: the export writes the tree
// as read while the event is unchanged, and takes it as the effect's
// template once the event is edited.
class CKeptEffectMarkup final : public IZorKeptMarkup
{
public:
    explicit CKeptEffectMarkup(OOXML::CSDObjectPtr element) : m_element(std::move(element)) {}
    CKeptEffectMarkup(const CKeptEffectMarkup&) = delete;
    CKeptEffectMarkup& operator=(const CKeptEffectMarkup&) = delete;
    ~CKeptEffectMarkup() override;
    std::unique_ptr<IZorKeptMarkup> Clone() const override;
    const OOXML::CSDObject* Get() const { return m_element.get(); }
    // The event as read (null until the import ends).
    const Stsa::AnimationEvent* Snapshot() const { return m_snapshot.get(); }
    // Keeps a copy of the event (without its kept markup).
    void TakeSnapshot(const Stsa::AnimationEvent& event);

private:
    OOXML::CSDObjectPtr m_element;
    std::unique_ptr<Stsa::AnimationEvent> m_snapshot;
};

// p:timing: p:tnLst at level 1, then p:bldLst.
class CZOR_SlideTiming : public CSDImportHelper<CZOR_SlideTiming>
{
public:
    // Starts the part's timing import state afresh with the timeline.
    CZOR_SlideTiming(OOXML::CSDObject* source, CPartBase* part, Stsa::AnimationTimeline& timeline);
    void RegisterHandlers() override;

private:
    int ReadTimeNodes(OOXML::CSDObject* e);
    int ReadBuildList(OOXML::CSDObject* e);
};

// p:tnLst, p:childTnLst, p:subTnLst: every time node at the list's level,
// the media nodes after the others. The p:set nodes of the list set its
// font style flags.
class CZOR_TimeNodeList : public CZOR_TimingImporter<CZOR_TimeNodeList>
{
public:
    using CZOR_TimingImporter::CZOR_TimingImporter;
    void RegisterHandlers() override;
    // The walk, then the font style of an effect's list (level 6) into the
    // current effect when it is a font style effect.
    int Run();
    // 0 none, 1 bold, 2 italic, 3 underline, 4 bold and italic, 5 bold and
    // underline, 6 italic and underline, 7 all three.
    int FontStyleCode() const;

    bool italic = false;
    bool bold = false;
    bool underline = false;

private:
    int OnParallel(OOXML::CSDObject* e);
    int OnSequence(OOXML::CSDObject* e);
    int OnExclusive(OOXML::CSDObject* e);
    int OnAnimate(OOXML::CSDObject* e);
    int OnAnimateColor(OOXML::CSDObject* e);
    int OnAnimateEffect(OOXML::CSDObject* e);
    int OnAnimateMotion(OOXML::CSDObject* e);
    int OnAnimateRotation(OOXML::CSDObject* e);
    int OnAnimateScale(OOXML::CSDObject* e);
    int OnCommand(OOXML::CSDObject* e);
    int OnSet(OOXML::CSDObject* e);
    int OnAudio(OOXML::CSDObject* e);
    int OnVideo(OOXML::CSDObject* e);
};

// p:par, p:excl: the p:cTn one level deeper.
class CZOR_TLTimeNodeParallel : public CZOR_TimingImporter<CZOR_TLTimeNodeParallel>
{
public:
    using CZOR_TimingImporter::CZOR_TimingImporter;
    void RegisterHandlers() override;

private:
    int OnCommonData(OOXML::CSDObject* e);
};

class CZOR_TLTimeNodeExclusive : public CZOR_TimingImporter<CZOR_TLTimeNodeExclusive>
{
public:
    using CZOR_TimingImporter::CZOR_TimingImporter;
    void RegisterHandlers() override;

private:
    int OnCommonData(OOXML::CSDObject* e);
};

// p:seq: the p:cTn one level deeper; the previous and next conditions of a
// sequence at level 4 or deeper.
class CZOR_TLTimeNodeSequence : public CZOR_TimingImporter<CZOR_TLTimeNodeSequence>
{
public:
    using CZOR_TimingImporter::CZOR_TimingImporter;
    void RegisterHandlers() override;

private:
    int OnCommonData(OOXML::CSDObject* e);
    int OnConditions(OOXML::CSDObject* e);
};

// p:cTn at its level: the level's step on its attributes, then the
// children (start and end conditions, p:endSync, p:iterate, child lists);
// a click group and an effect are finished when their p:cTn ends.
class CZOR_TLCommonTimeNodeData : public CZOR_TimingImporter<CZOR_TLCommonTimeNodeData>
{
public:
    using CZOR_TimingImporter::CZOR_TimingImporter;
    void RegisterHandlers() override;
    int Run();
    int OnIterate(OOXML::CSDObject* e);

private:
    int OnStartConditions(OOXML::CSDObject* e);
    int OnEndConditions(OOXML::CSDObject* e);
    int OnEndSync(OOXML::CSDObject* e);
    int OnChildTimeNodes(OOXML::CSDObject* e);
    int OnSubTimeNodes(OOXML::CSDObject* e);
    void BeginGroup();
    void EndGroup();
    void ReadGroupTrigger();
    void ReadMediaRepeat();
};

// p:stCondLst and the other condition lists: the sum of the conditions'
// delays (saturated).
class CZOR_TLTimeConditionList : public CZOR_TimingImporter<CZOR_TLTimeConditionList>
{
public:
    using CZOR_TimingImporter::CZOR_TimingImporter;
    void RegisterHandlers() override;
    int delaySum = 0;

private:
    int OnCondition(OOXML::CSDObject* e);
};

// p:cond, p:endSync: its delay (indefinite 0) and its target.
class CZOR_TLTimeCondition : public CZOR_TimingImporter<CZOR_TLTimeCondition>
{
public:
    using CZOR_TimingImporter::CZOR_TimingImporter;
    void RegisterHandlers() override;
    int Run();
    int delay = 0;

private:
    int OnTarget(OOXML::CSDObject* e);
};

// p:bldLst: the build entries of the paragraphs' shapes (p:bldP).
class CZOR_BuildList : public CSDImportHelper<CZOR_BuildList>
{
public:
    using CSDImportHelper::CSDImportHelper;
    void RegisterHandlers() override;

private:
    int OnBuildParagraph(OOXML::CSDObject* e);
};

class CZOR_TLBuildParagraph : public CSDImportHelper<CZOR_TLBuildParagraph>
{
public:
    using CSDImportHelper::CSDImportHelper;
    void RegisterHandlers() override;
    // The build entry, then the templates.
    int Run();

private:
    int OnTemplateList(OOXML::CSDObject* e);
};

class CZOR_TLTemplateList : public CSDImportHelper<CZOR_TLTemplateList>
{
public:
    using CSDImportHelper::CSDImportHelper;
    void RegisterHandlers() override;

private:
    int OnTemplate(OOXML::CSDObject* e);
};

// p:tmpl: its list starts again at level 1, so its nodes never take a role.
class CZOR_TLTemplate : public CSDImportHelper<CZOR_TLTemplate>
{
public:
    using CSDImportHelper::CSDImportHelper;
    void RegisterHandlers() override;

private:
    int OnTimeNodes(OOXML::CSDObject* e);
};

// p:timing into a new timeline that the slide keeps when it holds at least
// one click group; the markup is kept as read beside it.
int ImportSlideTiming(OOXML::CSDObject* element, CPartBase& part, CZorBaseSlide& page);
// The kept p:timing while the slide's timeline is as read, every shape the
// markup names is on the slide and it stores no sound of the package it came
// from; otherwise the slide's timeline written by the timing export (an
// empty p:timing for a timeline without groups).
int ExportSlideTiming(OOXML::CSDObject* root, CPartBase& part, CZorBaseSlide& page);
// The timeline written into a new p:timing of the root by the timing export;
// keepReadEffects 0 writes every effect from its event's values.
int WriteSlideTimeline(OOXML::CSDObject* root, CPartBase& part, CZorBaseSlide& page,
                       Stsa::AnimationTimeline& timeline, bool keepReadEffects = true);

void RegisterTimingReaders(PartElementReaders& readers);
void RegisterTimingWriters(PartElementWriters& writers);
