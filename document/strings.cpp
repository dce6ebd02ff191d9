#include "document/strings.h"

#include "platform/win/resource.h"

namespace {

const QelStringResource kDocumentStrings[] = {
    {14008, u"Insert content"},
    {14009, u"Insert picture"},
    {14010, u"Insert table"},
    {14011, u"Insert clip art"},
    {14012, u"Insert media clip"},
    // Prompts of empty placeholders on slides.
    {14013, u"Click to add title"},
    {14014, u"Click to add subtitle"},
    {14015, u"Click to add content"},
    {14016, u"Click to add text"},
    {14017, u"Click icon to add picture"},
    {14018, u"Click icon to add table"},
    {14019, u"Click icon to add media clip"},
    {14020, u"Click to add title"},
    {14021, u"Click icon to add chart"},
    {14022, u"Click to add diagram"},
    {14023, u"Footer"},
    {14024, u"Header"},
    // Prompts of placeholders on layouts and masters.
    {14025, u"Content placeholder"},
    {14026, u"Picture placeholder"},
    {14027, u"Table placeholder"},
    {14028, u"Chart placeholder"},
    {14029, u"Diagram placeholder"},
    {14030, u"Media placeholder"},
    {14031, u"Clip art placeholder"},
    {14032, u"Date"},
    {14033, u"Slide number"},
    {14044, u"Click icon to add clip art"},
};

} // namespace

void EnsureDocumentStrings()
{
    static const bool registered = [] {
        QelRegisterStringResources(QelGetProgramInstance(), kDocumentStrings,
                                   sizeof(kDocumentStrings) / sizeof(kDocumentStrings[0]));
        return true;
    }();
    (void)registered;
}
