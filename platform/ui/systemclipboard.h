// The desktop's clipboard (GTK) behind the process's clipboard
// (platform/win/oleclipboard.h): what the program puts on the clipboard is
// offered to other programs by format name and rendered only when one of
// them asks (text as UTF-8, pictures by their MIME types, the program's own
// formats under their registered names); when another program takes the
// clipboard over, the program's content is let go.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Installs the bridge when there is a display (again after it was taken
// away); nothing when headless. True when installed.
bool QelInstallDesktopClipboard();

// The names under which a clipboard format is offered on the desktop; none
// for a format that cannot travel as bytes. The metafile formats travel as
// metafile files: CF_METAFILEPICT as a Windows metafile (placeable or
// not), CF_ENHMETAFILE as an enhanced metafile.
std::vector<std::string> QelDesktopClipboardTargets(unsigned format);

// A packed DIB (the clipboard's bitmap format) as a BMP file: the 14-byte
// file header, with the offset of the bits past the header, colour table
// and masks, then the DIB. Empty for a DIB whose header does not fit its
// size.
std::vector<uint8_t> QelDibToBmpFile(const uint8_t* dib, size_t size);
// The packed DIB inside a BMP file; empty when the bytes are not one.
std::vector<uint8_t> QelBmpFileToDib(const uint8_t* file, size_t size);
