// The one start-up and shut-down of the engines every program of the project
// runs on: the viewer (through its application engine, app/program/engine.h), the
// developer tools, the fuzz targets and the benchmarks call these and do not
// register the engines' services one by one.
//
// StartEngines starts, in this order:
//   1. the program's string table;
//   2. the shape engines (StartShapeEngines): the preset catalogue library,
//      the text conversions and the text engine's services, the shape engine
//      with the OOXML forms loader, the editor and table engines with the
//      loader of tables (StartTableEngines), the document engine;
//   3. the element readers of presentation packages (with the media
//      services) and their element writers (with step 2, StartDeckEngines);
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

// Named partial starts: the parts of StartEngines that a program or a test
// needing no more starts on its own (a tool that draws shapes, the tests of
// the readers). They are not counted as StartEngines: they may run again
// over what they started, and StopEngines does not stop them when
// StartEngines did not run.
//
// The shape engines: the program's string table and the preset catalogue
// library, the text conversions and the text engine's services (text
// bodies read from files lay out and draw through them), the shape engine
// with the OOXML forms loader at the resolution, then StartTableEngines,
// then the document engine (its binary cache keeps the bytes of embedded
// objects). The shape engine's result.
int StartShapeEngines(float unitsPerInch = Qel::Shape::kEmuPerInchF);
// Stops what StartShapeEngines started, in reverse order: the document
// engine, the table and editor engines, the shape engine, the text engine's
// services and the text conversions. Safe to call twice.
void StopShapeEngines();
// Over a started shape engine: the editor engine with the loaders of its
// galleries (the OOXML format scheme, font and colour scheme and forms
// loaders), the table engine over the program's data folder (its built-in
// table styles, "TableStyles.xml"), the program's string table (the default
// table name) and the text engine's factory of cell texts; and the loader
// of tables registered for their graphic data.
void StartTableEngines();
// The table engine stopped and the editor engine without its gallery
// loaders (the loader of tables stays registered).
void StopTableEngines();

// Reading and writing decks: StartShapeEngines, then the element readers
// of presentation packages (with the media services) and their element
// writers. The shape engine's result.
int StartDeckEngines(float unitsPerInch = Qel::Shape::kEmuPerInchF);

// The services the engines need that are not registered now, by name
// ("text engine services", "element reader slide", "print service" ...);
// empty when every one is.
std::vector<std::string> MissingEngineServices();
