// Click hyperlinks the shape handler gives shapes: playing a media file
// (linked, or embedded in the document's binary cache) and the default
// actions of action buttons.
#include "document/model/docengine.h"
#include "document/shapes/hyperlinkactions.h"
#include "document/shapes/hyperlinkinfo.h"
#include "document/shapes/izorshape.h"
#include "document/shapes/zorshape.h"
#include "editing/shapes/mediaposter.h"
#include "editing/shapes/shapehandler.h"
#include "formats/catalog/contentslist.h"
#include "formats/engine/zorengine.h"
#include "foundation/file/filenames.h"
#include "foundation/ui/messagebox.h"
#include "ooxml/ooxmlpackage.h"
#include "platform/base/convert.h"
#include "platform/base/readfile.h"
#include "platform/ui/ui.h"
#include "platform/win/resource.h"
#include "shape/form/form.h"
#include "shape/form/picture.h"
#include "shape/style/imagebrush.h"

#include <vector>

namespace ZorMediaShapes {

// The message when an embedded media file cannot be kept with the document.
constexpr UINT kMediaNotEmbedded = 26061;

// The largest media file kept in a document: the largest part a package
// is opened with, so that what is saved opens again.
const size_t kMaxEmbeddedMedia = size_t(OOXML::COOXMLPackageLimits{}.maxPartSize);

// The file's bytes kept in the binary cache: its id, or -1 (after the
// message) when there is no cache or the file cannot be read (no regular
// file, or larger than a document keeps).
int StoreInCache(const CQelStringW& path)
{
    CZorBinCacheManager* cache = GetBinaryCache();
    int id = -1;
    std::vector<BYTE> bytes;
    if (cache && SUCCEEDED(QelReadRegularFile(QelUtf16ToUtf8(std::u16string_view(path.GetString())),
                                              kMaxEmbeddedMedia, bytes)))
        id = cache->Add(bytes.data(), bytes.size());
    if (id < 0) id = -1;
    if (id < 0) RuzuResourceMessageBox(MB_OK | MB_ICONHAND, QelGetProgramInstance(), kMediaNotEmbedded);
    return id;
}

} // namespace ZorMediaShapes

std::unique_ptr<HyperlinkInfo> MakeVideoHyperlink(const CQelStringW& path, int linked, int option)
{
    auto link = std::make_unique<HyperlinkInfo>();
    if (linked) {
        link->SetAction(std::make_unique<CZorHyperlinkVideoFileAction>(path, option));
        return link;
    }
    const int id = ZorMediaShapes::StoreInCache(path);
    if (id < 0) return nullptr;
    link->SetAction(std::make_unique<CZorHyperlinkVideoFileAction>(int32_t(id), option));
    return link;
}

std::unique_ptr<HyperlinkInfo> MakeAudioHyperlink(const CQelStringW& path, int linked)
{
    auto link = std::make_unique<HyperlinkInfo>();
    if (linked) {
        link->SetAction(std::make_unique<CZorHyperlinkAudioFileAction>(path));
        return link;
    }
    const int id = ZorMediaShapes::StoreInCache(path);
    if (id < 0) return nullptr;
    auto action = std::make_unique<CZorHyperlinkAudioFileAction>(CQelStringW());
    action->stored = 1;
    action->cacheId = id;
    link->SetAction(std::move(action));
    return link;
}

int CZorShapeHandler::SetActionButtonHyperlink(IZorShape* shape, int presetId)
{
    if (!shape) return 1;
    auto link = std::make_unique<HyperlinkInfo>();
    link->highlightClick = 1;
    switch (presetId) {
    case 900: // back or previous
        link->SetAction(std::make_unique<CZorHyperlinkRuzuJumpAction>(kRuzuJumpPreviousSlide));
        break;
    case 901: // forward or next
        link->SetAction(std::make_unique<CZorHyperlinkRuzuJumpAction>(kRuzuJumpNextSlide));
        break;
    case 902: // beginning
    case 904: // home
        link->SetAction(std::make_unique<CZorHyperlinkRuzuJumpAction>(kRuzuJumpFirstSlide));
        break;
    case 903: // end
        link->SetAction(std::make_unique<CZorHyperlinkRuzuJumpAction>(kRuzuJumpLastSlide));
        break;
    case 908:
        link->SetAction(std::make_unique<CZorHyperlinkProgramAction>(CQelStringW()));
        break;
    case 909: {
        // No action: a click plays the sound gallery's first sound, kept by
        // its full path and named by its file name, under which the gallery
        // finds it again.
        CQelStringW path;
        CQelStringW file;
        GetFirstGallerySound(path, file);
        link->SetSound(std::make_unique<HyperlinkSound>(path, file, 1u));
        break;
    }
    default:
        break;
    }
    shape->SetHyperlink(std::move(link));
    return 0;
}

std::unique_ptr<CZorShape>& CZorShapeHandler::CreateMediaShape(std::unique_ptr<CZorShape>& out,
                                                               const CQelStringW& path, int linked, int kind)
{
    out.reset();
    // The poster first: a file that shows nothing is not copied into the
    // document's cache either.
    std::unique_ptr<Qel::Shape::ImageBrush> poster;
    switch (kind) {
    case 10:
        poster = MoviePosterBrush(path);
        break;
    case 11:
        poster = AudioPosterBrush();
        break;
    case 12: {
        IZorEngine* engine = GetZorEngine();
        IZorEngineSite* site = engine ? engine->GetSite() : nullptr;
        HWND frame = site ? site->GetMainFrameWindow() : nullptr;
        if (!frame) return out;
        poster = FlashPosterBrush(frame, path);
        break;
    }
    default:
        return out;
    }
    if (!poster) return out;
    std::unique_ptr<HyperlinkInfo> link =
        kind == 11 ? MakeAudioHyperlink(path, linked) : MakeVideoHyperlink(path, linked, kind == 10 ? 4 : 6);
    if (!link) return out;
    std::unique_ptr<Qel::Shape::Picture> picture =
        Qel::Shape::Picture::CreatePicture(std::move(poster), false);
    if (!picture) return out;
    std::unique_ptr<CZorShape> shape = NewZorShape(Qel::Memory::SharePtr<Qel::Shape::Form>::Adopt(
        std::unique_ptr<Qel::Shape::Form>(std::move(picture))));
    if (!shape) return out;
    shape->SetHyperlink(std::move(link));
    CQelStringW name = path;
    StripToFileName(name);
    shape->SetName(name);
    out = std::move(shape);
    return out;
}
