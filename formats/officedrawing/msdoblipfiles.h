// The pictures of an Office drawing's blip store and the OLE payloads of its
// control shapes as files: the HTML document refers to them by path. Each
// is a new file in the process's private temporary folder, made on first use.
// Compressed metafiles inflate under a size limit, and a picture that fails
// to inflate or whose sizes disagree gives no file.
#pragma once

#include "formats/officedrawing/msdorecords.h"

#include <string>

// Pictures larger than this (inflated) are not extracted.
constexpr size_t kMaxMsdoPictureBytes = size_t(64) << 20;

// The extension of a picture record type ("EMF", "WMF", "PICT", "JPG",
// "PNG", "DIB"); null for other types.
const char* MsdoBlipExtension(uint16_t type);
// The picture file's bytes into blip.extracted; 1 on success, 0 for a type
// without a file or data that does not hold together.
int ExtractMsdoBlip(CMSDOBlip& blip);
int ExtractMsdoMetafile(CMSDOBlip& blip);
int ExtractMsdoBitmap(CMSDOBlip& blip);
// Writes the entry's picture file; 1 on success.
int MakeMsdoBlipFile(CMSDOBlip& blip);
// The path of the entry's picture file, made on first use; empty when none
// can be made.
std::string GetMsdoBlipPath(CMSDOBlip& blip);
// The path of the shape's OLE payload file (its data from byte 38 on),
// written on first use; empty without a payload or when it cannot be
// written. The shape deletes the file.
std::string GetMsdoOlePath(CMSDOShape& shape);
