/*
 * Fills two settings of the animation event that the part is currently importing.
 * ImportWithAttributes stores the iterate type first, then Import sends the children to the two
 * registered handlers, which store the interval. The event is looked up again from the part at
 * each step instead of being held here.
 */
#include "formats/ooxml/presentationml/iteratedata.h"

#include "formats/ooxml/timing/animationinfo.h"
#include "ooxml/ooxmlids.h"
#include "ooxml/sdobject.h"

namespace El = OOXML::El;
namespace At = OOXML::At;

namespace {

IAnimationEventTarget* CurrentEvent(CPartBase* part)
{
    CAnimationInfo* info = part ? part->GetAnimationInfo() : nullptr;
    return info ? info->GetCurrentEvent() : nullptr;
}

} // namespace

void CZOR_TLIterateData::RegisterHandlers()
{
    AddChildHandler(El::p_tmAbs, &CZOR_TLIterateData::OnTimeAbsolute);
    AddChildHandler(El::p_tmPct, &CZOR_TLIterateData::OnTimePercentage);
}

int CZOR_TLIterateData::ImportWithAttributes()
{
    IAnimationEventTarget* event = CurrentEvent(GetPart());
    if (!m_source || !event) return 1;
    const int type = m_source->GetEnum(At::type);
    event->SetIterateType(type == 1 || type == 2 ? type : 0);
    const int result = Import();
    if (!result) RaiseStatus(PartLoadTimingFailed);
    return result;
}

int CZOR_TLIterateData::OnTimeAbsolute(OOXMLElement* element)
{
    if (!element) return 0;
    OOXML::CST_TLTime time;
    double interval = 1000.0;
    // Only a time of type 1 supplies the interval; an absent or unreadable value leaves the 1000
    // set above.
    if (element->GetTLTime(At::val, &time) && time.GetType() == 1) interval = double(time.GetunsignedInt());
    if (IAnimationEventTarget* event = CurrentEvent(GetPart())) event->SetIterateInterval(interval);
    return 1;
}

int CZOR_TLIterateData::OnTimePercentage(OOXMLElement* element)
{
    if (!element) return 0;
    // Thousandths of a percent: the fraction of a percent is kept.
    const LONG value = element->GetInt(At::val);
    // A value of 12500 is stored as 12.5; zero and negative values become 0.
    const double interval = value > 0 ? double(value) / 1000.0 : 0.0;
    if (IAnimationEventTarget* event = CurrentEvent(GetPart())) event->SetIterateInterval(interval);
    return 1;
}
