// The one start-up and shut-down of the engines every program of the project
// runs on: the viewer (through its application engine, app/engine.h), the
// developer tools, the fuzz targets and the benchmarks call these and do not
// register the engines' services one by one.
//
// StartEngines starts, in this order:
//   1. the program's string table;
//   2. the shape engine's start-up (InitializeShapeEngine): the preset
//      catalogue library, the text conversions and the text engine's
//      services, the shape engine with the OOXML forms loader, the editor
//      and table engines with the loader of tables, the document engine;
//   3. the element readers of presentation packages (with the media
//      services) and their element writers;
//   4. the print service;
//   5. the animation engine's services: the query of known animation ids,
//      the text animation painter and the timing import's services.
// StopEngines stops them in reverse order, then releases the text engine's
// process-wide objects and the drawing layer's caches. Both are idempotent:
// a second start, or a stop of stopped engines, does nothing, and the engines
// may be started again after a stop.
//
// Every service the engines need is then checked: one that is missing is
// reported by its name (platform/base/missingservice.h: "no NAME
// registered" on standard error, ERROR_SERVICE_DOES_NOT_EXIST and the name as
// the thread's last missing service) and StartEngines answers 0.
#pragma once

#include "shape/core/emu.h"

#include <string>
#include <vector>

// 1 when the engines run with every service registered; 0 when one is
// missing (the engines stay started: StopEngines stops them).
int StartEngines(float unitsPerInch = Qel::Shape::kEmuPerInchF);
void StopEngines();
// StopEngines for an exit handler that may run after the statics of the
// text engine's objects are gone: those objects are left to release
// themselves at exit.
void StopEnginesAtExit();
bool EnginesStarted();

// The services the engines need that are not registered now, by name
// ("text engine services", "element reader slide", "print service" ...);
// empty when every one is.
std::vector<std::string> MissingEngineServices();
