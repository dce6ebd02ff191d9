// The picture of a picture bullet: the record's picture brush, else the
// picture bullet list's entry of the bullet's code. The bullet manager that
// holds that list comes with bullets and numbering; until then no picture
// is found and picture bullets draw nothing.
#pragma once

#include <memory>

class CZorTextBulletRecord;
namespace Qel::Gdiplus {
class Image;
}

// True with the picture in out; false when the record has none.
bool GetBulletPicture(const CZorTextBulletRecord& record, std::unique_ptr<Qel::Gdiplus::Image>& out);
