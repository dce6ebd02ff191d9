/*
 * Carries a slide's transition between p:transition and a CNextTransitionInfo record, in both
 * directions. On import the attributes are read first, then a child handler turns the transition
 * element into an id and an option, while the sound goes through two nested importers that fill
 * the same record; the record then passes to the page. On export a kept markup-compatibility block
 * is tried first, then the extended form with its standard fallback, then the plain form. The
 * meaning of the option depends on the transition id, so the two must be set and read together.
 * The part layer reaches both directions through the function pointers set at the end.
 */
#include "formats/ooxml/presentationml/transition.h"

#include "formats/ooxml/drawingml/alternateblock.h"
#include "formats/ooxml/drawingml/shape/keptelements.h"

#include "document/model/exttransitions.h"
#include "document/pages/slidetransition.h"
#include "formats/ooxml/drawingml/hyperlink.h"
#include "ooxml/ooxmlcreate.h"
#include "ooxml/ooxmlids.h"
#include "ooxml/ooxmlpackage.h"
#include "ooxml/sdobject.h"

#include <climits>
#include <cstring>
#include <string>

namespace El = OOXML::El;
namespace At = OOXML::At;
using Stsa::CNextTransitionInfo;

namespace {

// A time of the file in the settings' int: one beyond its range is kept at
// the largest, never wrapped to a negative time.
int TransitionMilliseconds(ULONG value)
{
    // The comparison is made in ULONG, before the cast: 3000000000 becomes 2147483647.
    return value > ULONG(INT_MAX) ? INT_MAX : static_cast<int>(value);
}

// Options: side directions, corners, in/out, orientation.
constexpr int kRight = 1, kLeft = 2, kDown = 4, kUp = 8;
// Each value is a bit of its own, but the writers compare the option as a whole, so a combination
// of two would match no case and get the writer's default.
constexpr int kRightDown = 16, kLeftUp = 32, kLeftDown = 64, kRightUp = 128;
constexpr int kIn = 256, kOut = 512, kHorizontal = 1024, kTransitionVertical = 2048;
// The built-in sound index of the gallery entry without a file: the sound
// that stops the one playing.
constexpr int kStopSoundEntry = 1;

// Transition ids of the catalogue that have a standard element.
enum : int
{
    // p:split, p:cut and p:fade each stand for two ids, told apart by an attribute. kSoftWipe and
    // kClock have no reader or plain writer here; they serve WriteFallbackElement, which writes
    // them as a wipe and as a wheel of one spoke.
    kPush = 1,
    kPull = 2,
    kCover = 3,
    kWipe = 4,
    kStrips = 5,
    kChecker = 6,
    kSplitVertical = 7,
    kSplitHorizontal = 8,
    kPlus = 9,
    kSoftWipe = 10,
    kClock = 11,
    kFade = 12,
    kFadeThroughBlack = 13,
    kDissolve = 14,
    kCut = 15,
    kCutThroughBlack = 16,
    kRandomBar = 17,
    kBlinds = 18,
    kComb = 19,
    kCircle = 20,
    kDiamond = 21,
    kWheel = 22,
    kWedge = 23,
    kZoom = 24,
    kRandom = 100,
    kNewsflash = 4099,
};

// A null element, an absent attribute and an empty one all give the empty string, so callers can
// test for "not given" with empty().
std::string TransitionText(const OOXMLElement* e, DWORD attribute)
{
    const char* text = e ? e->GetAttributeText(attribute) : nullptr;
    if (text) return text;
    return "";
}

// Text that is not a known side counts as right, while an absent attribute has already become the
// caller's default: with no dir a push gets "l" and so 2, with dir="x" it gets 1.
int SideOption(const std::string& dir)
{
    if (dir == "l") return kLeft;
    if (dir == "u") return kUp;
    if (dir == "d") return kDown;
    return kRight;
}

// Unknown text gives a side, not a corner. For p:strips that value has no case in StripsText and
// is written as "lu".
int CornerOption(const std::string& dir)
{
    if (dir == "lu") return kLeftUp;
    if (dir == "ru") return kRightUp;
    if (dir == "ld") return kLeftDown;
    if (dir == "rd") return kRightDown;
    return kRight;
}

// A direction read with its schema default when absent.
std::string Direction(const OOXMLElement* e, const char* fallback)
{
    const std::string dir = TransitionText(e, At::dir);
    return dir.empty() ? fallback : dir;
}

} // namespace

// ---- import

