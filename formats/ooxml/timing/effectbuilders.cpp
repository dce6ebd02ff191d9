/*
 * Turns the current values of a CAttribute record into elements of the slide timing tree. Many
 * public builders only hand over to shared frames for sets, animations, filter effects and media,
 * and the behaviour frames meet in WriteBehaviorCommon, which writes the time node, target and
 * attribute name. Elements are appended to the caller's list, and null is returned when there is
 * no list. The record is also an output: some builders change its delay, attribute name, end event
 * or latest lists, and the next builder sees those changes. Nothing here advances nodeId, so the
 * generator must do it between behaviours.
 */
#include "formats/ooxml/timing/effectbuilders.h"

#include "document/pages/animationrecords.h"
#include "formats/ooxml/timing/timingexport.h"
#include "ooxml/ooxmlids.h"

#include <cstdio>
#include <string>

namespace El = OOXML::El;
namespace At = OOXML::At;
using OOXML::CSDObject;

namespace EffectBuildersImpl {

// A null element is ignored, so callers can pass the result of SetChild straight in.
void SetNumber(CSDObject* e, DWORD attribute, long long value)
{
    if (e) e->SetAttributeText(attribute, std::to_string(value));
}

void SetZeroDelay(CSDObject* condition)
{
    OOXML::CST_TLTime zero;
    zero.SetunsignedInt(0);
    if (condition) condition->SetTLTime(At::delay, zero);
}

// The colour has red in its low byte while the attribute wants red first, so the bytes are written
// in reverse: 0xC08040 becomes "4080C0". The buffer takes six digits and the terminator.
void WriteRgb(CSDObject* parent, int colour)
{
    CSDObject* rgb = parent ? parent->SetChild(El::a_srgbClr) : nullptr;
    if (!rgb) return;
    char hex[8];
    std::snprintf(hex, sizeof hex, "%02X%02X%02X", colour & 0xFF, (colour >> 8) & 0xFF,
                  (colour >> 16) & 0xFF);
    rgb->SetAttributeText(At::val, hex);
}

void WriteScheme(CSDObject* parent, int value)
{
    if (CSDObject* scheme = parent ? parent->SetChild(El::a_schemeClr) : nullptr)
        scheme->SetEnum(At::val, value);
}

// A condition on the slide (p:tgtEl/p:sldTgt).
CSDObject* AddSlideCondition(CSDObject* list, const char* event)
{
    CSDObject* condition = list ? list->AddChild(El::p_cond) : nullptr;
    if (!condition) return nullptr;
    condition->SetAttributeText(At::evt, event);
    SetZeroDelay(condition);
    if (CSDObject* target = condition->SetChild(El::p_tgtEl)) target->SetChild(El::p_sldTgt);
    return condition;
}

// The common behaviour frame: p:cBhvr with its p:cTn, start condition,
// placeholder target and attribute name.
CSDObject* WriteBehaviorCommon(CSDObject* behaviour, CAttribute& record, bool withStart, bool withName)
{
    CSDObject* data = behaviour ? behaviour->SetChild(El::p_cBhvr) : nullptr;
    if (!data) return nullptr;
    if (record.rctx) data->SetString(At::rctx, record.rctx);
    if (record.additiveBase) data->SetAttributeText(At::additive, "base");
    if (record.hasOverride) data->SetEnum(At::override, record.override);
    CSDObject* node = data->SetChild(El::p_cTn);
    SetNumber(node, At::id, record.nodeId);
    node->SetTLTime(At::dur, record.dur);
    if (record.tmFilter) node->SetString(At::tmFilter, record.tmFilter);
    if (record.hasDecel) SetNumber(node, At::decel, record.decel);
    if (record.hasAccel) SetNumber(node, At::accel, record.accel);
    if (record.hasFill) node->SetEnum(At::fill, record.fill);
    if (record.autoRev) node->SetBool(At::autoRev, TRUE);
    // Without a start condition the record's delay is not used at all; only
    // AddAnimEffectBehaviorNoStart asks for that.
    if (withStart)
        if (CSDObject* condition = node->SetChild(El::p_stCondLst)->AddChild(El::p_cond))
            condition->SetTLTime(At::delay, record.delay);
    if (CSDObject* target = data->SetChild(El::p_tgtEl)->SetChild(El::p_spTgt))
        target->SetAttributeText(At::spid, "4");
    // The list is remembered so that the generator can add a second name to the same behaviour:
    // change attrName, then call AddAttrName with lastAttrNameList. Behaviours written without a
    // name leave the list of an earlier one in the record.
    if (withName) {
        record.lastAttrNameList = data->SetChild(El::p_attrNameLst);
        AddAttrName(record, record.lastAttrNameList);
    }
    return data;
}

// The key's kind in the record decides which element is written. A given colour counts only for
// kind 2; with kind 0 or 1 it is ignored. An unknown kind leaves an empty p:val.
void WriteKeyValue(CSDObject* tav, CAttribute& record, int key, bool colourGiven, int colour)
{
    CSDObject* value = tav ? tav->SetChild(El::p_val) : nullptr;
    if (!value) return;
    const int kind = key == 1 ? record.key1Kind : record.key2Kind;
    switch (kind) {
    case 0: {
        CSDObject* number = value->SetChild(El::p_fltVal);
        if (number) number->SetDouble(At::val, key == 1 ? record.key1Float : record.key2Float);
        break;
    }
    case 1: {
        const WCHAR* text = key == 1 ? record.key1String : record.key2String;
        if (CSDObject* string = value->SetChild(El::p_strVal)) string->SetString(At::val, text ? text : u"");
        break;
    }
    case 2: {
        CSDObject* colourValue = value->SetChild(El::p_clrVal);
        if (colourGiven)
            WriteRgb(colourValue, colour);
        else
            WriteScheme(colourValue, key == 1 ? record.key1SchemeColor : record.key2SchemeColor);
        break;
    }
    default:
        break;
    }
}

// Any key other than 1 takes the fields of key 2. Times are thousandths of a percent, so a key
// halfway through has time 50000. The formula exists for key 1 alone.
void AddKey(int key, CSDObject* tavList, CAttribute& record, bool colourGiven, int colour)
{
    CSDObject* tav = tavList ? tavList->AddChild(El::p_tav) : nullptr;
    if (!tav) return;
    OOXML::CST_TLTimeAnimateValueTime time;
    time.SetPositiveFixedPercentage(key == 1 ? record.key1Time : record.key2Time);
    tav->SetTLTimeAnimateValueTime(At::tm, time);
    if (key == 1 && record.key1Formula) tav->SetString(At::fmla, record.key1Formula);
    WriteKeyValue(tav, record, key, colourGiven, colour);
}

// Shared by the plain and the keyed animations. It writes no key list; the keyed builders add
// p:tavLst after it returns, which puts the list behind p:cBhvr as the schema orders them.
CSDObject* AnimFrame(CSDObject* list, CAttribute& record)
{
    CSDObject* anim = list ? list->AddChild(El::p_anim) : nullptr;
    if (!anim) return nullptr;
    if (record.from) anim->SetString(At::from, record.from);
    if (record.to) anim->SetString(At::to, record.to);
    if (record.by) anim->SetString(At::by, record.by);
    anim->SetEnum(At::calcmode, record.calcmode);
    anim->SetEnum(At::valueType, record.valueType);
    WriteBehaviorCommon(anim, record, true, true);
    return anim;
}

CSDObject* SetFrame(CSDObject* list, CAttribute& record, bool colourGiven, int colour)
{
    CSDObject* set = list ? list->AddChild(El::p_set) : nullptr;
    if (!set) return nullptr;
    // The default is stored in the record, not just written. A later behaviour therefore also
    // names style.visibility unless the generator sets attrName again.
    if (!record.attrName) record.attrName = u"style.visibility";
    WriteBehaviorCommon(set, record, true, true);
    CSDObject* to = set->SetChild(El::p_to);
    // A null string is replaced by "visible" in the output only; the record keeps its null. A kind
    // other than 1 or 2 leaves p:to empty.
    if (record.setValueKind == 1) {
        if (CSDObject* string = to->SetChild(El::p_strVal))
            string->SetString(At::val, record.setString ? record.setString : u"visible");
    } else if (record.setValueKind == 2) {
        CSDObject* value = to->SetChild(El::p_clrVal);
        if (colourGiven)
            WriteRgb(value, colour);
        else
            WriteScheme(value, record.setSchemeColor);
    }
    return set;
}

// Builds p:audio or p:video according to kind. It does not go through WriteBehaviorCommon, because
// media nodes hold their time node and target in p:cMediaNode; the record's duration, acceleration
// and attribute name are not written.
CSDObject* MediaFrame(CSDObject* list, CAttribute& record, DWORD kind)
{
    CSDObject* media = list ? list->AddChild(kind) : nullptr;
    CSDObject* data = media ? media->SetChild(El::p_cMediaNode) : nullptr;
    if (!data) return nullptr;
    CSDObject* node = data->SetChild(El::p_cTn);
    SetNumber(node, At::id, record.nodeId);
    node->SetEnum(At::fill, record.fill);
    node->SetBool(At::display, FALSE);
    // An indefinite delay means the media does not start by itself at a set time. This overwrites
    // the generator's delay, and the loop below then sets it to 0, so a delay meant for the next
    // behaviour must be set after this call.
    record.delay.SetTLTimeIndefinite();
    if (CSDObject* condition = node->SetChild(El::p_stCondLst)->AddChild(El::p_cond))
        condition->SetTLTime(At::delay, record.delay);
    CSDObject* ends = node->SetChild(El::p_endCondLst);
    static const struct
    {
        int event;
        const char* name;
    } kEnds[] = {{8, "onNext"}, {9, "onPrev"}, {10, "onStopAudio"}};
    for (const auto& end : kEnds) {
        // Video gets no end on the stop of sounds. Breaking out relies on that entry being last in
        // the table. Afterwards mediaEndEvent is 10 for audio and 9 for video.
        if (kind == El::p_video && end.event == 10) break;
        record.mediaEndEvent = end.event;
        record.delay.SetunsignedInt(0);
        AddSlideCondition(ends, end.name);
    }
    if (CSDObject* target = data->SetChild(El::p_tgtEl)->SetChild(El::p_spTgt))
        target->SetAttributeText(At::spid, "4");
    return media;
}

} // namespace EffectBuildersImpl

