// Picture bullets and the process-wide bullet store. The bullet manager
// keeps the picture bullet list read from "imagebulletlist.ini" in the
// shared data folder's "Clipart/ImageBullet" (one "name=relative path" entry
// a line) and the pictures of the bullet gallery. A picture bullet draws its
// record's own picture fill when it has one, else the list's entry of the
// bullet's code; the picture found is cached in the record, and every bullet
// of one picture draws the same decoded picture.
#pragma once

#include "foundation/memory/shareptr.h"
#include "foundation/string/qelstring.h"
#include "platform/base/wintypes.h"

#include <memory>
#include <vector>

class CZorTextBulletRecord;
namespace Qel::Gdiplus {
class Image;
}
namespace Qel::Shape::Render {
class Image;
}

struct ImageBulletEntry
{
    CQelStringW name;
    CQelStringW path; // the list's folder, "/" and the entry's relative path
};
using ImageBulletList = std::vector<ImageBulletEntry>;

class CZorTextBulletManager
{
public:
    // The gallery names, the gallery pictures (an empty entry for a picture
    // that is not installed) and the picture bullet list of the shared data
    // folder.
    CZorTextBulletManager();
    CZorTextBulletManager(const CZorTextBulletManager&) = delete;
    CZorTextBulletManager& operator=(const CZorTextBulletManager&) = delete;

    const ImageBulletList& GetPictureList() const { return m_list; }
    const std::vector<Qel::Memory::SharePtr<Qel::Shape::Render::Image>>& GetGalleryImages() const
    {
        return m_galleryImages;
    }
    const std::vector<CQelStringW>& GetGalleryNames() const { return m_galleryNames; }

private:
    ImageBulletList m_list;
    std::vector<Qel::Memory::SharePtr<Qel::Shape::Render::Image>> m_galleryImages;
    std::vector<CQelStringW> m_galleryNames;
};

// The process-wide bullet manager, made on first use.
CZorTextBulletManager* TextBulletManagerObject();
void ReleaseTextBulletManager();
void* CreateTextBulletManager();

// The folder of the picture bullet list: "${SharedData}/Clipart/ImageBullet".
CQelStringW ImageBulletFolder();
// Reads "imagebulletlist.ini" of the folder into out (emptied first): one
// entry a line (CR, LF or CR LF; the last line may lack its end), in the
// ANSI code page, "name=relative path" with a name of at least one
// character. Lines without such an entry are skipped, and so are entries
// whose path is absolute or climbs out of the folder (".."). False, with the
// file's error recorded, when the file cannot be read.
bool ReadImageBulletList(const CQelStringW& folder, ImageBulletList& out);
// The path of entry index, null past the end.
const CQelStringW* GetImageBulletPath(const ImageBulletList& list, size_t index);

// The picture of a picture bullet (kind 48) drawn at `drawn` pixels (0 by
// 0: its own size): the record's picture fill (its image source, cached with
// the record, decoded no larger than drawn), else the list's entry of the
// bullet code (the first entry for a code past the end), loaded and cached.
// True with the picture in out, shared with every bullet of the picture
// (never copied).
bool GetBulletPicture(const ImageBulletList& list, std::shared_ptr<Qel::Gdiplus::Image>& out,
                      const CZorTextBulletRecord& record, const SIZE& drawn = SIZE{0, 0});
// The same with the bullet manager's list.
bool GetBulletPicture(const CZorTextBulletRecord& record, std::shared_ptr<Qel::Gdiplus::Image>& out,
                      const SIZE& drawn = SIZE{0, 0});