CZOR_SlideTransition::CZOR_SlideTransition(OOXMLElement* source, CPartBase* part, CNextTransitionInfo& target)
    : CSDImportHelper(source, part), m_target(target)
{}

// Ties each child element to its reader. p:extLst is passed over here because ImportTransition
// keeps it whole and the writers put it back.
void CZOR_SlideTransition::RegisterHandlers()
{
    AddChildHandler(El::p_blinds, &CZOR_SlideTransition::ReadBlinds);
    AddChildHandler(El::p_checker, &CZOR_SlideTransition::ReadChecker);
    AddChildHandler(El::p_circle, &CZOR_SlideTransition::ReadCircle);
    AddChildHandler(El::p_dissolve, &CZOR_SlideTransition::ReadDissolve);
    AddChildHandler(El::p_comb, &CZOR_SlideTransition::ReadComb);
    AddChildHandler(El::p_cover, &CZOR_SlideTransition::ReadCover);
    AddChildHandler(El::p_cut, &CZOR_SlideTransition::ReadCut);
    AddChildHandler(El::p_diamond, &CZOR_SlideTransition::ReadDiamond);
    AddChildHandler(El::p_fade, &CZOR_SlideTransition::ReadFade);
    AddChildHandler(El::p_newsflash, &CZOR_SlideTransition::ReadNewsflash);
    AddChildHandler(El::p_plus, &CZOR_SlideTransition::ReadPlus);
    AddChildHandler(El::p_pull, &CZOR_SlideTransition::ReadPull);
    AddChildHandler(El::p_push, &CZOR_SlideTransition::ReadPush);
    AddChildHandler(El::p_random, &CZOR_SlideTransition::ReadRandom);
    AddChildHandler(El::p_randomBar, &CZOR_SlideTransition::ReadRandomBar);
    AddChildHandler(El::p_split, &CZOR_SlideTransition::ReadSplit);
    AddChildHandler(El::p_strips, &CZOR_SlideTransition::ReadStrips);
    AddChildHandler(El::p_wedge, &CZOR_SlideTransition::ReadWedge);
    AddChildHandler(El::p_wheel, &CZOR_SlideTransition::ReadWheel);
    AddChildHandler(El::p_wipe, &CZOR_SlideTransition::ReadWipe);
    AddChildHandler(El::p_zoom, &CZOR_SlideTransition::ReadZoom);
    AddChildHandler(El::p_sndAc, &CZOR_SlideTransition::ReadSoundAction);
    AddChildHandler(El::p_extLst, &CZOR_SlideTransition::IgnoreChild);
    AddChildHandler(El::zp_qelExtTransition, &CZOR_SlideTransition::ReadExtension);
}

// Reads the attributes, then walks the children through the registered handlers. It returns 0 for
// a null source, otherwise the result of the walk.
int CZOR_SlideTransition::ImportWithAttributes()
{
    OOXMLElement* e = GetSource();
    if (!e) return 0;
    ULONG duration = 0;
    // An exact duration wins over the three-step speed: zp:dur of 1200 with spd="slow" gives 1200.
    // Without it slow is 3000, med is 1000, and fast, absent or unknown is 500;
    // WriteTransitionAttributes maps these three values back to the same words.
    if (e->GetUInt(At::zp_dur, &duration)) {
        m_target.durationMs = TransitionMilliseconds(duration);
    } else {
        const std::string speed = TransitionText(e, At::spd);
        if (speed == "slow")
            m_target.durationMs = 3000;
        else if (speed == "med")
            m_target.durationMs = 1000;
        else
            m_target.durationMs = 500;
    }
    m_target.advanceOnClick = e->GetBool(At::advClick) ? 1 : 0;
    ULONG advance = 0;
    // The flag tells an advance time of 0 from no advance time. Export writes advTm only when the
    // flag is set.
    if (e->GetUInt(At::advTm, &advance)) {
        m_target.hasAdvanceTime = 1;
        m_target.advanceTimeMs = TransitionMilliseconds(advance);
    }
    return Import();
}

// Returns 1 so that a reader can end with it and report success. It leaves the option alone, so a
// reader with a direction must store that itself.
int CZOR_SlideTransition::Set(int id)
{
    m_target.transitionId = id;
    return 1;
}

// An absent dir counts as "horz" and gives 1024, "vert" gives 2048, and other text gives 0, which
// the export writes as "horz" again.
int CZOR_SlideTransition::SetOrientation(int id, OOXMLElement* e)
{
    const std::string dir = Direction(e, "horz");
    m_target.option = dir == "horz" ? kHorizontal : dir == "vert" ? kTransitionVertical : 0;
    return Set(id);
}

