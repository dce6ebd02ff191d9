#include "shape/render/imagesource.h"

#include "foundation/file/fileuri.h"
#include "platform/base/convert.h"
#include "platform/base/onethread.h"
#include "platform/base/paths.h"
#include "platform/base/qelassert.h"
#include "platform/base/readfile.h"
#include "shape/core/imagefilekind.h"
#include "shape/render/renderengine.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace Qel::Shape::Render {

namespace {

ImplFactory* imageSourceFactory()
{
    RenderEngine* engine = GetRenderEngine();
    return engine ? engine->GetImplFactory() : nullptr;
}

bool sameBytes(const StreamDataPtr& a, const StreamDataPtr& b)
{
    if (IsEmptyData(a) || IsEmptyData(b)) return IsEmptyData(a) && IsEmptyData(b);
    return a.Get() == b.Get() || *a == *b;
}

bool sameEffects(const ImageEffectList& a, const ImageEffectList& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!a[i] || !b[i] || !a[i]->Equals(*b[i])) return false;
    return true;
}

} // namespace

namespace {
// Regular files only, and at most kMaxLinkedPictureBytes.
StreamDataPtr readLocalFile(const std::u16string& path)
{
    const std::u16string absolute = QelPathToAbsolute(path);
    std::vector<BYTE> bytes;
    if (absolute.empty() ||
        FAILED(QelReadRegularFile(QelUtf16ToUtf8(absolute), kMaxLinkedPictureBytes, bytes)))
        return StreamDataPtr();
    return CreateStreamDataFromBytes(bytes.data(), bytes.size());
}
} // namespace

StreamDataPtr ReadLinkedPicture(const CQelStringW& path)
{
    const std::u16string_view p(path.GetString(), size_t(path.GetLength()));
    if (p.empty()) return StreamDataPtr();
    std::u16string scheme(p.substr(0, 5));
    for (char16_t& c : scheme)
        if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
    if (scheme != u"file:") {
        // Any other URI ("http:", "smb:" ...) names a picture elsewhere,
        // which is not read here (web pictures come with their bytes from
        // the picture fill reader's fetcher); a one-letter scheme is a
        // drive letter.
        size_t n = 0;
        while (n < p.size() &&
               ((p[n] >= u'a' && p[n] <= u'z') || (p[n] >= u'A' && p[n] <= u'Z') ||
                (n > 0 && ((p[n] >= u'0' && p[n] <= u'9') || p[n] == u'+' || p[n] == u'-' || p[n] == u'.'))))
            ++n;
        if (n >= 2 && n < p.size() && p[n] == u':') return StreamDataPtr();
        return readLocalFile(std::u16string(p));
    }
    const std::u16string local = FileUriToPath(p);
    return local.empty() ? StreamDataPtr() : readLocalFile(local);
}

