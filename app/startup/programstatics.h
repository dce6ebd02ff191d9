// The process-wide objects the program expects ready before its start-up
// runs. They are built here, in one fixed order, as the first step of the
// entry point, so that nothing depends on the order in which the program's
// files are initialised:
//   1. the registered window messages (frame/core/registeredmessages.h);
//   2. the animation engine, idle: no animation groups, no timer.
// The constant tables (languages and scripts, line-break sets, text field
// types) are constant data and need no building. Objects that their owners
// build on first use during the run are destroyed at exit before these, the
// last built first; these go last, in the reverse order of the list.
#pragma once

void BuildProgramStatics();
