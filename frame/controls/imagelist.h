// CQelImageList: equally wide images cut from one bitmap strip, drawn by
// index; a mask colour of the strip is transparent. The frame's controls
// load their lists from the program's bitmap resources: a resource id names
// a picture the program registered for it, else the file
// "${SharedData}/Bitmaps/<id>.png" (or .bmp) of the program's data.
#pragma once

#include "platform/base/wintypes.h"

#include <memory>
#include <string>

class CHDrawCtx;
struct QelStripImage;

constexpr COLORREF QEL_NO_MASK = 0xFFFFFFFF;

class CQelImageList
{
public:
    // Takes the bitmap; images `width` wide (at least 1) and as high as the
    // strip.
    CQelImageList(HBITMAP strip, int width, COLORREF mask);
    ~CQelImageList();
    CQelImageList(const CQelImageList&) = delete;
    CQelImageList& operator=(const CQelImageList&) = delete;

    // The list of the bitmap resource cut into images of the width; null
    // when the resource has no picture or the width is not positive.
    static std::unique_ptr<CQelImageList> LoadResource(int resourceId, int width, COLORREF mask);
    // The whole picture of the bitmap resource as one image; null when the
    // resource has no picture.
    static std::unique_ptr<CQelImageList> LoadPicture(int resourceId, COLORREF mask = QEL_NO_MASK);

    int GetCount() const { return m_count; }
    SIZE GetImageSize() const { return SIZE{m_width, m_height}; }
    // Draws the image centred in the rectangle (at its own size, smaller
    // when the rectangle is); faded when disabled. False for an index
    // outside the list.
    bool Draw(CHDrawCtx& ctx, int index, const RECT& rect, bool disabled) const;
    // The image as a cell of the strip (for the items' image drawing);
    // false for an index outside the list.
    bool GetStripImage(int index, QelStripImage& image) const;

private:
    HBITMAP m_bitmap;
    int m_width;
    int m_height = 0;
    int m_count = 0;
};

// The picture of a bitmap resource (the program and tests register them).
void QelRegisterBitmapResource(int resourceId, const std::u16string& path);
void QelUnregisterBitmapResource(int resourceId);
// The picture of a bitmap resource of the program, a new bitmap its owner
// frees (QelDeleteBitmap); null when the resource has no picture.
HBITMAP QelLoadBitmapResource(int resourceId);
