// The importers below an effect that carry values: the eight behaviours and
// their common data, targets (shapes, text ranges, sounds), media nodes,
// value lists, variants and colours, and p:iterate. None interprets a
// behaviour as a behaviour: the effect is fixed by its preset, and a
// behaviour only gives what the effect's animation needs and cannot find
// elsewhere (a colour, a font name or style, a size, a command, the grow
// size, a sound, the target shape and text range, the text unit timing).
// Everything else is read past. Values go into the current effect; without
// one they are read and dropped.
#pragma once

#include "formats/ooxml/timing/timingimporter.h"
#include "foundation/string/qelstring.h"

// The colour of the element's first child (a DrawingML colour), resolved
// for the part's page (its theme and colour map): red | green << 8 | blue <<
// 16; 0 when there is none.
int ResolveAnimationColour(const OOXML::CSDObject* element, CPartBase* part);

// p:anim: its behaviour data and value list.
class CZOR_TLAnimateBehavior : public CZOR_TimingImporter<CZOR_TLAnimateBehavior>
{
public:
    using CZOR_TimingImporter::CZOR_TimingImporter;
    void RegisterHandlers() override;

private:
    int OnBehavior(OOXML::CSDObject* e);
    int OnValueList(OOXML::CSDObject* e);
};

// p:animClr: its behaviour data and the colour it goes to.
class CZOR_TLAnimateColorBehavior : public CZOR_TimingImporter<CZOR_TLAnimateColorBehavior>
{
public:
    using CZOR_TimingImporter::CZOR_TimingImporter;
    void RegisterHandlers() override;

private:
    int OnBehavior(OOXML::CSDObject* e);
    int OnBy(OOXML::CSDObject* e);
    int OnTo(OOXML::CSDObject* e);
};

// p:animEffect: its behaviour data and progress.
class CZOR_TLAnimateEffectBehavior : public CZOR_TimingImporter<CZOR_TLAnimateEffectBehavior>
{
public:
    using CZOR_TimingImporter::CZOR_TimingImporter;
    void RegisterHandlers() override;

private:
    int OnBehavior(OOXML::CSDObject* e);
    int OnProgress(OOXML::CSDObject* e);
};

// p:animMotion: its behaviour data, then its path (motionpathimport.h).
class CZOR_TLAnimateMotionBehavior : public CZOR_TimingImporter<CZOR_TLAnimateMotionBehavior>
{
public:
    using CZOR_TimingImporter::CZOR_TimingImporter;
    void RegisterHandlers() override;

private:
    int OnBehavior(OOXML::CSDObject* e);
};

// p:animRot: its behaviour data.
class CZOR_TLAnimateRotationBehavior : public CZOR_TimingImporter<CZOR_TLAnimateRotationBehavior>
{
public:
    using CZOR_TimingImporter::CZOR_TimingImporter;
    void RegisterHandlers() override;

private:
    int OnBehavior(OOXML::CSDObject* e);
};

// p:animScale: its behaviour data and the grow size (p:by).
class CZOR_TLAnimateScaleBehavior : public CZOR_TimingImporter<CZOR_TLAnimateScaleBehavior>
{
public:
    using CZOR_TimingImporter::CZOR_TimingImporter;
    void RegisterHandlers() override;

private:
    int OnBehavior(OOXML::CSDObject* e);
    int OnBy(OOXML::CSDObject* e);
};

// p:cmd: the media command or the stop of sounds, then its behaviour data.
class CZOR_TLCommandBehavior : public CZOR_TimingImporter<CZOR_TLCommandBehavior>
{
public:
    using CZOR_TimingImporter::CZOR_TimingImporter;
    void RegisterHandlers() override;
    int Run();

private:
    int OnBehavior(OOXML::CSDObject* e);
};

// p:set: its behaviour data; its p:to is kept for the list (slidetiming.h).
class CZOR_TLSetBehavior : public CZOR_TimingImporter<CZOR_TLSetBehavior>
{
public:
    using CZOR_TimingImporter::CZOR_TimingImporter;
    void RegisterHandlers() override;

private:
    int OnBehavior(OOXML::CSDObject* e);
    int OnTo(OOXML::CSDObject* e);
};

// p:cBhvr: the behaviour's p:cTn one level deeper, its target and attribute
// names.
class CZOR_TLCommonBehaviorData : public CZOR_TimingImporter<CZOR_TLCommonBehaviorData>
{
public:
    using CZOR_TimingImporter::CZOR_TimingImporter;
    void RegisterHandlers() override;

private:
    int OnCommonData(OOXML::CSDObject* e);
    int OnTarget(OOXML::CSDObject* e);
    int OnAttributeNames(OOXML::CSDObject* e);
};

