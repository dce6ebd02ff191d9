// What the text benchmarks share.
#pragma once

// The peak resident size of the process in KiB.
long PeakRssKb();

// The mode of the text body benchmark's processes that measure peaks
// ("--text-body-peak SIDE ..."): the process's exit status.
int RunTextBodyPeakMode(int argc, char** argv);
