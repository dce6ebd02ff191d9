// The viewer program's entry point.
#include "app/program/viewerapp.h"
#include "platform/base/leakcheck.h"
#include "platform/ui/drawctx.h"

#ifdef QEL_LEAK_CHECK
// In a clang build the sanitizer's runtime is part of the program and asks
// the program for what its leak check passes over.
extern "C" const char* __lsan_default_suppressions()
{
    return QelUiLeakSuppressions();
}
#endif

int main(int argc, char** argv)
{
    CZorViewerApp app;
    return app.Main(argc, argv);
}