// These two members are class types without initialisers in the declaration, so their starting
// values are set here: a duration of 1 millisecond and no delay.
CAttribute::CAttribute()
{
    dur.SetunsignedInt(1);
    delay.SetunsignedInt(0);
}

void WriteEffectPreset(CSDObject* node, CAttribute& record, int presetId, int presetClass, int presetSubtype)
{
    using EffectBuildersImpl::SetNumber;
    if (!node) return;
    // The sound builders refer to the effect by this number in their p:tn elements, so a change
    // here must be made there as well.
    SetNumber(node, At::id, 5);
    SetNumber(node, At::presetID, presetId);
    node->SetEnum(At::presetClass, presetClass);
    SetNumber(node, At::presetSubtype, presetSubtype);
    node->SetAttributeText(At::fill, "hold");
    SetNumber(node, At::grpId, 0);
    node->SetAttributeText(At::nodeType, "clickEffect");
    // The behaviours read the same fields. If the acceleration belongs to the whole effect alone,
    // the generator must clear the flags before it builds the first behaviour.
    if (record.hasDecel) SetNumber(node, At::decel, record.decel);
    if (record.hasAccel) SetNumber(node, At::accel, record.accel);
}

void WriteEffectConditions(CSDObject* node, CPartBase* part, CAttribute& record)
{
    if (!node) return;
    // This is the delay in the record at the time of the call, the same field the behaviours use
    // for their own starts.
    if (CSDObject* condition = node->SetChild(El::p_stCondLst)->AddChild(El::p_cond))
        condition->SetTLTime(At::delay, record.delay);
    CAnimationInfo_Export* info = TimingExportInfo(part);
    const Stsa::AnimationEvent* event = info ? info->currentEvent : nullptr;
    // The end on the next click needs both the duration mode and repeat mode 1. With no export
    // state or no current event, just the start condition is written.
    if (event && event->property.IsDurationMode1() && event->repeatMode == 1)
        EffectBuildersImpl::AddSlideCondition(node->SetChild(El::p_endCondLst), "onNext");
}

