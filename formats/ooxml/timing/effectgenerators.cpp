/*
 * Builds a free-standing timing tree for one effect from its row in the template table. Each
 * public entry checks the id against its family's range; then the template is looked up, its
 * effect node written and the behaviours of the subtype added in table order. For a behaviour, a
 * fresh CAttribute record is filled from the table, then overwritten with values of the part's
 * current event, and only then handed to the builder for its kind. The record borrows strings from
 * the table or from texts local to that step, so it must not outlive the step.
 */
#include "formats/ooxml/timing/effectgenerators.h"

#include "document/pages/animationrecords.h"
#include "formats/ooxml/timing/effectbuilders.h"
#include "formats/ooxml/timing/effecttemplates.h"
#include "formats/ooxml/timing/timingexport.h"
#include "foundation/string/qelstring.h"
#include "ooxml/ooxmlids.h"
#include "ooxml/sdobject.h"
#include "platform/win/resource.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <string>

namespace El = OOXML::El;
namespace At = OOXML::At;
using OOXML::CSDObject;

namespace EffectGeneratorsImpl {

using namespace EffectTemplates;

// Binary search, so the table must stay in increasing effect id. lower_bound stops at the first id
// not below the one asked for: were the table to hold 10 and 12 but not 11, a search for 11 would
// stop at 12, and the equality test turns that into null.
const Template* FindTemplate(int effectId)
{
    const std::span<const Template> all = Templates();
    const auto found = std::lower_bound(all.begin(), all.end(), effectId,
                                        [](const Template& t, int id) { return t.effectId < id; });
    return found != all.end() && found->effectId == effectId ? &*found : nullptr;
}

// The behaviours written for the subtype.
std::span<const Behaviour> BehavioursOf(const Template& t, int subtype)
{
    const std::span<const Case> cases = Cases().subspan(size_t(t.firstCase), size_t(t.caseCount));
    // The first match wins, so a case with subtype -1 hides the cases after it and belongs at the
    // end. A subtype that matches none takes the template's other range, which may be empty.
    for (const Case& c : cases)
        if (c.subtype == -1 || c.subtype == subtype)
            return Behaviours().subspan(size_t(c.first), size_t(c.count));
    return Behaviours().subspan(size_t(t.otherFirst), size_t(t.otherCount));
}

// These numbers do not follow the order of Class: Exit is 1 and Emphasis 2 here, the reverse of
// the enum, so a cast can't replace the switch. Media falls to the default; Template does not get
// here, because Build writes no preset for it.
int PresetClassOf(Class c)
{
    switch (c) {
    case Class::Entrance:
        return 0;
    case Class::Exit:
        return 1;
    case Class::Emphasis:
        return 2;
    case Class::Path:
        return 3;
    default:
        return 5;
    }
}

// The event being exported and its property bag (null when none).
const Stsa::AnimationEventProperty* EventBag(CPartBase* part)
{
    CAnimationInfo_Export* info = TimingExportInfo(part);
    const Stsa::AnimationEvent* event = info ? info->currentEvent : nullptr;
    return event ? &event->property : nullptr;
}

// Texts the event gives; the record borrows them until the behaviour is built.
struct EventTexts
{
    CQelStringW font;
    CQelStringW size;
};

// The size of a size emphasis as a factor (120 % is "1.2"), in the fewest
// digits that read back to the same value; empty for a size that is not
// positive, which writes no target size.
CQelStringW SizeText(double percent)
{
    if (!std::isfinite(percent) || percent <= 0) return {};
    char digits[32];
    // to_chars ignores the locale, so the separator is a dot everywhere, and it writes no
    // terminating null: the text stops at end, and the copy into a u16string supplies the
    // terminator that c_str needs.
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, percent / 100.0);
    if (error != std::errc()) return {};
    std::u16string text(digits, end);
    return CQelStringW(text.c_str());
}