int CZOR_SlideTransition::ReadBlinds(OOXMLElement* e)
{
    return SetOrientation(kBlinds, e);
}
int CZOR_SlideTransition::ReadChecker(OOXMLElement* e)
{
    return SetOrientation(kChecker, e);
}
int CZOR_SlideTransition::ReadComb(OOXMLElement* e)
{
    return SetOrientation(kComb, e);
}
int CZOR_SlideTransition::ReadRandomBar(OOXMLElement* e)
{
    return SetOrientation(kRandomBar, e);
}
// This element and the others read without looking at the element store the id alone;
// WriteTransitionElement writes them back without attributes.
int CZOR_SlideTransition::ReadCircle(OOXMLElement*)
{
    return Set(kCircle);
}
int CZOR_SlideTransition::ReadDissolve(OOXMLElement*)
{
    return Set(kDissolve);
}
int CZOR_SlideTransition::ReadDiamond(OOXMLElement*)
{
    return Set(kDiamond);
}
int CZOR_SlideTransition::ReadRandom(OOXMLElement*)
{
    return Set(kRandom);
}
int CZOR_SlideTransition::ReadWedge(OOXMLElement*)
{
    return Set(kWedge);
}

// The length of the text picks the table: "ld" has two letters and gives the corner 64, "u" gives
// the side 8. EightText turns both kinds back into text.
int CZOR_SlideTransition::ReadCover(OOXMLElement* e)
{
    const std::string dir = Direction(e, "l");
    m_target.option = dir.size() == 2 ? CornerOption(dir) : SideOption(dir);
    return Set(kCover);
}

int CZOR_SlideTransition::ReadPull(OOXMLElement* e)
{
    const std::string dir = Direction(e, "l");
    m_target.option = dir.size() == 2 ? CornerOption(dir) : SideOption(dir);
    return Set(kPull);
}

// The attribute is folded into the id, so the option plays no part and the export must look at the
// id to restore thruBlk.
int CZOR_SlideTransition::ReadCut(OOXMLElement* e)
{
    return Set(e->GetBool(At::thruBlk) ? kCutThroughBlack : kCut);
}

int CZOR_SlideTransition::ReadFade(OOXMLElement* e)
{
    return Set(e->GetBool(At::thruBlk) ? kFadeThroughBlack : kFade);
}

// The element carries no direction, and its writer ignores the option. The value still matters
// elsewhere, since ExportTransition hands id and option together to IsExportExtendedType.
int CZOR_SlideTransition::ReadNewsflash(OOXMLElement*)
{
    m_target.option = 17;
    return Set(kNewsflash);
}

int CZOR_SlideTransition::ReadPlus(OOXMLElement*)
{
    m_target.option = kIn;
    return Set(kPlus);
}

int CZOR_SlideTransition::ReadPush(OOXMLElement* e)
{
    m_target.option = SideOption(Direction(e, "l"));
    return Set(kPush);
}

int CZOR_SlideTransition::ReadWipe(OOXMLElement* e)
{
    m_target.option = SideOption(Direction(e, "l"));
    return Set(kWipe);
}

// The orientation goes into the id and the direction into the option: orient="vert" with dir="in"
// gives id 7 and option 256. Absent attributes count as "horz" and "out".
int CZOR_SlideTransition::ReadSplit(OOXMLElement* e)
{
    const std::string orient = TransitionText(e, At::orient).empty() ? "horz" : TransitionText(e, At::orient);
    m_target.option = Direction(e, "out") == "in" ? kIn : kOut;
    return Set(orient == "vert" ? kSplitVertical : kSplitHorizontal);
}

// Strips move only along diagonals, so the default is the corner "lu" and there is no side table
// here.
int CZOR_SlideTransition::ReadStrips(OOXMLElement* e)
{
    m_target.option = CornerOption(Direction(e, "lu"));
    return Set(kStrips);
}

// Here the option is a count of spokes, not a direction flag: 4 spokes store 4, the same number as
// kDown. Code that reads the option must check the id first.
int CZOR_SlideTransition::ReadWheel(OOXMLElement* e)
{
    m_target.option = static_cast<int>(e->GetUInt(At::spokes));
    return Set(kWheel);
}

int CZOR_SlideTransition::ReadZoom(OOXMLElement* e)
{
    m_target.option = Direction(e, "out") == "in" ? kIn : kOut;
    return Set(kZoom);
}

