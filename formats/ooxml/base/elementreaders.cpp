/*
 * Holds one process-wide table of element readers and one of element writers, and names the slots
 * in them that are empty. Registering code and the part classes reach a table through the same
 * getter, so a slot filled once is seen by later callers. The Unregistered functions only list the
 * gaps, whereas the Report functions pass a single name on as a missing service; RegisteredReader
 * and RegisteredWriter in the header call these when a lookup meets an empty slot.
 */
#include "formats/ooxml/base/elementreaders.h"

#include "platform/base/missingservice.h"

PartElementReaders& GetPartElementReaders()
{
    // Created on the first call with every slot empty, so registration from another file's static
    // initialiser does not depend on initialisation order. The language synchronises this
    // construction only, so slots should be filled before other threads read them.
    static PartElementReaders readers;
    return readers;
}

PartElementWriters& GetPartElementWriters()
{
    static PartElementWriters writers;
    return writers;
}

std::vector<std::string> UnregisteredElementReaders()
{
    const PartElementReaders& readers = GetPartElementReaders();
    std::vector<std::string> names;
    const auto note = [&names](bool registered, const char* name) {
        // A std::function converts to false while it holds no target, which is what counts as
        // unregistered here.
        if (!registered) names.emplace_back(name);
    };
    // The names are written out by hand in the order of the structure. A slot added to
    // PartElementReaders needs its own line here, or its absence goes unlisted.
    note(bool(readers.presentation), "presentation");
    note(bool(readers.customShows), "customShows");
    note(bool(readers.commentAuthors), "commentAuthors");
    note(bool(readers.presentationProperties), "presentationProperties");
    note(bool(readers.viewProperties), "viewProperties");
    note(bool(readers.comments), "comments");
    note(bool(readers.extendedProperties), "extendedProperties");
    note(bool(readers.coreProperties), "coreProperties");
    note(bool(readers.slideMaster), "slideMaster");
    note(bool(readers.slideLayout), "slideLayout");
    note(bool(readers.slide), "slide");
    note(bool(readers.notesSlide), "notesSlide");
    note(bool(readers.commonSlideData), "commonSlideData");
    note(bool(readers.headerFooter), "headerFooter");
    note(bool(readers.textListStyle), "textListStyle");
    note(bool(readers.background), "background");
    note(bool(readers.legacyDrawing), "legacyDrawing");
    note(bool(readers.transition), "transition");
    note(bool(readers.timing), "timing");
    note(bool(readers.oleObjectLegacyPicture), "oleObjectLegacyPicture");
    note(bool(readers.legacyShapePreview), "legacyShapePreview");
    note(bool(readers.legacyShapeDrawing), "legacyShapeDrawing");
    note(bool(readers.theme), "theme");
    note(bool(readers.colorScheme), "colorScheme");
    note(bool(readers.fontScheme), "fontScheme");
    note(bool(readers.formatScheme), "formatScheme");
    return names;
}

std::vector<std::string> UnregisteredElementWriters()
{
    const PartElementWriters& writers = GetPartElementWriters();
    std::vector<std::string> names;
    const auto note = [&names](bool registered, const char* name) {
        if (!registered) names.emplace_back(name);
    };
    // The same rule holds for the writers, whose slots differ from the readers': there is no
    // customShows, and shapeTree is added.
    note(bool(writers.presentation), "presentation");
    note(bool(writers.commentAuthors), "commentAuthors");
    note(bool(writers.presentationProperties), "presentationProperties");
    note(bool(writers.viewProperties), "viewProperties");
    note(bool(writers.comments), "comments");
    note(bool(writers.extendedProperties), "extendedProperties");
    note(bool(writers.coreProperties), "coreProperties");
    note(bool(writers.slideMaster), "slideMaster");
    note(bool(writers.slideLayout), "slideLayout");
    note(bool(writers.slide), "slide");
    note(bool(writers.notesSlide), "notesSlide");
    note(bool(writers.commonSlideData), "commonSlideData");
    note(bool(writers.headerFooter), "headerFooter");
    note(bool(writers.textListStyle), "textListStyle");
    note(bool(writers.background), "background");
    note(bool(writers.shapeTree), "shapeTree");
    note(bool(writers.legacyDrawing), "legacyDrawing");
    note(bool(writers.transition), "transition");
    note(bool(writers.timing), "timing");
    note(bool(writers.oleObjectLegacyDrawing), "oleObjectLegacyDrawing");
    note(bool(writers.theme), "theme");
    note(bool(writers.colorScheme), "colorScheme");
    note(bool(writers.fontScheme), "fontScheme");
    note(bool(writers.formatScheme), "formatScheme");
    return names;
}

void ReportMissingElementReader(const char* name)
{
    // A null name is replaced by an empty one, since a std::string must not be built from null.
    // The joined text lives only until the end of this statement.
    QelReportMissingService(("element reader " + std::string(name ? name : "")).c_str());
}

void ReportMissingElementWriter(const char* name)
{
    QelReportMissingService(("element writer " + std::string(name ? name : "")).c_str());
}
