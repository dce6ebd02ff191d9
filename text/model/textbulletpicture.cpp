#include "text/model/textbulletpicture.h"

#include "platform/gdiplus/image.h"
#include "text/model/textparadata.h"

bool GetBulletPicture(const CZorTextBulletRecord&, std::unique_ptr<Qel::Gdiplus::Image>& out)
{
    out.reset();
    return false;
}