// Decodes the table row into the record's fields. It has to run before ApplyEvent, which replaces
// some of the same fields (setString and to) with the event's values.
void FillRecord(CAttribute& r, const Behaviour& b)
{
    r.attrName = b.attribute;
    if (b.flags & kIndefinite)
        r.dur.SetTLTimeIndefinite();
    else
        r.dur.SetunsignedInt(b.duration);
    r.delay.SetunsignedInt(b.delay);
    r.hasAccel = (b.flags & kAccel) != 0;
    r.accel = b.accel;
    r.hasDecel = (b.flags & kDecel) != 0;
    r.decel = b.decel;
    r.hasFill = (b.flags & kNoFill) == 0;
    r.autoRev = (b.flags & kAutoRev) ? 1 : 0;
    r.hasOverride = (b.flags & kOverride) != 0;
    r.additiveBase = (b.flags & kAdditive) ? 1 : 0;
    r.tmFilter = b.tmFilter;
    r.rctx = b.rctx;
    r.calcmode = b.calcmode;
    r.valueType = b.valueType;
    r.from = b.from;
    r.to = b.to;
    r.by = b.by;
    r.setValueKind = (b.flags & kSetColour) ? 2 : 1;
    r.setString = b.setString;
    r.setSchemeColor = b.scheme;
    r.hasTransition = (b.flags & kNoTransition) == 0;
    r.transition = b.transition;
    r.filter = b.filter;
    r.prLst = b.prLst;
    r.hasScaleFrom = (b.flags & kScaleFrom) != 0;
    // points holds three x, y pairs in the order from, to, by. They are copied even when their
    // flag is clear; the has fields tell which pairs count.
    r.scaleFromX = b.points[0];
    r.scaleFromY = b.points[1];
    r.hasScaleTo = (b.flags & kScaleTo) != 0;
    r.scaleToX = b.points[2];
    r.scaleToY = b.points[3];
    r.hasScaleBy = (b.flags & kScaleBy) != 0;
    r.scaleByX = b.points[4];
    r.scaleByY = b.points[5];
    r.path = b.path;
    r.ptsTypes = b.ptsTypes;
    r.rotBy = b.rotBy;
    // A colour change is either an offset or a target colour.
    r.hasClrBy = (b.flags & kColourBy) != 0;
    r.clrSpc = r.hasClrBy ? 1 : 0;
    r.clrByValues = b.hsl;
    r.hasClrToDefault = !r.hasClrBy;
    r.clrToSchemeColor = b.scheme;
    r.cmdType = b.cmdType;
    r.cmd = b.cmd;
}

void SetKey(CAttribute& r, int which, const Key& k)
{
    if (which == 1) {
        r.key1Kind = k.kind;
        r.key1Time = k.time;
        r.key1Float = k.number;
        r.key1String = k.text;
        r.key1SchemeColor = k.scheme;
        r.key1Formula = k.formula;
    } else {
        r.key2Kind = k.kind;
        r.key2Time = k.time;
        r.key2Float = k.number;
        r.key2String = k.text;
        r.key2SchemeColor = k.scheme;
    }
}

// The values the event gives in place of the table's.
void ApplyEvent(CAttribute& r, const Behaviour& b, const Stsa::AnimationEventProperty* bag, EventTexts& texts)
{
    switch (b.event) {
    case EventValue::Font:
        if (bag) {
            texts.font = bag->GetFontName();
        } else {
            // The font is the one value with a substitute when there is no event; the other cases
            // then keep what the table gave.
            texts.font.LoadString(QelProgramStringModule(), kDefaultEmphasisFontTextId);
        }
        r.setString = texts.font.GetString();
        break;
    case EventValue::Size:
        if (bag) {
            texts.size = SizeText(bag->GetSizePercent());
            // With an event, the table's target size does not survive: a usable size replaces it
            // and an unusable one clears it to null.
            r.to = texts.size.IsEmpty() ? nullptr : texts.size.GetString();
        }
        break;
    case EventValue::Italic:
        if (bag) r.setString = bag->IsItalic() ? u"italic" : u"normal";
        break;
    case EventValue::Bold:
        if (bag) r.setString = bag->IsBold() ? u"bold" : u"normal";
        break;
    case EventValue::Underline:
        if (bag) r.setString = bag->IsUnderline() ? u"true" : u"false";
        break;
    default:
        break;
    }
}

void AddBehaviour(CSDObject* list, const Behaviour& b, unsigned nodeId, CPartBase* part)
{
    CAttribute r;
    r.nodeId = nodeId;
    FillRecord(r, b);
    EventTexts texts;
    const Stsa::AnimationEventProperty* bag = b.event == EventValue::None ? nullptr : EventBag(part);
    ApplyEvent(r, b, bag, texts);
    int colour = 0;
    const bool eventColour = bag && bag->GetColor(&colour);
    const std::span<const Key> keys = Keys().subspan(size_t(b.firstKey), size_t(b.keyCount));
    switch (b.kind) {
    case Kind::Set:
        if (b.event == EventValue::Color && eventColour)
            AddSetBehaviorColor(list, r, colour);
        else
            AddSetBehavior(list, r);
        break;
    case Kind::Anim:
        if (keys.empty()) {
            AddAnimBehavior(list, r);
            break;
        }
        // A key list needs two entries or more: the first two go into the record's two slots and
        // are written together with the behaviour itself.
        SetKey(r, 1, keys[0]);
        SetKey(r, 2, keys[1]);
        if (b.event == EventValue::ColorKeys && eventColour)
            AddAnimColorKeyBehavior(list, r, colour, bag->GetExtra());
        else if (b.event == EventValue::SecondColorKeys && eventColour)
            AddAnimColorKeyBehavior(list, r, bag->GetExtra(), colour);
        else
            AddAnimKeyBehavior(list, r);
        // Keys from the third on reuse the second slot and are appended to r.lastTavList, which
        // nothing here sets, so one of the key builders above must have run on this same record.
        // With four keys, two come from the builder and two from this loop.
        for (const Key& k : keys.subspan(2)) {
            SetKey(r, 2, k);
            AddAnimKey(2, r.lastTavList, r);
        }
        break;
    case Kind::Effect:
        AddAnimEffectBehavior(list, r);
        break;
    case Kind::EffectNoStart:
        AddAnimEffectBehaviorNoStart(list, r);
        break;
    case Kind::Scale:
        AddAnimScaleBehavior(list, r);
        break;
    case Kind::Motion:
        AddAnimMotionBehavior(list, r);
        if (b.secondAttribute && r.lastAttrNameList) {
            r.attrName = b.secondAttribute;
            AddAttrName(r, r.lastAttrNameList);
        }
        break;
    case Kind::Rot:
        AddAnimRotBehavior(list, r);
        break;
    case Kind::Clr:
        AddAnimClrBehavior(list, r);
        break;
    case Kind::Cmd:
        AddCmdBehavior(list, r);
        break;
    case Kind::Audio:
        AddAudioNodeTemplate(list, r);
        break;
    case Kind::Video:
        AddVideoNodeTemplate(list, r);
        break;
    case Kind::SampleSound:
        AddSampleSoundNode(list, r);
        break;
    }
}