class CZOR_TLTimeAnimateValueList : public CZOR_TimingImporter<CZOR_TLTimeAnimateValueList>
{
public:
    using CZOR_TimingImporter::CZOR_TimingImporter;
    void RegisterHandlers() override;

private:
    int OnValue(OOXML::CSDObject* e);
};

class CZOR_TLTimeAnimateValue : public CZOR_TimingImporter<CZOR_TLTimeAnimateValue>
{
public:
    using CZOR_TimingImporter::CZOR_TimingImporter;
    void RegisterHandlers() override;

private:
    int OnVariant(OOXML::CSDObject* e);
};

// p:to, p:progress, p:val: its string (p:strVal); its colour (p:clrVal)
// becomes the effect's first colour value, or its second once there is one.
class CZOR_TLAnimVariant : public CZOR_TimingImporter<CZOR_TLAnimVariant>
{
public:
    using CZOR_TimingImporter::CZOR_TimingImporter;
    void RegisterHandlers() override;
    CQelStringW text;

private:
    int OnString(OOXML::CSDObject* e);
    int OnColour(OOXML::CSDObject* e);
};

// p:audio, p:video: the common media node data.
class CZOR_TLMediaNodeAudio : public CZOR_TimingImporter<CZOR_TLMediaNodeAudio>
{
public:
    using CZOR_TimingImporter::CZOR_TimingImporter;
    void RegisterHandlers() override;

private:
    int OnMediaNode(OOXML::CSDObject* e);
};

class CZOR_TLMediaNodeVideo : public CZOR_TimingImporter<CZOR_TLMediaNodeVideo>
{
public:
    using CZOR_TimingImporter::CZOR_TimingImporter;
    void RegisterHandlers() override;

private:
    int OnMediaNode(OOXML::CSDObject* e);
};

// p:cMediaNode: its p:cTn one level deeper and its target.
class CZOR_TLCommonMediaNodeData : public CZOR_TimingImporter<CZOR_TLCommonMediaNodeData>
{
public:
    using CZOR_TimingImporter::CZOR_TimingImporter;
    void RegisterHandlers() override;

private:
    int OnCommonData(OOXML::CSDObject* e);
    int OnTarget(OOXML::CSDObject* e);
};

// p:tgtEl: a sound or a shape target.
class CZOR_TLTimeTargetElement : public CZOR_TimingImporter<CZOR_TLTimeTargetElement>
{
public:
    using CZOR_TimingImporter::CZOR_TimingImporter;
    void RegisterHandlers() override;

private:
    int OnSound(OOXML::CSDObject* e);
    int OnShape(OOXML::CSDObject* e);
};

// p:spTgt: the shape must be on the page; the first behaviour's target is
// the effect's shape; a media node's target gets the media repeats; a text
// target names a paragraph range of the shape's text.
class CZOR_TLShapeTargetElement : public CZOR_TimingImporter<CZOR_TLShapeTargetElement>
{
public:
    using CZOR_TimingImporter::CZOR_TimingImporter;
    void RegisterHandlers() override;
    int Run();

private:
    int OnText(OOXML::CSDObject* e);
    int OnGraphic(OOXML::CSDObject* e);
};

// p:txEl: a paragraph range (p:pRg) or a character range (p:charRg) of the
// effect's shape's text. A range that the text does not have, or without its
// start or end, fails (the effect is dropped).
class CZOR_TLTextTargetElement : public CZOR_TimingImporter<CZOR_TLTextTargetElement>
{
public:
    using CZOR_TimingImporter::CZOR_TimingImporter;
    void RegisterHandlers() override;
    // 1 with the paragraph index and character range in the effect's bag;
    // paragraphs outside the text give -1 (the whole text); 0 when the
    // shape, its text or the range's ends are missing or the range runs
    // backwards.
    int ReadParagraphRange(OOXML::CSDObject* e);
    // 1 for a range of the shape's characters (the effect keeps the whole
    // shape); 0 otherwise.
    int ReadCharacterRange(OOXML::CSDObject* e);
};

// p:iterate into the current effect: the text unit (by element 0, word 1,
// letter 2) and the interval between units: p:tmPct in percent of the
// unit's duration (thousandths / 1000, fraction dropped), p:tmAbs in
// milliseconds, turned into the unit delay's own unit when the effect's
// animation and duration are known (effectnode.h).
class CZOR_TLIterateData : public CZOR_TimingImporter<CZOR_TLIterateData>
{
public:
    using CZOR_TimingImporter::CZOR_TimingImporter;
    void RegisterHandlers() override;
    // Without a current effect the element is skipped (1).
    int ImportWithAttributes();
    int OnTimeAbsolute(OOXML::CSDObject* e);
    int OnTimePercentage(OOXML::CSDObject* e);
};