void WriteIterate(CSDObject* node, CAttribute& record)
{
    CSDObject* iterate = node ? node->SetChild(El::p_iterate) : nullptr;
    if (!iterate) return;
    iterate->SetAttributeText(At::type, "lt");
    if (record.iterateAbsolute) {
        OOXML::CST_TLTime time;
        // The attribute is unsigned, so a negative interval is written as 0 instead of wrapping to
        // a huge time.
        time.SetunsignedInt(ULONG(record.iterateInterval < 0 ? 0 : record.iterateInterval));
        if (CSDObject* absolute = iterate->SetChild(El::p_tmAbs)) absolute->SetTLTime(At::val, time);
    } else {
        // Here the same field is a percentage: the record's initial 50000 starts each letter half
        // an iteration's length after the one before.
        EffectBuildersImpl::SetNumber(iterate->SetChild(El::p_tmPct), At::val, record.iterateInterval);
    }
}

void AddEffectSound(CSDObject* node, CPartBase* part)
{
    CAnimationInfo_Export* info = TimingExportInfo(part);
    const Stsa::AnimationEvent* event = info ? info->currentEvent : nullptr;
    // Kind 0 is an event without sound and leaves the node untouched, without even an empty
    // p:subTnLst. Kind 1 writes the stop command, and every other kind writes an audio node.
    if (!node || !event || event->soundKind == 0) return;
    CSDObject* list = node->SetChild(El::p_subTnLst);
    if (!list) return;
    if (event->soundKind == 1) {
        // Stop the sounds that play.
        CSDObject* command = list->AddChild(El::p_cmd);
        command->SetAttributeText(At::type, "evt");
        command->SetAttributeText(At::cmd, "onstopaudio");
        CSDObject* data = command->SetChild(El::p_cBhvr);
        CSDObject* time = data->SetChild(El::p_cTn);
        time->SetBool(At::display, FALSE);
        // The sound node is tied to the click of its master, the effect, and carries no id of its
        // own, so it uses up no nodeId.
        time->SetAttributeText(At::masterRel, "sameClick");
        if (CSDObject* condition = time->SetChild(El::p_stCondLst)->AddChild(El::p_cond)) {
            condition->SetAttributeText(At::evt, "begin");
            EffectBuildersImpl::SetZeroDelay(condition);
            // Starts the command when time node 5, the effect itself, begins.
            EffectBuildersImpl::SetNumber(condition->SetChild(El::p_tn), At::val, 5);
        }
        data->SetChild(El::p_tgtEl)->SetChild(El::p_sldTgt);
        return;
    }
    CSDObject* data = list->AddChild(El::p_audio)->SetChild(El::p_cMediaNode);
    CSDObject* time = data->SetChild(El::p_cTn);
    time->SetBool(At::display, FALSE);
    time->SetAttributeText(At::masterRel, "sameClick");
    if (CSDObject* condition = time->SetChild(El::p_stCondLst)->AddChild(El::p_cond)) {
        condition->SetAttributeText(At::evt, "onBegin");
        EffectBuildersImpl::SetZeroDelay(condition);
        EffectBuildersImpl::SetNumber(condition->SetChild(El::p_tn), At::val, 5);
    }
    EffectBuildersImpl::AddSlideCondition(time->SetChild(El::p_endCondLst), "onStopAudio");
    // The sound itself is the export's to write, from the event, once.
    data->SetChild(El::p_tgtEl)->SetChild(El::p_sndTgt);
}

