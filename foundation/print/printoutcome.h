// What a print job is asked to print into and how it ended: the print
// operations take the target as an argument and return the outcome, so a
// caller learns how its own job went without reading any shared state.
#pragma once

#include "platform/base/wintypes.h"

// How a run ended.
enum class PrintJobOutcome : int
{
    NotStarted = 0,   // nothing was printed (no printer, no device context, no start)
    Delivered = 1,    // every page printed and the document delivered
    Aborted = 2,      // no pages, a page failed or the job was cancelled
    NotDelivered = 3, // printed, but the document could not be written or spooled
    NoSlides = 4,     // nothing was printed: the presentation has no slides
};

// Where a job prints. A null printer is the application's current printer,
// which the job leaves current; a named printer prints this job only and
// does not become current. A non-empty output is the file the document is
// written to instead of the printer (the PDF file printer needs one).
struct PrintTarget
{
    const WCHAR* printer = nullptr;
    const WCHAR* output = nullptr;
};
