// The builders of generated effect trees: a working record (CAttribute) in
// which an effect's generator sets the parameters of the next behaviour, and
// one builder per element of the timing tree that turns the record's current
// values into that element. A generated tree is a template: the effect's
// node has id 5, behaviours take ids from nodeId, every target names the
// placeholder shape "4", and the export puts the event's own values in
// their place (timingexport.h).
//
// Fields keep their values from one builder to the next until the generator
// changes them. Times are milliseconds; key times, scale points,
// acceleration, deceleration and iteration percentages are thousandths of a
// percent. Enumerations are positions in the schema's lists.
#pragma once

#include "ooxml/sdobject.h"
#include "platform/base/wintypes.h"

class CPartBase;

class CAttribute
{
public:
    CAttribute();
    virtual ~CAttribute() = default;
    CAttribute(const CAttribute&) = delete;
    CAttribute& operator=(const CAttribute&) = delete;

    // p:set's p:to: 1 a string (null: "visible"), 2 a scheme colour.
    int setValueKind = 1;
    const WCHAR* setString = nullptr;
    int setSchemeColor = 0;
    // The behaviour's p:cTn.
    unsigned nodeId = 6;
    OOXML::CST_TLTime dur;
    bool hasDecel = false;
    int decel = 0;
    bool hasAccel = false;
    int accel = 0;
    bool hasFill = true;
    int fill = 2; // hold
    const WCHAR* tmFilter = nullptr;
    int autoRev = 0;
    // The animated attribute; null writes an empty p:attrName (p:set names
    // the visibility).
    const WCHAR* attrName = nullptr;
    // The delay of the behaviour's start condition.
    OOXML::CST_TLTime delay;
    // p:anim.
    const WCHAR* to = nullptr;
    const WCHAR* from = nullptr;
    const WCHAR* by = nullptr;
    int calcmode = 1;  // discrete, lin, fmla
    int valueType = 1; // str, num, clr
    // p:animEffect.
    bool hasTransition = true;
    int transition = 0; // in, out, none
    const WCHAR* filter = nullptr;
    const WCHAR* prLst = nullptr;
    // p:cBhvr.
    int additiveBase = 0;
    bool hasOverride = false;
    int override = 1; // childStyle
    const WCHAR* rctx = nullptr;
    // p:animScale.
    bool hasScaleBy = false;
    int scaleByX = 0, scaleByY = 0;
    bool hasScaleFrom = false;
    int scaleFromX = 0, scaleFromY = 0;
    bool hasScaleTo = true;
    int scaleToX = 0, scaleToY = 0;
    // p:animMotion.
    int origin = 1; // parent, layout
    const WCHAR* path = nullptr;
    int pathEditMode = 0; // relative, fixed
    const WCHAR* ptsTypes = nullptr;
    // p:animRot, in 60000ths of a degree.
    int rotBy = 0;
    // p:animClr: a p:by offset (h, s, l or r, g, b), a p:to scheme colour.
    bool hasClrBy = false;
    bool hasClrTo = false;
    bool hasClrToDefault = true;
    int clrSpc = 0; // rgb, hsl
    const int* clrByValues = nullptr;
    int clrToSchemeColor = 0;
    // p:cmd: evt, call, verb; null writes "playFrom(0.0)".
    int cmdType = 1;
    const WCHAR* cmd = nullptr;
    // p:iterate: p:tmAbs (milliseconds) or p:tmPct.
    bool iterateAbsolute = false;
    int iterateInterval = 50000;
    // The end event the media builders are writing (scratch).
    int mediaEndEvent = 8;
    // The keys of a two-key p:anim: 0 float, 1 string, 2 scheme colour.
    int key1Kind = 0;
    int key1Time = 0;
    float key1Float = 0;
    const WCHAR* key1String = nullptr;
    int key1SchemeColor = 0;
    const WCHAR* key1Formula = nullptr;
    int key2Kind = 0;
    int key2Time = 0;
    float key2Float = 0;
    const WCHAR* key2String = nullptr;
    int key2SchemeColor = 0;
    // The latest lists made (for further keys and attribute names).
    OOXML::CSDObject* lastTavList = nullptr;
    OOXML::CSDObject* lastAttrNameList = nullptr;
};

// The effect's node: id 5, the preset, fill hold, grpId 0, clickEffect.
void WriteEffectPreset(OOXML::CSDObject* node, CAttribute& record, int presetId, int presetClass,
                       int presetSubtype);
// Its start condition at the record's delay, and an end on the next click
// for an event that lasts until then (the part's current event).
void WriteEffectConditions(OOXML::CSDObject* node, CPartBase* part, CAttribute& record);
// p:iterate by letter at the record's interval.
void WriteIterate(OOXML::CSDObject* node, CAttribute& record);
// The current event's sound: a p:cmd that stops the sounds playing, or a
// p:audio whose sound target is left for the export to fill from the
// event (nothing goes into the package here).
void AddEffectSound(OOXML::CSDObject* node, CPartBase* part);

// Behaviours, each appended to the child list.
OOXML::CSDObject* AddSetBehavior(OOXML::CSDObject* list, CAttribute& record);
// A colour value as the given colour (red in the low byte).
OOXML::CSDObject* AddSetBehaviorColor(OOXML::CSDObject* list, CAttribute& record, int colour);
OOXML::CSDObject* AddAnimBehavior(OOXML::CSDObject* list, CAttribute& record);
OOXML::CSDObject* AddAnimKeyBehavior(OOXML::CSDObject* list, CAttribute& record);
OOXML::CSDObject* AddAnimColorKeyBehavior(OOXML::CSDObject* list, CAttribute& record, int colour1,
                                          int colour2);
OOXML::CSDObject* AddAnimEffectBehavior(OOXML::CSDObject* list, CAttribute& record);
OOXML::CSDObject* AddAnimEffectBehaviorNoStart(OOXML::CSDObject* list, CAttribute& record);
OOXML::CSDObject* AddAnimScaleBehavior(OOXML::CSDObject* list, CAttribute& record);
OOXML::CSDObject* AddAnimMotionBehavior(OOXML::CSDObject* list, CAttribute& record);
OOXML::CSDObject* AddAnimRotBehavior(OOXML::CSDObject* list, CAttribute& record);
OOXML::CSDObject* AddAnimClrBehavior(OOXML::CSDObject* list, CAttribute& record);
OOXML::CSDObject* AddCmdBehavior(OOXML::CSDObject* list, CAttribute& record);
OOXML::CSDObject* AddAudioNodeTemplate(OOXML::CSDObject* list, CAttribute& record);
OOXML::CSDObject* AddVideoNodeTemplate(OOXML::CSDObject* list, CAttribute& record);
// The p:audio of the sample sound the program embeds ("cashreg.wav", related
// as "rid2"): started with time node 5, ended by the slide's stop of sounds.
OOXML::CSDObject* AddSampleSoundNode(OOXML::CSDObject* list, CAttribute& record);

// One key (1 or 2) more in a p:tavLst; a colour key as the given colour.
void AddAnimKey(int key, OOXML::CSDObject* tavList, CAttribute& record);
void AddAnimColorKey(OOXML::CSDObject* tavList, int key, CAttribute& record, int colour);
// One p:attrName more (the record's attribute).
void AddAttrName(CAttribute& record, OOXML::CSDObject* attrNameList);
