// The slide's OLE object and its legacy twin: what the object loader and the
// object saver of graphic frames call through the part element registries
// (registered with the legacy drawing readers and writers).
#pragma once

class CPartBase;
class CZorBaseSlide;
class CZorOleObject;
namespace OOXML {
class CSDObject;
}

// After p:oleObj has been read: the object takes its preview picture (and,
// shown as an icon, its icon image), the picture's fill and line and the
// chroma key from the legacy drawing of the part. 1 also when the part has
// no legacy drawing; 0 when the drawing's twin could not be read.
int ImportOleObjectLegacyPicture(const OOXML::CSDObject* oleObj, CPartBase& part, CZorOleObject& ole);

// When p:oleObj is written: the object's legacy twin goes into the part's
// legacy drawing (made with its shape layout and shapetype when the part has
// none) and the object gets the spid to write. 0 when nothing was written.
int ExportOleObjectLegacyDrawing(CPartBase& part, CZorBaseSlide& page, CZorOleObject& ole);
