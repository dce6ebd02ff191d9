// Slides as picture files: the engine's export of chosen slides of a
// document as BMP, JPEG, PNG, GIF or TIFF files at one of six pixel sizes.
//
// The request is a parameter set with the items of ZorSlideImageKey below.
// Several slides are written as FOLDER/BASE<slide number>.EXT, one slide
// without extension as FOLDER/BASE1.EXT, one slide with an extension to the
// target itself. Each slide is drawn into the pixel size, fitted to the
// slide's proportions.
#pragma once

#include "platform/base/wintypes.h"

#include <string>
#include <vector>

// The items of an export request.
namespace ZorSlideImageKey {
// A string: a file path (one slide), or a path whose part before the
// extension of its file name names the folder the pictures go into.
constexpr DWORD Target = 0x7000;
// An array: zero-based slide indexes in export order (an entry that is no
// integer counts as 0).
constexpr DWORD Slides = 0x7001;
// An integer: the picture kind for a target without extension: 1 bmp, 2 jpg,
// 3 png, 4 gif, 5 tif, anything else png.
constexpr DWORD Kind = 0x7002;
// An integer: the pixel size: 0 640x480, 1 800x600, 2 1024x768, 3 1152x864,
// 4 1280x1024, 5 1600x1200, else 800x600.
constexpr DWORD PixelSize = 0x7003;
// A float: the JPEG quality 1 to 100 (anything else: the encoder's own).
constexpr DWORD Quality = 0x7004;
// An integer: 0 leaves out the closing message of a multi-slide export.
constexpr DWORD ClosingMessage = 0x7005;
// A string: the base name of the files (default: string 223).
constexpr DWORD BaseName = 0x7006;
} // namespace ZorSlideImageKey

class ProgressSink;
struct IQelParameterSet;
struct IZorDocument;

// What an export did, for callers that report it.
struct SlideImageExport
{
    // The files written, in order.
    std::vector<std::u16string> written;
    // Slides asked for that gave no file (no such slide, a failed drawing or
    // a file that could not be written).
    int skipped = 0;
};

// 1 when the export ran; 0 without document or target, for a base name that
// is no plain file name, a target whose extension names no picture kind (no
// folder is made then), or when the target folder cannot be made (after the
// message). Progress goes to the sink when there is one: 10 at the start,
// 90 * k / n + 10 after the k-th of n slides, 100 at the end.
int ExportSlideImages(IZorDocument* document, IQelParameterSet* set, ProgressSink* progress,
                      SlideImageExport* report = nullptr);

// The pixel box of a size code and the picture size of a slide fitted in it.
void SlideImagePixelBox(int sizeCode, int& width, int& height);
void FitSlideImage(float slideWidth, float slideHeight, int boxWidth, int boxHeight, int& width, int& height);