namespace {

// The length of a URI scheme at the start of the text (letters, then
// letters, digits, '+', '-', '.'), 0 without one; a one-letter "scheme" is
// a drive letter, not a scheme.
size_t linkSchemeLength(std::u16string_view p)
{
    size_t n = 0;
    while (n < p.size() &&
           ((p[n] >= u'a' && p[n] <= u'z') || (p[n] >= u'A' && p[n] <= u'Z') ||
            (n > 0 && ((p[n] >= u'0' && p[n] <= u'9') || p[n] == u'+' || p[n] == u'-' || p[n] == u'.'))))
        ++n;
    return n >= 2 && n < p.size() && p[n] == u':' ? n : 0;
}

// Reads count bytes at the file's offset into out from `at` on; false when
// the file ends early or cannot be read.
bool readLinkedBytes(int fd, std::vector<BYTE>& out, size_t at, size_t count)
{
    while (count > 0) {
        const ssize_t n = ::read(fd, out.data() + at, count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += size_t(n);
        count -= size_t(n);
    }
    return true;
}

enum class LinkedRead
{
    Picture,    // read whole
    NotPicture, // not a picture's start, or empty: nothing more read
    NotRead,    // over a limit, or failed: nothing kept
};

// A linked picture's file of `size` bytes, open at its start: its first
// bytes are read and checked for a picture's signature before the rest is.
LinkedRead readLinkedFile(int fd, uint64_t size, uint64_t& budgetLeft, StreamDataPtr& bytes)
{
    if (size == 0) return LinkedRead::NotPicture;
    if (size > kMaxLinkedPictureBytes || size > budgetLeft) return LinkedRead::NotRead;
    std::vector<BYTE> buffer;
    try {
        buffer.resize(size_t(std::min<uint64_t>(size, kPictureSignatureBytes)));
    } catch (const std::bad_alloc&) {
        return LinkedRead::NotRead;
    }
    if (!readLinkedBytes(fd, buffer, 0, buffer.size())) return LinkedRead::NotRead;
    if (!StartsLikePicture(buffer.data(), buffer.size())) {
        if (!StartsLikePictureText(buffer.data(), buffer.size()) || size <= buffer.size())
            return LinkedRead::NotPicture;
        const size_t head = buffer.size();
        buffer.resize(size_t(std::min<uint64_t>(size, kPictureTextSignatureBytes)));
        if (!readLinkedBytes(fd, buffer, head, buffer.size() - head)) return LinkedRead::NotRead;
        if (!StartsLikePicture(buffer.data(), buffer.size())) return LinkedRead::NotPicture;
    }
    const size_t head = buffer.size();
    try {
        buffer.resize(size_t(size));
    } catch (const std::bad_alloc&) {
        return LinkedRead::NotRead;
    }
    if (!readLinkedBytes(fd, buffer, head, buffer.size() - head)) return LinkedRead::NotRead;
    budgetLeft -= size;
    std::unique_ptr<StreamData> data(new (std::nothrow) StreamData(std::move(buffer)));
    bytes = StreamDataPtr::Adopt(std::move(data));
    return bytes.IsEmpty() ? LinkedRead::NotRead : LinkedRead::Picture;
}

} // namespace

std::u16string ResolveDocumentLink(std::u16string_view target, std::u16string_view folder)
{
    if (target.empty() || target.find(u'\0') != std::u16string_view::npos) return {};
    std::u16string scheme(target.substr(0, 5));
    for (char16_t& c : scheme)
        if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
    if (scheme == u"file:") return FileUriToPath(target);
    if (linkSchemeLength(target) > 0) return {};
    if (target.front() == u'/') return std::u16string(target);
    if (folder.empty() || folder.front() != u'/') return {};
    std::u16string out(folder);
    if (out.back() != u'/') out.push_back(u'/');
    out.append(target);
    return out;
}

// ---- ImageSource ----

namespace {

// The budget, the clock and the pictures held are kept by the thread that
// draws (the UI thread); nothing locks them.
QelOneThread g_drawingThread;
// The order in which pictures and renderings were last asked for.
uint64_t g_useClock = 0;
uint64_t g_decodedPixelBudget = kDecodedPixelBudget;
uint64_t g_wholeDecodePixels = kWholeDecodePixels;
uint64_t g_peakHeldPixels = 0;

uint64_t NextUse()
{
    QEL_ASSERT(g_drawingThread.Here());
    return ++g_useClock;
}

// The kinds the drawing layer decodes itself, which it can decode smaller.
bool IsRasterKind(int kind)
{
    return kind >= kImageBmp && kind <= kImageTiff;
}

LONG DrawnPixelSide(float side)
{
    return side > 0 ? LONG(std::min(std::ceil(double(side)), 32767.0)) : 0;
}

uint64_t HeldBy(const ImagePtr& image)
{
    return image.IsEmpty() || !image->GetImpl() ? 0 : image->GetImpl()->GetHeldPixels();
}

} // namespace

ImageSource::ImageSource(const CQelStringW& path, const StreamDataPtr& bytes, bool embedded, bool readPath)
    : m_path(path), m_bytes(bytes), m_kind(GetImageFileKind(path)), m_embedded(embedded)
{
    if (IsEmptyData(m_bytes) && readPath) m_bytes = ReadLinkedPicture(path);
}

bool ImageSource::CanDecodeAgain() const
{
    return IsRasterKind(m_kind) && !IsEmptyData(m_bytes) && m_fileSize.width > 0;
}

const ImagePtr& ImageSource::Decoded(const SizeI& drawn) const
{
    m_lastUse = NextUse();
    if (m_decoded && (m_image.IsEmpty() ? !CanDecodeAgain() : !IsRasterKind(m_kind))) return m_image;
    // What a large picture kept holds against what is asked for (its own
    // pixels at most).
    SizeI want{std::max<LONG>(drawn.width, 0), std::max<LONG>(drawn.height, 0)};
    // Asked for without a size (a copy, an export, an editor): the picture's
    // own pixels, as long as they are within the whole-decode bound.
    if (want.width == 0 && want.height == 0 && m_fileSize.width > 0 && m_fileSize.height > 0 &&
        uint64_t(m_fileSize.width) * uint64_t(m_fileSize.height) <= g_wholeDecodePixels)
        want = m_fileSize;
    if (!m_image.IsEmpty() && m_image->GetImpl()) {
        const LONG w = LONG(m_image->GetImpl()->GetWidth()), h = LONG(m_image->GetImpl()->GetHeight());
        if ((w >= std::min(want.width, m_fileSize.width) && h >= std::min(want.height, m_fileSize.height)))
            return m_image;
        // Decoded again larger: never smaller than it was on either side.
        want.width = std::max(want.width, w);
        want.height = std::max(want.height, h);
    }
    const bool first = !m_decoded;
    m_decoded = true;
    ImplFactory* f = imageSourceFactory();
    if (!f || IsEmptyData(m_bytes)) return m_image;
    PictureDecode how;
    how.drawn = want;
    how.wholePixels = g_wholeDecodePixels;
    how.previewPixels = g_wholeDecodePixels / 16;
    std::unique_ptr<ImageImplBase> impl(IsRasterKind(m_kind)
                                            ? f->CreateImageImplWithin(m_path, m_bytes, how)
                                            : f->CreateImageImplFromData(m_path, m_bytes, SizeF{}));
    // A picture decoded again that cannot be now keeps what it had; one
    // that never decoded has no size (whatever its header said).
    if (!impl || !impl->IsValid()) {
        if (first && m_image.IsEmpty()) {
            m_fileSize = SizeI{};
            m_naturalSize = SizeF{};
        }
        return m_image;
    }
    ImagePtr image = ImagePtr::Adopt(std::make_unique<Image>(impl.release()));
    if (image.IsEmpty()) return m_image;
    m_image = image;
    if (first) {
        m_fileSize = m_image->GetImpl()->GetFileSize();
        // A picture decoded smaller keeps its size in inches.
        m_naturalSize = m_image->GetImpl()->GetSize();
    }
    if (m_activeFrame != 0) m_image->GetImpl()->SelectActiveFrame(UINT(m_activeFrame), m_kind);
    ImageSourceRegistry::KeepToBudget(this);
    return m_image;
}

SizeF ImageSource::RenderingSize(const SizeF& drawn, bool perPixel) const
{
    if (!m_decoded && !Probe()) Decoded(SizeI{});
    const double w = double(std::max<LONG>(m_fileSize.width, 0)),
                 h = double(std::max<LONG>(m_fileSize.height, 0));
    if (!IsRasterKind(m_kind) || w <= 0 || h <= 0) return SizeF{};
    // A rendering of effects that work on each pixel alone is the same at
    // any size: made at the size drawn at (no larger than the picture).
    if (w * h <= double(g_wholeDecodePixels) &&
        (!perPixel || !(drawn.width > 0 && drawn.height > 0) || (drawn.width >= w && drawn.height >= h)))
        return SizeF{};
    // The size drawn at (the picture's own where not given, and at most),
    // within the recolouring bound.
    double rw = drawn.width > 0 ? std::min(w, std::ceil(double(drawn.width))) : w;
    double rh = drawn.height > 0 ? std::min(h, std::ceil(double(drawn.height))) : h;
    if (rw * rh > double(g_wholeDecodePixels)) {
        const double fit = std::sqrt(double(g_wholeDecodePixels) / (rw * rh));
        rw = std::max(1.0, std::floor(rw * fit));
        rh = std::max(1.0, std::floor(rh * fit));
    }
    return SizeF{float(rw), float(rh)};
}

ImageSource::~ImageSource()
{
    if (m_engine) {
        auto& list = m_engine->GetImageSources();
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    for (RenderData* d : m_renderData)
        d->m_listed = false;
    m_renderData.clear();
}

ImageSourcePtr ImageSourceRegistry::FindEmbedded(uint64_t originKey)
{
    RenderEngine* engine = GetRenderEngine();
    if (!engine || originKey == 0) return ImageSourcePtr();
    for (ImageSource* s : engine->GetImageSources())
        if (s->m_embedded && s->m_originKey == originKey) return ImageSourcePtr::FromBlock(s->m_self);
    return ImageSourcePtr();
}

ImageSourcePtr ImageSourceRegistry::Acquire(const CQelStringW& path, const StreamDataPtr& given,
                                            bool embedded, uint64_t originKey)
{
    RenderEngine* engine = GetRenderEngine();
    if (!engine) return ImageSourcePtr();
    // A linked picture is found by its path before its file is read; the
    // sources of a document's links are found by their file only.
    const auto samePath = [&path](const ImageSource* s) {
        return !s->m_file.known && s->m_path.GetLength() == path.GetLength() &&
               s->m_path.Compare(path.GetString()) == 0;
    };
    StreamDataPtr bytes = given;
    if (!embedded && IsEmptyData(bytes)) {
        for (ImageSource* s : engine->GetImageSources())
            if (!s->m_embedded && samePath(s)) return ImageSourcePtr::FromBlock(s->m_self);
        bytes = ReadLinkedPicture(path);
    } else if (IsEmptyData(bytes)) {
        // An embedded picture named by its file is found by the file's
        // bytes among the living sources.
        bytes = ReadLinkedPicture(path);
    }
    for (ImageSource* s : engine->GetImageSources()) {
        if (s->m_embedded != embedded) continue;
        const bool match = embedded ? sameBytes(s->m_bytes, bytes) : samePath(s);
        if (!match) continue;
        if (embedded && s->m_originKey == 0) s->m_originKey = originKey;
        return ImageSourcePtr::FromBlock(s->m_self);
    }
    std::unique_ptr<ImageSource> made(new (std::nothrow) ImageSource(path, bytes, embedded));
    if (made && embedded) made->m_originKey = originKey;
    return Register(std::move(made));
}

ImageSourcePtr ImageSourceRegistry::Register(std::unique_ptr<ImageSource> made)
{
    RenderEngine* engine = GetRenderEngine();
    ImageSource* raw = made.get();
    ImageSourcePtr handle = ImageSourcePtr::Adopt(std::move(made));
    if (handle.IsEmpty() || !engine) return handle;
    raw->m_self = handle.GetBlock();
    raw->m_engine = engine;
    try {
        engine->GetImageSources().push_back(raw);
    } catch (const std::bad_alloc&) {
        raw->m_engine = nullptr;
    }
    return handle;
}

ImageSourcePtr ImageSourceRegistry::AcquireLinkedFile(const CQelStringW& target, const std::u16string& file,
                                                      uint64_t& budgetLeft)
{
    RenderEngine* engine = GetRenderEngine();
    if (!engine) return ImageSourcePtr();
    ImageSource::FileIdentity identity;
    const ImageSource* same = nullptr;
    StreamDataPtr bytes;
    // What the link names is looked at before it is opened: only a regular
    // file is, and only when it is still the one looked at.
    struct stat st;
    const int fd = file.empty() || file.find(u'\0') != std::u16string::npos
                       ? -1
                       : QelOpenRegularFile(QelUtf16ToUtf8(file), st);
    if (fd >= 0 && st.st_size >= 0) {
        const ImageSource::FileIdentity found{uint64_t(st.st_dev), uint64_t(st.st_ino), uint64_t(st.st_size),
                                              int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                                              true};
        for (ImageSource* s : engine->GetImageSources()) {
            if (s->m_embedded || !(s->m_file == found)) continue;
            if (s->m_path.GetLength() == target.GetLength() && s->m_path.Compare(target.GetString()) == 0) {
                ::close(fd);
                return ImageSourcePtr::FromBlock(s->m_self);
            }
            same = s;
        }
        // A file refused for a limit is not remembered: another document
        // with a budget of its own may read it.
        if (same || readLinkedFile(fd, found.size, budgetLeft, bytes) != LinkedRead::NotRead)
            identity = found;
    }
    if (fd >= 0) ::close(fd);
    std::unique_ptr<ImageSource> made(new (std::nothrow) ImageSource(target, bytes, false, false));
    if (!made) return ImageSourcePtr();
    made->m_file = identity;
    if (same) {
        // One decoded picture for both.
        same->Decoded(SizeI{});
        made->m_bytes = same->m_bytes;
        made->m_image = same->m_image;
        made->m_decoded = same->m_decoded;
        made->m_fileSize = same->m_fileSize;
        made->m_naturalSize = same->m_naturalSize;
    }
    return Register(std::move(made));
}

ImagePtr ImageSource::GetImage(const SizeF& size) const
{
    ImplFactory* f = imageSourceFactory();
    const bool scalable = f && f->IsScalableImageKind(m_kind);
    if (!scalable) return Decoded(SizeI{DrawnPixelSide(size.width), DrawnPixelSide(size.height)});
    if (size.width == 0 && size.height == 0) return Decoded(SizeI{});
    m_lastUse = NextUse();
    if (IsEmptyData(m_bytes)) return ImagePtr();
    std::unique_ptr<ImageImplBase> impl(
        f->CreateImageImplFromData(GetImageFileExtension(m_kind), m_bytes, size));
    if (!impl || !impl->IsValid()) return ImagePtr();
    return ImagePtr::Adopt(std::make_unique<Image>(impl.release()));
}

SizeF ImageSource::GetSize() const
{
    // Known from the header or once decoded, also while the picture is let
    // go.
    if (!m_decoded && !Probe()) Decoded(SizeI{});
    return m_fileSize.width > 0 ? m_naturalSize : SizeF{};
}

bool ImageSource::Probe() const
{
    if (m_probed || m_decoded) return m_fileSize.width > 0;
    m_probed = true;
    ImplFactory* f = imageSourceFactory();
    if (!f || !IsRasterKind(m_kind) || IsEmptyData(m_bytes)) return false;
    SizeI pixels;
    SizeF size;
    bool opaque = false;
    if (!f->ReadPictureInfo(m_bytes, pixels, size, opaque) || pixels.width <= 0 || pixels.height <= 0)
        return false;
    m_fileSize = pixels;
    m_naturalSize = size;
    m_headerOpaque = opaque;
    return true;
}

bool ImageSource::IsRaster() const
{
    return IsRasterKind(m_kind);
}

bool ImageSource::HasPicture() const
{
    if (IsRasterKind(m_kind) && !m_decoded && Probe()) return true;
    if (IsRasterKind(m_kind) && m_fileSize.width > 0 && CanDecodeAgain()) return true;
    const ImagePtr& image = Decoded(SizeI{});
    return !image.IsEmpty() && image->GetImpl() && image->GetImpl()->IsValid();
}

bool ImageSource::IsOpaque() const
{
    if (!m_image.IsEmpty() && m_image->GetImpl()) return m_image->GetImpl()->IsOpaque();
    if (IsRasterKind(m_kind) && Probe() && !m_decoded) return m_headerOpaque;
    const ImagePtr& image = Decoded(SizeI{});
    return !image.IsEmpty() && image->GetImpl() && image->GetImpl()->IsValid() &&
           image->GetImpl()->IsOpaque();
}

ImagePtr ImageSource::DecodePart(const OffsetRect& crop, const SizeF& size) const
{
    m_lastUse = NextUse();
    ImplFactory* f = imageSourceFactory();
    if (!f || IsEmptyData(m_bytes) || !IsRasterKind(m_kind)) return ImagePtr();
    PictureDecode how;
    how.drawn = SizeI{DrawnPixelSide(size.width), DrawnPixelSide(size.height)};
    how.wholePixels = g_wholeDecodePixels;
    how.previewPixels = g_wholeDecodePixels / 16;
    how.crop = crop;
    how.pixels = true;
    std::unique_ptr<ImageImplBase> impl(f->CreateImageImplWithin(m_path, m_bytes, how));
    if (!impl || !impl->IsValid()) return ImagePtr();
    return ImagePtr::Adopt(std::make_unique<Image>(impl.release()));
}

UINT ImageSource::GetFrameCount() const
{
    // The picture kept, whatever its size; a PNG or JPEG file told by its
    // header is one frame, and nothing is decoded to say so.
    if (!m_image.IsEmpty() && m_image->GetImpl()) return m_image->GetImpl()->GetFrameCount();
    if ((m_kind == kImagePng || m_kind == kImageJpeg) && !m_decoded && Probe()) return 1;
    const ImagePtr& image = Decoded(SizeI{});
    return image.IsEmpty() ? 0 : image->GetImpl()->GetFrameCount();
}

int ImageSource::GetFrameDelay(UINT index) const
{
    const ImagePtr& image = Decoded(SizeI{});
    return image.IsEmpty() ? 0 : image->GetImpl()->GetFrameDelay(index);
}

void ImageSource::SetActiveFrame(int index)
{
    if (index == m_activeFrame || index < 0) return;
    const ImagePtr& image = Decoded(SizeI{});
    if (image.IsEmpty()) return;
    m_activeFrame = index;
    image->GetImpl()->SelectActiveFrame(UINT(index), m_kind);
    // Renderings let go are made again from this frame when needed.
    for (RenderData* d : m_renderData)
        if (!d->m_image.IsEmpty()) d->Make();
}

namespace {

bool sameCrop(bool aCropped, const OffsetRect& a, bool bCropped, const OffsetRect& b)
{
    return aCropped == bCropped && (!aCropped || a == b);
}

} // namespace

RenderDataPtr ImageSource::GetRenderData(const ImageEffectList& effects, const SizeF& size, bool asJpegFile,
                                         const OffsetRect* crop)
{
    auto clones = [&effects](ImageEffectList& out) {
        for (const auto& e : effects)
            if (e) out.push_back(e->Clone());
    };
    std::unique_ptr<RenderData> made(new (std::nothrow) RenderData());
    if (!made) return RenderDataPtr();
    made->m_source = ImageSourcePtr::FromBlock(m_self);
    const bool cropped = crop && IsRasterKind(m_kind);
    if (effects.empty() && !cropped) {
        made->m_size = size;
        if (IsDrawnAtSize()) {
            made->m_image = GetImage(size);
            made->m_failed = made->m_image.IsEmpty();
        } else {
            // The source's picture, asked for at the size when drawn: the
            // rendering does not hold it.
            made->m_ofSource = true;
            made->m_failed = GetImage(size).IsEmpty();
        }
        return RenderDataPtr::Adopt(std::move(made));
    }
    m_lastUse = NextUse();
    bool perPixel = true;
    for (const auto& e : effects)
        perPixel = perPixel && e && e->IsPerPixel();
    // A part is rendered at its size drawn (within the recolouring bound
    // with effects that are not per pixel).
    const SizeF effective = IsDrawnAtSize() || cropped ? size : RenderingSize(size, perPixel);
    const bool anySize = effective.width == 0 && effective.height == 0;
    for (RenderData* d : m_renderData)
        if (sameEffects(d->m_effects, effects) && (anySize || d->GetSize() == effective) &&
            d->m_asJpegFile == asJpegFile &&
            sameCrop(d->m_cropped, d->m_crop, cropped, cropped ? *crop : OffsetRect{})) {
            d->m_lastUse = NextUse();
            return RenderDataPtr::FromBlock(d->m_self);
        }
    clones(made->m_effects);
    made->m_size = effective;
    made->m_asJpegFile = asJpegFile;
    made->m_cropped = cropped;
    if (cropped) made->m_crop = *crop;
    made->Make();
    RenderData* raw = made.get();
    RenderDataPtr handle = RenderDataPtr::Adopt(std::move(made));
    if (handle.IsEmpty()) return handle;
    raw->m_self = handle.GetBlock();
    try {
        m_renderData.push_back(raw);
        raw->m_listed = true;
    } catch (const std::bad_alloc&) {}
    ImageSourceRegistry::KeepToBudget(raw);
    return handle;
}

// ---- the budget of decoded pixels ----

uint64_t ImageSourceRegistry::SetDecodedPixelBudget(uint64_t pixels)
{
    const uint64_t before = g_decodedPixelBudget;
    g_decodedPixelBudget = pixels;
    KeepToBudget(nullptr);
    return before;
}

uint64_t ImageSourceRegistry::SetWholeDecodePixels(uint64_t pixels)
{
    const uint64_t before = g_wholeDecodePixels;
    g_wholeDecodePixels = pixels;
    return before;
}

uint64_t ImageSourceRegistry::HeldPixels()
{
    RenderEngine* engine = GetRenderEngine();
    if (!engine) return 0;
    uint64_t total = 0;
    std::vector<const Image*> counted;
    for (const ImageSource* s : engine->GetImageSources()) {
        // Sources of one linked file share their picture: counted once.
        if (!s->m_image.IsEmpty() &&
            std::find(counted.begin(), counted.end(), s->m_image.Get()) == counted.end()) {
            total += HeldBy(s->m_image);
            try {
                counted.push_back(s->m_image.Get());
            } catch (const std::bad_alloc&) {}
        }
        for (const RenderData* d : s->m_renderData)
            total += HeldBy(d->m_image);
    }
    return total;
}

uint64_t ImageSourceRegistry::PeakHeldPixels()
{
    return g_peakHeldPixels;
}

void ImageSourceRegistry::ResetPeakHeldPixels()
{
    g_peakHeldPixels = HeldPixels();
}

uint64_t ImageSourceRegistry::UseStamp()
{
    return NextUse();
}

void ImageSourceRegistry::LetGoOfUnusedSince(uint64_t stamp)
{
    RenderEngine* engine = GetRenderEngine();
    if (!engine) return;
    for (ImageSource* s : engine->GetImageSources()) {
        if (s->m_lastUse < stamp && s->m_image.GetRefCount() == 1 && s->CanDecodeAgain())
            s->m_image.Release();
        for (RenderData* d : s->m_renderData)
            if (d->m_lastUse < stamp && d->m_image.GetRefCount() == 1 && d->m_listed) d->m_image.Release();
    }
}

void ImageSourceRegistry::KeepToBudget(const void* keep)
{
    RenderEngine* engine = GetRenderEngine();
    if (!engine) return;
    QEL_ASSERT(g_drawingThread.Here());
    uint64_t total = HeldPixels();
    g_peakHeldPixels = std::max(g_peakHeldPixels, total);
    if (total <= g_decodedPixelBudget) return;
    // What may go: pictures and renderings that nothing else holds (no
    // page being drawn, no rendering made from them), least recently used
    // first.
    struct Held
    {
        uint64_t used;
        uint64_t pixels;
        ImagePtr* image;
    };
    std::vector<Held> held;
    try {
        for (ImageSource* s : engine->GetImageSources()) {
            if (s != keep && s->m_image.GetRefCount() == 1 && s->CanDecodeAgain())
                if (const uint64_t pixels = HeldBy(s->m_image))
                    held.push_back({s->m_lastUse, pixels, &s->m_image});
            for (RenderData* d : s->m_renderData)
                if (d != keep && d->m_image.GetRefCount() == 1)
                    if (const uint64_t pixels = HeldBy(d->m_image))
                        held.push_back({d->m_lastUse, pixels, &d->m_image});
        }
    } catch (const std::bad_alloc&) {
        return;
    }
    std::sort(held.begin(), held.end(), [](const Held& a, const Held& b) { return a.used < b.used; });
    for (const Held& h : held) {
        if (total <= g_decodedPixelBudget) break;
        h.image->Release();
        total -= std::min(total, h.pixels);
    }
}

// ---- RenderData ----

ImagePtr RenderData::GetImage() const
{
    m_lastUse = NextUse();
    if (m_ofSource) return m_source.IsEmpty() ? ImagePtr() : m_source->GetImage(m_size);
    if (m_image.IsEmpty() && !m_failed && m_listed && Make()) ImageSourceRegistry::KeepToBudget(this);
    return m_image;
}

bool RenderData::Make() const
{
    const ImageSource* source = m_source.Get();
    if (m_cropped) {
        // The part alone, decoded at its size, then its effects.
        const ImagePtr part = source ? source->DecodePart(m_crop, m_size) : ImagePtr();
        // No larger than the file's pixels of the part.
        const ImageImplBase* pixels = part.IsEmpty() ? nullptr : part->GetImpl();
        const SizeF size = pixels ? SizeF{std::min(m_size.width, float(pixels->GetWidth())),
                                          std::min(m_size.height, float(pixels->GetHeight()))}
                                  : m_size;
        m_image = m_effects.empty() ? part : RenderImageWithEffects(size, part, m_effects);
    } else {
        m_image = RenderImageWithEffects(m_size, source, m_effects);
    }
    if (source && !m_cropped && !m_image.IsEmpty() && m_image->GetImpl() && !source->IsDrawnAtSize() &&
        (m_size.width != 0 || m_size.height != 0)) {
        // A large picture's rendering, with fewer pixels than its file
        // over the same inches.
        const SizeF natural = source->m_naturalSize;
        const ImageImplBase* impl = m_image->GetImpl();
        if (natural.width > 0 && natural.height > 0)
            m_image->GetImpl()->SetResolution(SizeF{float(96.0 * impl->GetWidth() / natural.width),
                                                    float(96.0 * impl->GetHeight() / natural.height)});
    }
    if (m_asJpegFile && source && source->m_kind == kImageJpeg && !m_image.IsEmpty() && m_image->GetImpl()) {
        // Encoded once, kept with the picture: a PDF embeds the file as it
        // embeds the picture's own, rather than the pixels without loss.
        const StreamDataPtr jpeg = m_image->GetImpl()->SaveToStream(kImageJpeg);
        ImplFactory* f = imageSourceFactory();
        std::unique_ptr<ImageImplBase> impl(
            !IsEmptyData(jpeg) && f
                ? f->CreateImageImplFromData(GetImageFileExtension(kImageJpeg), jpeg, SizeF{})
                : nullptr);
        if (impl && impl->IsValid()) m_image = ImagePtr::Adopt(std::make_unique<Image>(impl.release()));
    }
    m_failed = m_image.IsEmpty();
    return !m_failed;
}

RenderData::~RenderData()
{
    if (m_listed && !m_source.IsEmpty()) {
        auto& list = m_source->m_renderData;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    m_image.Release();
    m_effects.clear();
    m_source.Release();
}

// ---- effects ----

ImagePtr RenderImageWithEffects(const SizeF& size, const ImageSource* source, const ImageEffectList& effects)
{
    if (!source || effects.empty()) return ImagePtr();
    return RenderImageWithEffects(size, source->GetImage(size), effects);
}

ImagePtr RenderImageWithEffects(const SizeF& size, const ImagePtr& image, const ImageEffectList& effects)
{
    if (image.IsEmpty() || effects.empty() || !image->GetImpl()) return ImagePtr();
    ImageImplBase* bitmap =
        image->GetImpl()->Redraw(SizeI{CeilToInt(size.width), CeilToInt(size.height)}, false);
    if (!bitmap) {
        ImplFactory* f = imageSourceFactory();
        ImageImplBase* empty = f ? f->CreateEmptyImageImpl() : nullptr;
        return empty ? ImagePtr::Adopt(std::make_unique<Image>(empty)) : ImagePtr();
    }
    ImagePtr result = ImagePtr::Adopt(std::make_unique<Image>(bitmap));
    {
        Pixels pixels(result);
        ApplyImageEffects(OptRect{1, 0, 0, LONG(pixels.GetWidth()), LONG(pixels.GetHeight())}, effects,
                          pixels, SizeF{1, 1});
        result = pixels.Detach();
    }
    return result;
}

Point ApplyImageEffects(const OptRect& rect, const ImageEffectList& effects, Pixels& pixels,
                        const SizeF& scale)
{
    OptRect r = rect;
    Point offset;
    for (const auto& e : effects) {
        if (!e) continue;
        offset = e->Apply(pixels, r, scale);
        r.x = -offset.x;
        r.y = -offset.y;
    }
    return offset;
}

OptRectF UniteImageEffectBounds(const OptRectF& bounds, const ImageEffectList& effects, const OptRectF& extra)
{
    OptRectF result;
    OptRectF running = bounds;
    for (const auto& e : effects) {
        if (!e) continue;
        const OptRectF out = e->GetOutputBounds(running, extra);
        result = UnionRect(result, out);
        running = UnionRect(running, out);
    }
    return result;
}

} // namespace Qel::Shape::Render
