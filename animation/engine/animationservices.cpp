#include "animation/engine/animationservices.h"

#include "animation/engine/shapeanimationcatalog.h"
#include "animation/engine/textanimationpainter.h"
#include "animation/engine/textbuildnumbering.h"
#include "animation/shapes/shapeanimationtable.h"
#include "animation/transitions/transitioncatalog.h"
#include "formats/ooxml/timing/timingservices.h"
#include "text/model/textservices.h"

namespace Stsa {

namespace AnimationServicesImpl {

// Answers from the catalog's table, so that animations whose classes are not
// built yet are known by their kind and options all the same.
class TimingServices final : public ITimingAnimationServices
{
public:
    int AnimationCategory(int animationId) override
    {
        ShapeAnimationInfo record;
        InitShapeAnimationInfo(record);
        return FillShapeAnimationInfo(animationId, &record) ? record.kind : -1;
    }
    int AnimationHasOptions(int animationId) override
    {
        ShapeAnimationInfo record;
        InitShapeAnimationInfo(record);
        return FillShapeAnimationInfo(animationId, &record) && RecordHasOptions(record) ? 1 : 0;
    }
    int CountTextUnits(CZorTextObject& text, int paragraph, int* letters, int* words) override
    {
        return TextBuildNumbering(letters, &text, words, paragraph);
    }
};

TimingServices& Timing()
{
    static TimingServices timing;
    return timing;
}

} // namespace AnimationServicesImpl

void RegisterAnimationServices()
{
    RegisterShapeAnimationIdQuery();
    SetTextAnimationPainterFactory(&CreateTextAnimationPainterOnSurface);
    SetTimingAnimationServices(&AnimationServicesImpl::Timing());
    // The slide transitions are ready before a show asks for one.
    CTransitionCatalog::Instance();
}

void UnregisterAnimationServices()
{
    if (GetTimingAnimationServices() == &AnimationServicesImpl::Timing()) SetTimingAnimationServices(nullptr);
    if (GetTextAnimationPainterFactory() == &CreateTextAnimationPainterOnSurface)
        SetTextAnimationPainterFactory(nullptr);
    UnregisterShapeAnimationIdQuery();
}

} // namespace Stsa