// The nested importer writes straight into the same settings, so nothing has to be copied back
// after it.
int CZOR_SlideTransition::ReadSoundAction(OOXMLElement* e)
{
    CZOR_TransitionSoundAction importer(e, GetPart(), m_target);
    return importer.Import();
}

// Looks the type up in the extended table. A known type becomes an id with an option and so can be
// changed like any other; without a table every type counts as unknown. An empty type fails, as
// there is nothing to play or keep.
int CZOR_SlideTransition::ReadExtension(OOXMLElement* e)
{
    const CQelStringW type = e->GetString(At::type);
    const CQelStringW attribute = e->GetString(At::attr);
    const ExtendedTransitionTable* table = GetExtendedTransitionTable();
    const int id = table ? table->ConvertXmlStringToTransitionID(type) : 0;
    if (id > 0) {
        m_target.transitionId = id;
        m_target.option = table->ConvertExtRuzuAttributeToSlideDirection(
            id, table->ConvertXmlStringToAttributeID(attribute));
        // WriteExtensionElement prefers stored text over the id, so text left here would override
        // the id and option on the next save.
        m_target.extensionType = CQelStringW();
        m_target.extensionAttribute = CQelStringW();
        return 1;
    }
    // A transition this program cannot play is kept as it was read and
    // written back the same way; the show plays the fallback's fade.
    if (type.IsEmpty()) return 0;
    // The id is a standard one, but the stored type text is enough for ExportTransition to choose
    // the extended form on a slide, which is how the unknown type gets back into the file.
    m_target.transitionId = kFade;
    m_target.extensionType = type;
    m_target.extensionAttribute = attribute;
    return 1;
}

CZOR_TransitionSoundAction::CZOR_TransitionSoundAction(OOXMLElement* source, CPartBase* part,
                                                       CNextTransitionInfo& target)
    : CSDImportHelper(source, part), m_target(target)
{}

void CZOR_TransitionSoundAction::RegisterHandlers()
{
    AddChildHandler(El::p_stSnd, &CZOR_TransitionSoundAction::ReadStart);
    AddChildHandler(El::p_endSnd, &CZOR_TransitionSoundAction::ReadEnd);
}

// Loop belongs to p:stSnd, not to the p:snd below it, so it is read here before the nested
// importer runs. A failure there is raised as a status on this importer as well as returned.
int CZOR_TransitionSoundAction::ReadStart(OOXMLElement* e)
{
    m_target.loopSound = e->GetBool(At::loop) ? 1 : 0;
    CZOR_TransitionStartSoundAction importer(e, GetPart(), m_target);
    if (importer.Import()) return 1;
    RaiseStatus(PartLoadPartFailed);
    return 0;
}

int CZOR_TransitionSoundAction::ReadEnd(OOXMLElement*)
{
    // The model's form of a sound that stops the one playing: the gallery
    // entry without a file. The show stops the sound; a save writes
    // p:endSnd again.
    m_target.soundOn = 1;
    m_target.soundValue1 = 1;
    // Gallery sounds are stored as position plus 2, so the value 1 cannot be mistaken for one of
    // them. WriteSound tests for exactly this pair of values.
    m_target.soundValue2 = kStopSoundEntry;
    m_target.loopSound = 0;
    return 1;
}

CZOR_TransitionStartSoundAction::CZOR_TransitionStartSoundAction(OOXMLElement* source, CPartBase* part,
                                                                 CNextTransitionInfo& target)
    : CSDImportHelper(source, part), m_target(target)
{}

void CZOR_TransitionStartSoundAction::RegisterHandlers()
{
    AddChildHandler(El::p_snd, &CZOR_TransitionStartSoundAction::ReadSound);
}

