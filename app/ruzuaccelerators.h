// The keys of the slide show: the accelerator table of the viewer's main
// frame, 44 entries ended by an all-zero one.
#pragma once

#include "platform/win/accelerator.h"

// The table, ended by an all-zero entry (QelCreateAcceleratorTable with
// count -1 takes it whole).
const QEL_ACCEL* GetRuzuAcceleratorTable();
