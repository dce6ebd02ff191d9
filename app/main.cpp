// The viewer program's entry point.
#include "app/viewerapp.h"

int main(int argc, char** argv)
{
    CZorViewerApp app;
    return app.Main(argc, argv);
}