// soundValue1 tells the two kinds of sound apart: 1 for a gallery entry found by name, 0 for a
// file embedded in the package. A built-in sound whose name is not in the gallery falls through to
// the embedded file.
int CZOR_TransitionStartSoundAction::ReadSound(OOXMLElement* e)
{
    m_target.soundOn = 1;
    HyperlinkMediaServices* services = NeededHyperlinkMediaServices();
    const CQelStringW name = e->GetString(At::name);
    if (e->GetBool(At::builtIn) && services) {
        const int position = services->FindGallerySound(name);
        if (position >= 0) {
            m_target.soundValue1 = 1;
            // The first gallery sound, at position 0, is stored as 2; WriteSound subtracts the
            // same 2.
            m_target.soundValue2 = position + 2;
            m_target.soundName = name;
            return 1;
        }
    }
    m_target.soundValue1 = 0;
    // An embedded sound needs the binary cache to hold its bytes, so without one the read fails.
    if (!services || !services->HasBinaryCache()) return 0;
    // The relationship id in r:embed has meaning only within the part that holds the element, so
    // it is resolved there.
    OOXML::COOXMLPart* package = e->GetPart();
    OOXML::COOXMLPart* file = package ? package->GetPartByID(e->GetString(At::r_embed).GetString()) : nullptr;
    if (!file) return 1;
    const int cacheId = services->AddToBinaryCache(file, false);
    // This result switches the sound off but still counts as read, so the transition itself loads
    // without it.
    if (cacheId == -2) {
        m_target.soundOn = 0;
        return 1;
    }
    m_target.soundValue2 = 0;
    // The name is the link to the file: it is registered with the cache id for the document, and
    // WriteSound later asks for the path by this name.
    m_target.soundName = name;
    if (GetPart() && GetPart()->GetDocument())
        services->RegisterEmbeddedSound(*GetPart()->GetDocument(), cacheId, name);
    return 1;
}

// Returns 1 even when the import fails: the failure is reported through the part's load status,
// and whatever was read is still set on the page. A page that is not an active slide has no place
// for a transition and is passed over.
int ImportTransition(OOXMLElement* element, CPartBase& part, CZorBaseSlide& page)
{
    auto* active = dynamic_cast<CZorActiveSlide*>(&page);
    if (!element || !active) return 1;
    auto settings = std::make_unique<CNextTransitionInfo>();
    CZOR_SlideTransition importer(element, &part, *settings);
    if (!importer.ImportWithAttributes()) part.RaiseLoadStatus(PartLoadPartFailed);
    // The markup-compatibility block the transition was read from (the newer
    // transitions of other programs beside the stand-in read here) and the
    // extensions go out as they came.
    auto kept = std::make_unique<Qel::Shape::OOXml::KeptElements>();
    // These are gathered from the source element while it is at hand; WriteTransition and
    // WriteKeptBlock put them out again.
    kept->KeepChildren(element, {El::p_extLst});
    kept->KeepAlternate(Qel::Shape::OOXml::KeepAlternateBlock(element));
    settings->kept = Qel::Shape::OOXml::KeptElements::Share(std::move(kept), element->GetPart());
    // Ownership passes to the page, so the settings must be complete before this call.
    active->SetTransition(std::move(settings));
    return 1;
}

// ---- export

