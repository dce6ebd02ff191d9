// The table of effect templates: for each effect id the preset attributes of
// its effect node and, per preset subtype, the behaviours of its timing tree
// as the builders of effectbuilders.h write them. The table is generated
// from data/effecttemplates.txt (scripts/make-effect-templates.py).
//
// Times are milliseconds; key times, scale points, acceleration and
// deceleration thousandths of a percent; rotations 60000ths of a degree;
// colours positions of ST_SchemeColorVal.
#pragma once

#include <span>

namespace EffectTemplates {

enum class Class : unsigned char
{
    Entrance,
    Emphasis,
    Exit,
    Path,
    Media,
    Template, // a media node template: an effect node of id only
};

enum class Kind : unsigned char
{
    Set,
    Anim,
    Effect,
    EffectNoStart,
    Scale,
    Motion,
    Rot,
    Clr,
    Cmd,
    Audio,
    Video,
    SampleSound, // written in the effect node's p:subTnLst
};

// A value that the event being written gives in place of the table's.
enum class EventValue : unsigned char
{
    None,
    ColorKeys,       // the keys' colours: the event's colour, then its second colour
    SecondColorKeys, // the second colour, then the colour
    Font,            // the set's text: the event's font name
    Size,            // the anim's to: the event's size as a factor
    Italic,          // the set's text: "italic" or "normal"
    Bold,            // "bold" or "normal"
    Underline,       // "true" or "false"
    Color,           // the set's colour: the event's colour
};

enum class Iterate : unsigned char
{
    None,
    Percent,
    Absolute,
};

// Behaviour flags.
constexpr unsigned kNoFill = 1u << 0;
constexpr unsigned kAutoRev = 1u << 1;
constexpr unsigned kOverride = 1u << 2;
constexpr unsigned kAdditive = 1u << 3;
constexpr unsigned kAccel = 1u << 4;
constexpr unsigned kDecel = 1u << 5;
constexpr unsigned kNoTransition = 1u << 6;
constexpr unsigned kScaleFrom = 1u << 7;
constexpr unsigned kScaleTo = 1u << 8;
constexpr unsigned kScaleBy = 1u << 9;
constexpr unsigned kColourBy = 1u << 10;  // p:animClr by an hsl offset (else to a scheme colour)
constexpr unsigned kSetColour = 1u << 11; // p:set to a scheme colour (else a text)
constexpr unsigned kIndefinite = 1u << 12;

// The delay of an exit's last behaviour: the moment the shape is hidden,
// which the export turns into the event's duration less 1 ms.
constexpr unsigned kEndMark = 4294967295u;

// One key of a value list: 0 a number, 1 a text, 2 a scheme colour.
struct Key
{
    int time;
    int kind;
    float number;
    const char16_t* text;
    int scheme;
    const char16_t* formula; // the first key's only
};

struct Behaviour
{
    Kind kind;
    EventValue event;
    unsigned flags;
    const char16_t* attribute; // null: an empty name (p:set: the visibility)
    const char16_t* secondAttribute;
    unsigned duration;
    unsigned delay;
    int accel;
    int decel;
    const char16_t* tmFilter;
    const char16_t* rctx;
    int calcmode;  // discrete, lin, fmla
    int valueType; // str, num, clr
    const char16_t* from;
    const char16_t* to;
    const char16_t* by;
    int firstKey;
    int keyCount;
    const char16_t* setString; // null: "visible"
    int scheme;                // the colour of a colour set or of p:animClr's to
    int transition;            // in, out, none
    const char16_t* filter;
    const char16_t* prLst;
    int points[6]; // the scale's from, to and by
    const char16_t* path;
    const char16_t* ptsTypes;
    int rotBy;
    int hsl[3];
    int cmdType; // evt, call, verb
    const char16_t* cmd;
};

// The behaviours of one subtype (-1 every subtype).
struct Case
{
    int subtype;
    int first;
    int count;
};

struct Template
{
    int effectId;
    Class effectClass;
    int presetId;
    int defaultSubtype; // taken for subtype 0; 0 none
    Iterate iterate;
    int iterateInterval;
    bool hasNodeAccel;
    int nodeAccel;
    bool hasNodeDecel;
    int nodeDecel;
    int nodeId;
    int firstNodeId; // of the behaviours
    int firstCase;
    int caseCount;
    int otherFirst; // the behaviours of a subtype without a case
    int otherCount;
};

// The templates in increasing effect id; the cases, behaviours and keys they
// index.
std::span<const Template> Templates();
std::span<const Case> Cases();
std::span<const Behaviour> Behaviours();
std::span<const Key> Keys();

} // namespace EffectTemplates
