#include "formats/ooxml/timing/slidetiming.h"

#include "document/animationrecords.h"
#include "document/baseslide.h"
#include "formats/ooxml/base/animationinfo.h"
#include "ooxml/ooxmlids.h"
#include "ooxml/sdobject.h"
#include "shape/form/form.h"
#include "shape/form/forms.h"

#include <set>

namespace El = OOXML::El;
namespace At = OOXML::At;

namespace {

// The event the timing import is filling in the part; null when none.
Stsa::AnimationEvent* CurrentEvent(CPartBase* part)
{
    CAnimationInfo* info = part ? part->GetAnimationInfo() : nullptr;
    return info ? info->currentEvent : nullptr;
}

// Imports the common data (p:cTn) of every time node of a list; 0 when one
// of them fails, the others are read all the same.
int ImportTimeNodeList(OOXMLElement* list, CPartBase* part)
{
    int result = 1;
    for (OOXMLElement* node : list->GetChildList())
        if (OOXMLElement* common = node->GetFirstChild(El::p_cTn)) {
            CZOR_TLCommonTimeNodeData importer(common, part);
            if (!importer.Import()) result = 0;
        }
    return result;
}

// A copy of the p:timing element a file gave.
class KeptTiming final : public IZorKeptMarkup
{
public:
    explicit KeptTiming(OOXMLElement* element) : m_element(element) {}
    KeptTiming(const KeptTiming&) = delete;
    KeptTiming& operator=(const KeptTiming&) = delete;
    ~KeptTiming() override
    {
        if (m_element) m_element->Destroy();
    }
    std::unique_ptr<IZorKeptMarkup> Clone() const override
    {
        return std::make_unique<KeptTiming>(m_element ? m_element->Clone() : nullptr);
    }
    const OOXMLElement* Get() const { return m_element; }

private:
    OOXMLElement* m_element;
};

void CollectFormIds(Qel::Shape::Form& form, std::set<ULONG>& ids)
{
    ids.insert(form.GetId());
    for (int i = 0; i < form.GetChildCount(); ++i) {
        Qel::Memory::SharePtr<Qel::Shape::Form> child;
        form.GetChild(child, i);
        if (child.Get()) CollectFormIds(*child, ids);
    }
}

// Every shape the markup names (spid of targets and build entries) is on the page.
bool TargetsPresent(const OOXMLElement& element, const std::set<ULONG>& ids)
{
    ULONG id = 0;
    if (element.GetUInt(At::spid, &id) && !ids.count(id)) return false;
    for (const OOXMLElement* child : element.GetChildList())
        if (!TargetsPresent(*child, ids)) return false;
    return true;
}

// The kept p:timing as the root's child, when every shape it animates is
// still on the page (a timing naming a deleted shape would make the file
// invalid; without its targets it has nothing left to play).
int WriteKeptTiming(OOXMLElement* root, CZorActiveSlide& slide)
{
    const auto* kept = dynamic_cast<const KeptTiming*>(slide.GetKeptTiming());
    if (!kept || !kept->Get()) return 1;
    std::set<ULONG> ids;
    const Qel::Shape::Forms& forms = slide.GetContent().GetForms();
    for (int i = 0; i < forms.GetCount(); ++i)
        if (forms.GetAt(i).Get()) CollectFormIds(*forms.GetAt(i), ids);
    if (!TargetsPresent(*kept->Get(), ids)) return 1;
    OOXMLElement* copy = kept->Get()->Clone();
    if (!copy) return 0;
    if (root->AppendChild(copy)) return 1;
    copy->Destroy();
    return 0;
}

} // namespace

// ---- p:timing

CZOR_SlideTiming::CZOR_SlideTiming(OOXMLElement* source, CPartBase* part, Stsa::AnimationTimeline& timeline)
    : CSDImportHelper(source, part), m_timeline(timeline)
{
    if (CAnimationInfo* info = part ? part->GetAnimationInfo() : nullptr) info->currentEvent = nullptr;
}

void CZOR_SlideTiming::RegisterHandlers()
{
    AddChildHandler(El::p_tnLst, &CZOR_SlideTiming::ReadTimeNodes);
    AddChildHandler(El::p_bldLst, &CZOR_SlideTiming::ReadBuildList);
    AddChildHandler(El::p_extLst, &CZOR_SlideTiming::IgnoreChild);
}

int CZOR_SlideTiming::ReadTimeNodes(OOXMLElement* e)
{
    // Every time node's common data, at any depth.
    return ImportTimeNodeList(e, GetPart());
}

int CZOR_SlideTiming::ReadBuildList(OOXMLElement*)
{
    return 1;
}

// ---- p:cTn

