#include "animation/animationservices.h"

#include "animation/shapeanimationcatalog.h"
#include "animation/shapeanimationtable.h"
#include "animation/textanimationpainter.h"
#include "animation/textbuildnumbering.h"
#include "animation/transitioncatalog.h"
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

} // namespace AnimationServicesImpl

void RegisterAnimationServices()
{
    static AnimationServicesImpl::TimingServices timing;
    RegisterShapeAnimationIdQuery();
    SetTextAnimationPainterFactory(&CreateTextAnimationPainterOnSurface);
    SetTimingAnimationServices(&timing);
    // The slide transitions are ready before a show asks for one.
    CTransitionCatalog::Instance();
}

} // namespace Stsa