namespace {

// A null direction writes no attribute, which leaves the element at its default.
void SetDirection(OOXMLElement* e, const char* dir)
{
    if (e && dir) e->SetAttributeText(At::dir, dir);
}

// The inverse of SideOption. Left is the default case, which is also what the reader assumes for
// an absent dir; corner values end up there too.
const char* SideText(int option)
{
    switch (option) {
    case kRight:
        return "r";
    case kDown:
        return "d";
    case kUp:
        return "u";
    default:
        return "l";
    }
}

// The inverse of both SideOption and CornerOption. An option outside the eight gives null, so no
// dir is written and ReadCover or ReadPull will read it as "l".
const char* EightText(int option)
{
    switch (option) {
    case kRight:
        return "r";
    case kLeft:
        return "l";
    case kDown:
        return "d";
    case kUp:
        return "u";
    case kRightDown:
        return "rd";
    case kLeftUp:
        return "lu";
    case kLeftDown:
        return "ld";
    case kRightUp:
        return "ru";
    default:
        return nullptr; // the element's default
    }
}

// A wipe has only four sides, so corners are reduced to one: right-down becomes "r", left-down
// "d", right-up "u" and left-up "l". ReadWipe stores sides only, but the fallback of an extended
// wipe also comes through here with its own option.
const char* WipeText(int option)
{
    switch (option) {
    case kRight:
    case kRightDown:
        return "r";
    case kDown:
    case kLeftDown:
        return "d";
    case kUp:
    case kRightUp:
        return "u";
    default:
        return "l";
    }
}

// The inverse of CornerOption for strips. Sides and unknown values become "lu", the same default
// ReadStrips uses.
const char* StripsText(int option)
{
    switch (option) {
    case kRightDown:
        return "rd";
    case kLeftDown:
        return "ld";
    case kRightUp:
        return "ru";
    default:
        return "lu";
    }
}

// The transition's own element (none for ids without one).
void WriteTransitionElement(OOXMLElement* transition, int id, int option)
{
    // Everything but the vertical flag is written as "horz", including the 0 that SetOrientation
    // stores for unknown text.
    auto orientation = [&](DWORD type) {
        transition->SetChild(type)->SetAttributeText(At::dir,
                                                     option == kTransitionVertical ? "vert" : "horz");
    };
    switch (id) {
    case kBlinds:
        orientation(El::p_blinds);
        break;
    case kChecker:
        orientation(El::p_checker);
        break;
    case kComb:
        orientation(El::p_comb);
        break;
    case kRandomBar:
        orientation(El::p_randomBar);
        break;
    case kCircle:
        transition->SetChild(El::p_circle);
        break;
    case kDissolve:
        transition->SetChild(El::p_dissolve);
        break;
    case kDiamond:
        transition->SetChild(El::p_diamond);
        break;
    case kNewsflash:
        transition->SetChild(El::p_newsflash);
        break;
    case kPlus:
        transition->SetChild(El::p_plus);
        break;
    case kRandom:
        transition->SetChild(El::p_random);
        break;
    case kWedge:
        transition->SetChild(El::p_wedge);
        break;
    case kCover:
        SetDirection(transition->SetChild(El::p_cover), EightText(option));
        break;
    case kPull:
        SetDirection(transition->SetChild(El::p_pull), EightText(option));
        break;
    case kCut:
    // thruBlk is written for a cut only when true, whereas p:fade below gets it in both cases. The
    // reader goes by its value.
    case kCutThroughBlack: {
        OOXMLElement* cut = transition->SetChild(El::p_cut);
        if (id == kCutThroughBlack) cut->SetBool(At::thruBlk, TRUE);
        break;
    }
    case kFade:
    case kFadeThroughBlack:
        transition->SetChild(El::p_fade)->SetBool(At::thruBlk, id == kFadeThroughBlack ? TRUE : FALSE);
        break;
    case kPush:
        SetDirection(transition->SetChild(El::p_push), SideText(option));
        break;
    case kWipe:
        SetDirection(transition->SetChild(El::p_wipe), WipeText(option));
        break;
    case kStrips:
        SetDirection(transition->SetChild(El::p_strips), StripsText(option));
        break;
    case kSplitVertical:
    case kSplitHorizontal: {
        // Splits the id and option apart again: id 7 with option 256 gives orient="vert" and
        // dir="in". An option other than kIn is written as "out".
        OOXMLElement* split = transition->SetChild(El::p_split);
        split->SetAttributeText(At::orient, id == kSplitHorizontal ? "horz" : "vert");
        split->SetAttributeText(At::dir, option == kIn ? "in" : "out");
        break;
    }
    case kWheel:
        transition->SetChild(El::p_wheel)->SetUInt(At::spokes, static_cast<ULONG>(option));
        break;
    case kZoom:
        transition->SetChild(El::p_zoom)->SetAttributeText(At::dir, option == kIn ? "in" : "out");
        break;
    // An id without a standard element, such as kClock, leaves a p:transition with its attributes
    // and sound but no effect element.
    default:
        break;
    }
}

// The file name of a path: the text after its last folder separator.
CQelStringW FileNamePart(const CQelStringW& path)
{
    // Both kinds of slash count as separators: "media/chime.wav" gives "chime.wav", and text
    // without a slash is returned whole.
    std::u16string text = path.GetString();
    const size_t slash = text.find_last_of(u"/\\");
    if (slash != std::u16string::npos) text = text.substr(slash + 1);
    return CQelStringW(text.c_str());
}

// p:sndAc for settings with a sound: p:endSnd for the sound that stops the
// one playing, else p:stSnd with its p:snd.
int WriteSound(OOXMLElement* transition, CPartBase& part, const CNextTransitionInfo& settings)
{
    // Having no sound is a success. A result of 0 means that a sound was wanted but could not be
    // stored in the package.
    if (!settings.HasSound()) return 1;
    if (settings.soundValue1 && settings.soundValue2 == kStopSoundEntry) {
        transition->SetChild(El::p_sndAc)->SetChild(El::p_endSnd);
        return 1;
    }
    OOXMLElement* start = transition->SetChild(El::p_sndAc)->SetChild(El::p_stSnd);
    start->SetBool(At::loop, settings.loopSound ? TRUE : FALSE);
    OOXMLElement* sound = start->SetChild(El::p_snd);
    HyperlinkMediaServices* services = NeededHyperlinkMediaServices();
    if (!services) return 0;
    CQelStringW path, name;
    bool builtIn = false;
    // Undoes the offset from ReadSound: a stored 5 is gallery position 3. The stop entry, 1, has
    // already been dealt with above, so it does not reach the subtraction as a position of -1.
    if (settings.soundValue2 > 0 && settings.soundValue1) {
        path = services->GetGallerySoundPath(settings.soundValue2 - 2);
        name = FileNamePart(path);
        builtIn = true;
    } else {
        // The path of an embedded sound is looked up by name in the document, so soundName must
        // still be the name it was registered under.
        if (!services->HasBinaryCache() || !part.GetDocument()) return 0;
        path = services->GetSoundFilePath(*part.GetDocument(), settings.soundName);
        name = settings.soundName;
    }
    if (path.IsEmpty()) return 0;
    // A gallery sound is stored as a part too, not just named, and builtIn marks it. The
    // relationship is made from the part that holds the transition, since r:embed is resolved
    // there.
    const CQelStringW id = OOXML::CreateWAVBinaryPart(transition->GetPart(), path.GetString(), u"wav", 0);
    if (id.IsEmpty()) return 0;
    sound->SetString(At::r_embed, id.GetString());
    sound->SetString(At::name, name.GetString());
    sound->SetBool(At::builtIn, builtIn ? TRUE : FALSE);
    return 1;
}

void WriteTransitionAttributes(OOXMLElement* transition, const CNextTransitionInfo& settings)
{
    // The exact time and the coarse speed are both written, so a reader that does not know zp:dur
    // still gets a near value: 1200 gives dur 1200 and "med". Negative times become 0, since the
    // cast to ULONG would make them huge.
    transition->SetUInt(At::zp_dur, static_cast<ULONG>(settings.durationMs < 0 ? 0 : settings.durationMs));
    transition->SetAttributeText(At::spd, settings.durationMs >= 3000  ? "slow"
                                          : settings.durationMs < 1000 ? "fast"
                                                                       : "med");
    transition->SetBool(At::advClick, settings.advanceOnClick ? TRUE : FALSE);
    if (settings.hasAdvanceTime)
        transition->SetUInt(At::advTm,
                            static_cast<ULONG>(settings.advanceTimeMs < 0 ? 0 : settings.advanceTimeMs));
}

// The schema wants the effect element, then p:sndAc, then p:extLst, so the kept elements go last.
// They are written even if the sound failed; the result is the sound's alone.
int WriteTransition(OOXMLElement* transition, CPartBase& part, const CNextTransitionInfo& settings)
{
    if (!transition) return 0;
    WriteTransitionAttributes(transition, settings);
    WriteTransitionElement(transition, settings.transitionId, settings.option);
    const int result = WriteSound(transition, part, settings);
    Qel::Shape::OOXml::WriteKeptElements(settings.kept, transition);
    return result;
}

// The extension of an extended transition (its type and attr).
void WriteExtensionElement(OOXMLElement* transition, const CNextTransitionInfo& settings,
                           const ExtendedTransitionTable* table)
{
    CQelStringW type = settings.extensionType, attribute = settings.extensionAttribute;
    // Text kept from the file comes first; only without it are type and attribute derived from the
    // id and option. If both ways give no type, no extension is written.
    if (type.IsEmpty() && table && table->IsExtTransitionTypeSupported(settings.transitionId)) {
        type = table->ConvertXmlTransitionIDToString(settings.transitionId);
        attribute = table->ConvertXmlAttributeIDToString(settings.transitionId, settings.option);
    }
    if (type.IsEmpty()) return;
    OOXMLElement* element = transition->SetChild(El::zp_qelExtTransition);
    element->SetString(At::type, type.GetString());
    if (!attribute.IsEmpty()) element->SetString(At::attr, attribute.GetString());
}

// A transition read from a markup-compatibility block and not changed since:
// the block is written back whole (with the transitions of other programs
// its other branches hold). The transition is written as the branch read
// held it; true when that is what was read and the block took its place.
bool WriteKeptBlock(OOXMLElement* root, CPartBase& part, const CNextTransitionInfo& settings, bool extended,
                    const ExtendedTransitionTable* table)
{
    // Settings that did not come from a compatibility block have no alternate to restore, and the
    // caller writes them afresh. The cast also covers settings without kept elements.
    const auto* kept = dynamic_cast<const Qel::Shape::OOXml::KeptElements*>(settings.kept.get());
    if (!kept || !kept->Alternate()) return false;
    OOXMLElement* transition = root->AddChild(El::p_transition);
    if (!transition) return false;
    WriteTransitionAttributes(transition, settings);
    if (extended)
        WriteExtensionElement(transition, settings, table);
    else
        WriteTransitionElement(transition, settings.transitionId, settings.option);
    // The result is not used here: what decides is whether the transition as written lets the
    // block take its place.
    WriteSound(transition, part, settings);
    Qel::Shape::OOXml::WriteKeptElements(settings.kept, transition);
    Qel::Shape::OOXml::WriteAlternateBlock(*kept->Alternate(), transition);
    if (transition->GetAlternateBlock()) return true;
    // The trial element has to go before the caller writes its own form, or the root would hold a
    // second p:transition beside it.
    root->RemoveChild(transition);
    return false;
}

// The standard stand-in of an extended transition.
void WriteFallbackElement(OOXMLElement* transition, const CNextTransitionInfo& settings)
{
    // Chooses a standard element close to the extended effect: a soft wipe becomes a plain wipe in
    // the same direction, a clock a wheel of one spoke. Ids not listed become a fade, which is
    // also what ReadExtension plays for an unknown type.
    switch (settings.transitionId) {
    case kWipe:
    case kSoftWipe:
        SetDirection(transition->SetChild(El::p_wipe), WipeText(settings.option));
        break;
    case kPlus:
        transition->SetChild(El::p_plus);
        break;
    case kClock:
        transition->SetChild(El::p_wheel)->SetUInt(At::spokes, 1);
        break;
    case kNewsflash:
        transition->SetChild(El::p_newsflash);
        break;
    default:
        transition->SetChild(El::p_fade)->SetBool(At::thruBlk, FALSE);
        break;
    }
}

// Writes the transition twice in one compatibility block. Each branch must be complete in itself,
// with attributes and sound, because a reader takes just one of them. A failed sound in either
// makes the result 0, but both branches are still written.
int WriteExtended(OOXMLElement* root, CPartBase& part, const CNextTransitionInfo& settings,
                  const ExtendedTransitionTable* table)
{
    OOXMLElement* alternate = root->AddChild(El::mc_AlternateContent);
    if (!alternate) return 0;
    OOXMLElement* choice = alternate->AddChild(El::mc_Choice);
    // A reader that understands the zp namespace takes this branch; others go on to mc:Fallback.
    choice->SetAttributeText(At::Requires, "zp");
    OOXMLElement* extended = choice->AddChild(El::p_transition);
    WriteTransitionAttributes(extended, settings);
    WriteExtensionElement(extended, settings, table);
    int result = WriteSound(extended, part, settings);
    OOXMLElement* fallback = alternate->AddChild(El::mc_Fallback)->AddChild(El::p_transition);
    WriteTransitionAttributes(fallback, settings);
    WriteFallbackElement(fallback, settings);
    if (!WriteSound(fallback, part, settings)) result = 0;
    return result;
}

} // namespace

