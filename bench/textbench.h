// What the text benchmarks share.
#pragma once

// The peak resident size of the process in KiB.
long PeakRssKb();