OOXML::CSDObjectPtr Build(const Template& t, int subtype, CPartBase* part)
{
    // Replaced before anything is written, so the preset attributes and the choice of behaviours
    // see the same subtype.
    if (subtype == 0 && t.defaultSubtype != 0) subtype = t.defaultSubtype;
    // The tree being built goes with its owner when a builder throws.
    OOXML::CSDObjectPtr tree = CSDObject::Create(El::p_par);
    CSDObject* node = tree ? tree->SetChild(El::p_cTn) : nullptr;
    if (!node) return nullptr;
    const bool nodeTemplate = t.effectClass == Class::Template;
    if (nodeTemplate) {
        // A node id of 0: the effect node carries no attribute at all.
        if (t.nodeId != 0) node->SetAttributeText(At::id, std::to_string(t.nodeId));
    } else {
        CAttribute record;
        record.hasAccel = t.hasNodeAccel;
        record.accel = t.nodeAccel;
        record.hasDecel = t.hasNodeDecel;
        record.decel = t.nodeDecel;
        WriteEffectPreset(node, record, t.presetId, PresetClassOf(t.effectClass), subtype);
        if (t.nodeId != 5) node->SetAttributeText(At::id, std::to_string(t.nodeId));
        WriteEffectConditions(node, part, record);
        if (t.iterate != Iterate::None) {
            record.iterateAbsolute = t.iterate == Iterate::Absolute;
            record.iterateInterval = t.iterateInterval;
            WriteIterate(node, record);
        }
    }
    const auto behaviours = BehavioursOf(t, subtype);
    // A sample sound plays beside the effect, in its sub-list.
    const bool sound = !behaviours.empty() && behaviours.front().kind == Kind::SampleSound;
    CSDObject* list = node->SetChild(sound ? El::p_subTnLst : El::p_childTnLst);
    // Ids count up by one per behaviour in table order: from 6, three behaviours get 6, 7 and 8.
    unsigned nodeId = unsigned(t.firstNodeId);
    for (const Behaviour& b : behaviours)
        AddBehaviour(list, b, nodeId++, part);
    // Playing a medium from its start brings no sound of its own.
    if (!nodeTemplate && t.effectId != 501) AddEffectSound(node, part);
    return tree;
}

OOXML::CSDObjectPtr BuildInRange(int subtype, int effectId, CPartBase* part, int first, int last)
{
    // Keeps the families apart although they share one table: 101 asked of the entrance entry
    // gives null before any lookup, and so does an id between two families, such as 150.
    if (effectId < first || effectId > last) return nullptr;
    const Template* t = FindTemplate(effectId);
    return t ? Build(*t, subtype, part) : nullptr;
}

} // namespace EffectGeneratorsImpl

OOXML::CSDObjectPtr BuildEntranceEffectTiming(int subtype, int effectId, CPartBase* part)
{
    return EffectGeneratorsImpl::BuildInRange(subtype, effectId, part, 1, 58);
}

OOXML::CSDObjectPtr BuildEmphasisEffectTiming(int subtype, int effectId, CPartBase* part)
{
    return EffectGeneratorsImpl::BuildInRange(subtype, effectId, part, 101, 137);
}

OOXML::CSDObjectPtr BuildExitEffectTiming(int subtype, int effectId, CPartBase* part)
{
    return EffectGeneratorsImpl::BuildInRange(subtype, effectId, part, 201, 258);
}

OOXML::CSDObjectPtr BuildPathAndMediaTiming(int subtype, int effectId, CPartBase* part)
{
    return EffectGeneratorsImpl::BuildInRange(subtype, effectId, part, 301, 506);
}