void CZOR_TLCommonTimeNodeData::RegisterHandlers()
{
    AddChildHandler(El::p_iterate, &CZOR_TLCommonTimeNodeData::OnIterate);
    AddChildHandler(El::p_childTnLst, &CZOR_TLCommonTimeNodeData::OnChildTimeNodes);
}

int CZOR_TLCommonTimeNodeData::OnIterate(OOXMLElement* e)
{
    CZOR_TLIterateData importer(e, GetPart());
    return importer.ImportWithAttributes();
}

int CZOR_TLCommonTimeNodeData::OnChildTimeNodes(OOXMLElement* e)
{
    return ImportTimeNodeList(e, GetPart());
}

// ---- p:iterate

void CZOR_TLIterateData::RegisterHandlers()
{
    AddChildHandler(El::p_tmAbs, &CZOR_TLIterateData::OnTimeAbsolute);
    AddChildHandler(El::p_tmPct, &CZOR_TLIterateData::OnTimePercentage);
}

int CZOR_TLIterateData::ImportWithAttributes()
{
    OOXMLElement* e = GetSource();
    Stsa::AnimationEvent* event = CurrentEvent(GetPart());
    // Before the import began an effect there is nothing to iterate.
    if (!e || !event) return 1;
    const int type = e->GetEnum(At::type);
    event->property.textUnit.has = 1;
    event->property.textUnit.value = type == 1 || type == 2 ? type : 0;
    const int result = Import();
    if (!result) RaiseStatus(PartLoadTimingFailed);
    return result;
}

int CZOR_TLIterateData::OnTimeAbsolute(OOXMLElement* e)
{
    if (!e) return 0;
    Stsa::AnimationEvent* event = CurrentEvent(GetPart());
    if (!event) return 1;
    OOXML::CST_TLTime time;
    const bool read = e->GetTLTime(At::val, &time) != FALSE;
    event->property.unitDelay.value =
        read && time.GetType() == 1 ? static_cast<double>(time.GetunsignedInt()) : 1000.0;
    event->property.unitDelay.has = 1;
    return 1;
}

int CZOR_TLIterateData::OnTimePercentage(OOXMLElement* e)
{
    if (!e) return 0;
    Stsa::AnimationEvent* event = CurrentEvent(GetPart());
    if (!event) return 1;
    const LONG value = e->GetInt(At::val);
    event->property.unitDelay.value = value > 0 ? static_cast<double>(value / 1000) : 0.0;
    event->property.unitDelay.has = 1;
    return 1;
}

// ---- hand-off

int ImportSlideTiming(OOXMLElement* element, CPartBase& part, CZorBaseSlide& page)
{
    auto* slide = dynamic_cast<CZorActiveSlide*>(&page);
    if (!element || !slide) return 1;
    auto timeline = std::make_unique<Stsa::AnimationTimeline>();
    CZOR_SlideTiming importer(element, &part, *timeline);
    const int result = importer.Import();
    if (CAnimationInfo* info = part.GetAnimationInfo()) info->currentEvent = nullptr;
    if (!result) part.RaiseLoadStatus(PartLoadTimingFailed);
    if (part.GetLoadStatus() != PartLoadTimingFailed && timeline->GroupCount() > 0) {
        slide->SetTimeline(std::move(timeline));
        return 1;
    }
    // No timeline came of it (none is read yet, or the walk failed): the
    // markup is kept as read and written back, so the animations survive.
    if (OOXMLElement* copy = element->Clone()) slide->SetKeptTiming(std::make_unique<KeptTiming>(copy));
    return 1;
}

int ExportSlideTiming(OOXMLElement* root, CPartBase&, CZorBaseSlide& page)
{
    auto* slide = dynamic_cast<CZorActiveSlide*>(&page);
    const auto* timeline =
        slide ? dynamic_cast<const Stsa::AnimationTimeline*>(slide->GetTimeline()) : nullptr;
    if (!root || !slide) return 1;
    if (!timeline) return WriteKeptTiming(root, *slide);
    OOXMLElement* timing = root->SetChild(El::p_timing);
    if (!timing) return 0;
    if (timeline->GroupCount() == 0) return 1;
    // The root time node; its effects are written by the timing export.
    OOXMLElement* common = timing->SetChild(El::p_tnLst)->AddChild(El::p_par)->SetChild(El::p_cTn);
    common->SetUInt(At::id, 1);
    OOXML::CST_TLTime indefinite;
    indefinite.SetTLTimeIndefinite();
    common->SetTLTime(At::dur, indefinite);
    common->SetAttributeText(At::nodeType, "tmRoot");
    return 1;
}

void RegisterTimingReaders(PartElementReaders& readers)
{
    readers.timing = &ImportSlideTiming;
}

void RegisterTimingWriters(PartElementWriters& writers)
{
    writers.timing = &ExportSlideTiming;
}