CSDObject* AddSetBehavior(CSDObject* list, CAttribute& record)
{
    return EffectBuildersImpl::SetFrame(list, record, false, 0);
}

// The colour is used only when setValueKind is 2. With the record's initial kind 1 the call writes
// a string value instead.
CSDObject* AddSetBehaviorColor(CSDObject* list, CAttribute& record, int colour)
{
    return EffectBuildersImpl::SetFrame(list, record, true, colour);
}

CSDObject* AddAnimBehavior(CSDObject* list, CAttribute& record)
{
    return EffectBuildersImpl::AnimFrame(list, record);
}

CSDObject* AddAnimKeyBehavior(CSDObject* list, CAttribute& record)
{
    CSDObject* anim = EffectBuildersImpl::AnimFrame(list, record);
    if (!anim) return nullptr;
    // Keeping the list lets a generator add more than two keys: it changes the fields of key 1 or
    // 2 and calls AddAnimKey again with lastTavList. Keys are appended in the order of the calls,
    // so they should be added in order of time.
    record.lastTavList = anim->SetChild(El::p_tavLst);
    AddAnimKey(1, record.lastTavList, record);
    AddAnimKey(2, record.lastTavList, record);
    return anim;
}

// Both key kinds must be 2 beforehand for the colours to be used. The two colours travel as
// arguments because the record holds scheme colours only.
CSDObject* AddAnimColorKeyBehavior(CSDObject* list, CAttribute& record, int colour1, int colour2)
{
    CSDObject* anim = EffectBuildersImpl::AnimFrame(list, record);
    if (!anim) return nullptr;
    record.lastTavList = anim->SetChild(El::p_tavLst);
    AddAnimColorKey(record.lastTavList, 1, record, colour1);
    AddAnimColorKey(record.lastTavList, 2, record, colour2);
    return anim;
}

