// The kinds of view a document is shown in: the view mode a marker site
// answers (IZorMarkerSite::GetViewMode) and the text formatter lays out for.
#pragma once

enum ZorViewMode : int
{
    ZorViewNone = 0,
    ZorViewSlide = 1,         // the slide editing view
    ZorViewSlideList = 2,     // a view that lists slides
    ZorViewNotesPage = 3,     // the notes page view
    ZorViewMaster = 4,        // the master editing view
    ZorViewHandoutMaster = 5, // the handout master view
    ZorViewNotesMaster = 6,   // the notes master view
    ZorViewSlideOther = 7,    // 7 and 8: other views of slides, with
    ZorViewSlideOther2 = 8,   // no shapes of their own to edit
    ZorViewOutline = 9,       // the outline view
    ZorViewSlideListAlt = 10, // another view that lists slides
    ZorViewMasterList = 11,   // a view that lists masters and layouts
};