// Writes the standard element directly under the root, without a compatibility block even for an
// extended id. A null root gives 0.
int ExportPlainTransition(OOXMLElement* root, CPartBase& part, const CNextTransitionInfo& settings)
{
    return root ? WriteTransition(root->SetChild(El::p_transition), part, settings) : 0;
}

// A page without a transition has nothing to write and counts as success.
int ExportTransition(OOXMLElement* root, CPartBase& part, CZorBaseSlide& page)
{
    auto* active = dynamic_cast<CZorActiveSlide*>(&page);
    const auto* settings =
        active ? dynamic_cast<const CNextTransitionInfo*>(active->GetTransition()) : nullptr;
    if (!root || !settings) return 1;
    const ExtendedTransitionTable* table = GetExtendedTransitionTable();
    // Only slides get the extended form; other pages are written plain. Kept type text is enough
    // by itself, even without a table, while an id needs the table to say that this id and option
    // must be exported as extended.
    const bool extended =
        page.GetPageType() == kPageSlide &&
        (!settings->extensionType.IsEmpty() ||
         (table && table->IsExportExtendedType(settings->transitionId, settings->option) == 1));
    // This comes first because only the kept block still holds the branches of other programs; the
    // two forms below would replace it with newly written content.
    if (WriteKeptBlock(root, part, *settings, extended, table)) return 1;
    if (extended) return WriteExtended(root, part, *settings, table);
    // Without the extended table (or for a standard transition) the plain form.
    return ExportPlainTransition(root, part, *settings);
}

// ImportTransition is local to no class and is reached through this pointer, so it must be
// registered before a slide root is read.
void RegisterTransitionReaders(PartElementReaders& readers)
{
    readers.transition = &ImportTransition;
}

// The counterpart for saving. ExportTransition chooses between the forms itself, so one pointer
// serves them all.
void RegisterTransitionWriters(PartElementWriters& writers)
{
    writers.transition = &ExportTransition;
}