namespace EffectBuildersImpl {

// The filter is written even when null, as an empty string. No attribute name is written, since a
// filter effect acts on the whole shape; the record's attrName is neither used nor changed.
CSDObject* AnimEffectFrame(CSDObject* list, CAttribute& record, bool withStart)
{
    CSDObject* effect = list ? list->AddChild(El::p_animEffect) : nullptr;
    if (!effect) return nullptr;
    if (record.hasTransition) effect->SetEnum(At::transition, record.transition);
    effect->SetString(At::filter, record.filter ? record.filter : u"");
    if (record.prLst) effect->SetString(At::prLst, record.prLst);
    WriteBehaviorCommon(effect, record, withStart, false);
    return effect;
}

// For scales the numbers are thousandths of a percent, so 150000 is one and a half times the size.
void SetPoint(CSDObject* point, int x, int y)
{
    SetNumber(point, At::x, x);
    SetNumber(point, At::y, y);
}

} // namespace EffectBuildersImpl

CSDObject* AddAnimEffectBehavior(CSDObject* list, CAttribute& record)
{
    return EffectBuildersImpl::AnimEffectFrame(list, record, true);
}

CSDObject* AddAnimEffectBehaviorNoStart(CSDObject* list, CAttribute& record)
{
    return EffectBuildersImpl::AnimEffectFrame(list, record, false);
}

CSDObject* AddAnimScaleBehavior(CSDObject* list, CAttribute& record)
{
    CSDObject* scale = list ? list->AddChild(El::p_animScale) : nullptr;
    if (!scale) return nullptr;
    EffectBuildersImpl::WriteBehaviorCommon(scale, record, true, false);
    if (record.hasScaleBy)
        EffectBuildersImpl::SetPoint(scale->SetChild(El::p_by), record.scaleByX, record.scaleByY);
    if (record.hasScaleFrom)
        EffectBuildersImpl::SetPoint(scale->SetChild(El::p_from), record.scaleFromX, record.scaleFromY);
    // This flag starts true with the point 0,0. A generator that wants only p:by or p:from has to
    // clear it, or a scale to nothing is written as well.
    if (record.hasScaleTo)
        EffectBuildersImpl::SetPoint(scale->SetChild(El::p_to), record.scaleToX, record.scaleToY);
    return scale;
}

CSDObject* AddAnimMotionBehavior(CSDObject* list, CAttribute& record)
{
    CSDObject* motion = list ? list->AddChild(El::p_animMotion) : nullptr;
    if (!motion) return nullptr;
    // Origin and edit mode are written every time, whereas the path and its point types appear
    // only when set.
    motion->SetEnum(At::origin, record.origin);
    if (record.path) motion->SetString(At::path, record.path);
    motion->SetEnum(At::pathEditMode, record.pathEditMode);
    if (record.ptsTypes) motion->SetString(At::ptsTypes, record.ptsTypes);
    EffectBuildersImpl::WriteBehaviorCommon(motion, record, true, true);
    return motion;
}

CSDObject* AddAnimRotBehavior(CSDObject* list, CAttribute& record)
{
    CSDObject* rotation = list ? list->AddChild(El::p_animRot) : nullptr;
    if (!rotation) return nullptr;
    // The angle is relative and in 60000ths of a degree, so 21600000 is one full turn.
    EffectBuildersImpl::SetNumber(rotation, At::by, record.rotBy);
    EffectBuildersImpl::WriteBehaviorCommon(rotation, record, true, true);
    return rotation;
}

