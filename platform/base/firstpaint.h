// The moment the first slide reaches a window, for start-up measurements:
// when the environment sets QEL_FIRST_SLIDE_STAMP (to anything), the first
// call in the process writes one line to standard error,
//   first-slide-painted <nanoseconds of CLOCK_MONOTONIC>
// which a script that started the program compares with its own clock.
// Later calls, and every call without the variable, do nothing.
#pragma once

void QelNoteSlidePainted();
