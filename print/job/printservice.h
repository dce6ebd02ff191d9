// The printing layer's side of the marker: it makes each marker's print and
// PDF settings and runs the marker's print operations. Printing to PDF goes
// through the PDF file printer, named for the job only: the current printer
// stays as it is.
#pragma once

#include "print/job/printjob.h"

#include <functional>
#include <memory>

// Puts the printing layer in place for every marker made afterwards (the
// engines' start-up calls it); Unregister takes it away again (markers made
// before keep their settings).
void RegisterPrintService();
void UnregisterPrintService();

// Makes the progress panel of each job; the default makes the panel window
// (CPrintingDlg). A null function restores the default.
using PrintingPanelFactory = std::function<std::unique_ptr<IZorPrintingPanel>()>;
void SetPrintingPanelFactory(PrintingPanelFactory factory);