CSDObject* AddAnimClrBehavior(CSDObject* list, CAttribute& record)
{
    CSDObject* colour = list ? list->AddChild(El::p_animClr) : nullptr;
    if (!colour) return nullptr;
    colour->SetAttributeText(At::clrSpc, record.clrSpc ? "hsl" : "rgb");
    EffectBuildersImpl::WriteBehaviorCommon(colour, record, true, true);
    if (record.hasClrBy) {
        CSDObject* by = colour->SetChild(El::p_by);
        // clrByValues must point to three numbers that stay alive until this call. When it is
        // null, p:hsl is left without attributes, while p:rgb gets three zeros.
        if (record.clrSpc) {
            CSDObject* hsl = by->SetChild(El::p_hsl);
            if (record.clrByValues) {
                EffectBuildersImpl::SetNumber(hsl, At::h, record.clrByValues[0]);
                EffectBuildersImpl::SetNumber(hsl, At::s, record.clrByValues[1]);
                EffectBuildersImpl::SetNumber(hsl, At::l, record.clrByValues[2]);
            }
        } else {
            CSDObject* rgb = by->SetChild(El::p_rgb);
            const int* values = record.clrByValues;
            EffectBuildersImpl::SetNumber(rgb, At::r, values ? values[0] : 0);
            EffectBuildersImpl::SetNumber(rgb, At::g, values ? values[1] : 0);
            EffectBuildersImpl::SetNumber(rgb, At::b, values ? values[2] : 0);
        }
    }
    // hasClrToDefault starts true, so a target scheme colour is written unless the generator
    // clears it; to write an offset alone, both flags must be false.
    if (record.hasClrTo || record.hasClrToDefault)
        EffectBuildersImpl::WriteScheme(colour->SetChild(El::p_to), record.clrToSchemeColor);
    return colour;
}

CSDObject* AddCmdBehavior(CSDObject* list, CAttribute& record)
{
    CSDObject* command = list ? list->AddChild(El::p_cmd) : nullptr;
    if (!command) return nullptr;
    // The initial type 1 is "call", which suits the command written when none is given: it plays
    // the media from its beginning.
    command->SetEnum(At::type, record.cmdType);
    command->SetString(At::cmd, record.cmd ? record.cmd : u"playFrom(0.0)");
    EffectBuildersImpl::WriteBehaviorCommon(command, record, true, false);
    return command;
}

CSDObject* AddAudioNodeTemplate(CSDObject* list, CAttribute& record)
{
    return EffectBuildersImpl::MediaFrame(list, record, El::p_audio);
}

CSDObject* AddVideoNodeTemplate(CSDObject* list, CAttribute& record)
{
    return EffectBuildersImpl::MediaFrame(list, record, El::p_video);
}

CSDObject* AddSampleSoundNode(CSDObject* list, CAttribute& record)
{
    CSDObject* media = list ? list->AddChild(El::p_audio) : nullptr;
    CSDObject* data = media ? media->SetChild(El::p_cMediaNode) : nullptr;
    if (!data) return nullptr;
    CSDObject* time = data->SetChild(El::p_cTn);
    time->SetBool(At::display, FALSE);
    time->SetAttributeText(At::masterRel, "sameClick");
    // The delay is reset in the record too, so the next behaviour starts at 0 unless the generator
    // sets it again.
    record.delay.SetunsignedInt(0);
    if (CSDObject* condition = time->SetChild(El::p_stCondLst)->AddChild(El::p_cond)) {
        condition->SetAttributeText(At::evt, "begin");
        condition->SetTLTime(At::delay, record.delay);
        EffectBuildersImpl::SetNumber(condition->SetChild(El::p_tn), At::val, 5);
    }
    record.mediaEndEvent = 10;
    EffectBuildersImpl::AddSlideCondition(time->SetChild(El::p_endCondLst), "onStopAudio");
    if (CSDObject* sound = data->SetChild(El::p_tgtEl)->SetChild(El::p_sndTgt)) {
        // Only the relationship id and the name are written here; the sound is not put into the
        // package and no relationship is made.
        sound->SetAttributeText(At::r_embed, "rid2");
        sound->SetAttributeText(At::name, "cashreg.wav");
    }
    return media;
}

void AddAnimKey(int key, CSDObject* tavList, CAttribute& record)
{
    EffectBuildersImpl::AddKey(key, tavList, record, false, 0);
}

void AddAnimColorKey(CSDObject* tavList, int key, CAttribute& record, int colour)
{
    EffectBuildersImpl::AddKey(key, tavList, record, true, colour);
}

// Appends rather than replaces, which lets one behaviour name two attributes, such as ppt_x and
// ppt_y for a motion. A null name still adds an element, with empty text.
void AddAttrName(CAttribute& record, CSDObject* attrNameList)
{
    CSDObject* name = attrNameList ? attrNameList->AddChild(El::p_attrName) : nullptr;
    if (name) name->SetText(record.attrName ? record.attrName : u"");
}
