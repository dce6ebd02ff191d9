// Image sources: the shared, decoded pictures behind picture fills and
// picture shapes, one per distinct picture (embedded pictures by their bytes,
// linked pictures by their path; a document's linked pictures share the
// bytes and picture of one file, however its links spell it), and their
// cached effected renderings.
//
// A picture is decoded when it is first needed; a PNG or JPEG picture's
// size and opacity come from its header, so that asking for them decodes
// nothing. A raster picture is decoded no larger than the largest size it
// is drawn at (asked for without a size, one of more than
// kWholeDecodePixels pixels at a sixteenth of those pixels); a JPEG file
// stays whole, its pixels waiting in it, decoded at a reduced scale when a
// drawing needs them. Its renderings with effects are made at the size they
// are drawn at, within kWholeDecodePixels, when the picture is large or the
// effects change each pixel on its own (a grey rendition); a cropped
// picture's rendering can be of the part kept alone. The decoded pictures
// and renderings of every source together keep to a budget of pixels:
// beyond it, the ones least recently used that nothing is drawing are let
// go (their bytes stay, and they are decoded or made again when needed).
#pragma once

#include "foundation/string/qelstring.h"
#include "shape/core/imageeffect.h"
#include "shape/core/imagefilekind.h"
#include "shape/core/streamdata.h"
#include "shape/render/surface.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Qel::Shape::Render {

class RenderData;
class RenderEngine;
class ImageSource;

using ImageSourcePtr = Memory::SharePtr<ImageSource>;
using RenderDataPtr = Memory::SharePtr<RenderData>;

class ImageSource : Type::Uncopyable
{
public:
    ~ImageSource();

    const CQelStringW& GetPath() const { return m_path; }
    const StreamDataPtr& GetBytes() const { return m_bytes; }
    bool IsEmbedded() const { return m_embedded; }
    int GetKind() const { return m_kind; }
    // A picture decoded again at the size it is drawn at.
    bool IsDrawnAtSize() const { return IsDrawnAtSizeKind(m_kind); }
    int GetActiveFrame() const { return m_activeFrame; }

    // The decoded picture; for a scalable picture at a size other than 0 by 0,
    // a new picture decoded at that size (not kept). For a raster picture,
    // one with at least the pixels of the size (its own at most), decoded
    // again larger when the one kept has fewer; asked for at 0 by 0, its own
    // pixels (a large picture's preview).
    ImagePtr GetImage(const SizeF& size) const;
    // 96-dpi size of the picture; (0, 0) without one.
    SizeF GetSize() const;
    // Whether there is a picture to draw (told by a raster picture's header
    // where it can, without decoding).
    bool HasPicture() const;
    // Whether every pixel is opaque (false when that is not known).
    bool IsOpaque() const;
    // A raster picture the drawing layer decodes into pixels itself (BMP,
    // JPEG, PNG, GIF, TIFF).
    bool IsRaster() const;
    UINT GetFrameCount() const;
    int GetFrameDelay(UINT index) const;
    // Selects a frame and renders every listed render data again from it.
    void SetActiveFrame(int index);
    // The rendering of this picture with the effects at the size: cached per
    // effect list (and size, for pictures drawn at a size) when there are
    // effects, a fresh unlisted entry without effects. With `asJpegFile` the
    // rendering of a JPEG picture is a JPEG file again (a printed grey
    // rendition, which a PDF then holds as a JPEG as it holds the picture).
    // With a crop (fractions cut from each side, leaving some), of a raster
    // picture, the rendering is of the part kept alone, size being the
    // part's.
    RenderDataPtr GetRenderData(const ImageEffectList& effects, const SizeF& size, bool asJpegFile = false,
                                const OffsetRect* crop = nullptr);

    // What tells a file apart, whatever the path spelling it: its device,
    // node, size and time of change (a file changed since is another).
    struct FileIdentity
    {
        uint64_t device = 0, node = 0, size = 0;
        int64_t changed = 0;
        bool known = false;
        bool operator==(const FileIdentity&) const = default;
    };

private:
    friend class ImageSourceRegistry;
    friend class RenderData;
    friend class RenderEngine;
    // Empty bytes are read from the file the path names when `readPath`.
    ImageSource(const CQelStringW& path, const StreamDataPtr& bytes, bool embedded, bool readPath = true);
    // The picture decoded (once), with at least the pixels of `drawn` when
    // it is a large raster picture: decoded again larger when the one kept
    // has fewer.
    const ImagePtr& Decoded(const SizeI& drawn) const;
    // Whether the picture is decoded anew from its bytes when let go.
    bool CanDecodeAgain() const;
    // Reads a raster picture's header (once, before anything is decoded):
    // true when its size is known from it.
    bool Probe() const;
    // The part a crop keeps at the size (pixels wanted now), a new picture.
    ImagePtr DecodePart(const OffsetRect& crop, const SizeF& size) const;
    // The size a rendering with effects for a drawing at `drawn` is made
    // at: 0 by 0 (the picture's own), but for a large raster picture, or
    // effects that change each pixel on its own, the size drawn at (its own
    // at most) within the recolouring bound.
    SizeF RenderingSize(const SizeF& drawn, bool perPixel) const;

    Memory::ShareBlock* m_self = nullptr;
    CQelStringW m_path;
    StreamDataPtr m_bytes;
    mutable ImagePtr m_image;
    mutable bool m_decoded = false; // decoding was tried (m_image may have been let go since)
    mutable SizeI m_fileSize;       // its pixels in its file, once decoded
    mutable SizeF m_naturalSize;    // its 96-dpi size, once decoded
    mutable uint64_t m_lastUse = 0; // when it was last asked for (the budget's order)
    mutable bool m_probed = false;  // its header was read
    mutable bool m_headerOpaque = false;
    int m_activeFrame = 0;
    int m_kind = 0;
    bool m_embedded = false;
    std::vector<RenderData*> m_renderData;
    RenderEngine* m_engine = nullptr; // the registry this source is listed in
    FileIdentity m_file;              // the file a document's link named, when read through one
    uint64_t m_originKey = 0;         // where an embedded picture's bytes were read (0: not known)
};

class ImageSourceRegistry
{
public:
    // The living source with equal bytes (embedded) or an equal path
    // (linked, compared exactly), else a new registered one. Empty bytes are
    // read from the file the path names.
    // An embedded picture's source may be given the key of the bytes' origin
    // (a part of an opened package: COOXMLPart::GetContentKey, a number no
    // other content has), by which FindEmbedded finds it before the bytes
    // are read again.
    static ImageSourcePtr Acquire(const CQelStringW& path, const StreamDataPtr& bytes, bool embedded,
                                  uint64_t originKey = 0);
    // The living embedded source of the origin's key (not 0), or none.
    static ImageSourcePtr FindEmbedded(uint64_t originKey);
    static ImageSourcePtr AcquireByPath(const CQelStringW& path, bool embedded)
    {
        return Acquire(path, StreamDataPtr(), embedded);
    }
    // A picture a document links to: `target` is the link's text (the
    // source's path, written back as the link), `file` the local file it
    // names (ResolveDocumentLink; empty for none). A living source read from
    // the same file (by its identity, not its spelling) lends its bytes and
    // picture, and nothing is read. Otherwise only a regular file is opened
    // (QelOpenRegularFile: looked at first, then opened and checked to be
    // the same file), and it is read only when it starts with a picture's
    // signature (its first bytes are read first) and its size fits both the
    // limit for one picture and `budgetLeft`, which the bytes read are
    // taken from. A link whose file is not read
    // gives a source without picture that keeps the link's text.
    static ImageSourcePtr AcquireLinkedFile(const CQelStringW& target, const std::u16string& file,
                                            uint64_t& budgetLeft);

    // The pixels the decoded pictures and renderings of every source hold
    // together, beyond which the least recently used are let go; answers
    // the budget before.
    static uint64_t SetDecodedPixelBudget(uint64_t pixels);
    // The pixels up to which raster pictures are decoded whole (pictures
    // decoded from then on); answers the number before.
    static uint64_t SetWholeDecodePixels(uint64_t pixels);
    // When pictures were last asked for: a stamp, later for every use.
    static uint64_t UseStamp();
    // Lets go of the decoded pictures and renderings not asked for since
    // the stamp that nothing else holds (a print job's, after a page: what
    // the page did not draw), to be decoded or made again when needed.
    static void LetGoOfUnusedSince(uint64_t stamp);
    // The pixels held now, and the most held at once since the last reset.
    static uint64_t HeldPixels();
    static uint64_t PeakHeldPixels();
    static void ResetPeakHeldPixels();

private:
    friend class ImageSource;
    friend class RenderData;
    // Lists a new source with the render engine.
    static ImageSourcePtr Register(std::unique_ptr<ImageSource> made);
    // Lets go of the least recently used pictures and renderings that
    // nothing else holds while the budget is exceeded; `keep` (a source or
    // a rendering just made) stays.
    static void KeepToBudget(const void* keep);
};

// Raster pictures up to this many pixels are decoded whole, and their
// renderings made at their own size: 4096 x 4096, the bound of a picture
// recoloured as it is drawn.
constexpr uint64_t kWholeDecodePixels = uint64_t(1) << 24;
// The pixels decoded pictures and renderings hold together (512 MB).
constexpr uint64_t kDecodedPixelBudget = uint64_t(1) << 27;

// The most bytes one linked picture file may have to be read.
constexpr uint64_t kMaxLinkedPictureBytes = uint64_t(256) << 20;

// The local file a document's link target names: the path of a local
// "file:" URI, an absolute path as it stands, a relative one resolved from
// the document's folder (`folder`, absolute; none without one) as the
// target spells it ("../" steps out of that folder). Empty for a URI
// of another scheme or host. A link is the document's data: folder
// variables ("${...}") are not expanded and the program's own folder is
// never the base.
std::u16string ResolveDocumentLink(std::u16string_view target, std::u16string_view folder);

class RenderData : Type::Uncopyable
{
public:
    ~RenderData();
    // The rendering (made again when it was let go); without effects, the
    // source's picture for the size.
    ImagePtr GetImage() const;
    // The size rendered for when there is a rendered image; (0, 0) otherwise.
    SizeF GetSize() const { return m_failed ? SizeF{} : m_size; }
    const ImageEffectList& GetEffects() const { return m_effects; }
    // Whether the rendering is of the part a crop keeps alone (it is drawn
    // whole over the part's box), and that crop.
    bool IsCropped() const { return m_cropped; }
    const OffsetRect& GetCrop() const { return m_crop; }
    const ImageSourcePtr& GetSource() const { return m_source; }

private:
    friend class ImageSource;
    friend class ImageSourceRegistry;
    RenderData() = default;
    // Makes the rendering with the effects at the size; false when none
    // could be made.
    bool Make() const;
    Memory::ShareBlock* m_self = nullptr;
    ImageSourcePtr m_source;
    ImageEffectList m_effects;
    mutable ImagePtr m_image;
    SizeF m_size;
    mutable uint64_t m_lastUse = 0;
    mutable bool m_failed = false; // no rendering could be made
    bool m_ofSource = false;       // no effects: the source's picture is the rendering
    bool m_listed = false;
    bool m_asJpegFile = false;
    bool m_cropped = false; // of the part m_crop keeps alone
    OffsetRect m_crop;
};

// The bytes of a linked picture: a path, or a local "file:" URI (percent
// escapes decoded); a URI naming another host, or of any other scheme
// ("http:" ...), gives nothing.
[[nodiscard]] StreamDataPtr ReadLinkedPicture(const CQelStringW& path);

// The source's picture at the size, redrawn into a bitmap and changed by the
// effects in order; empty without source, effects or picture, and a front
// without picture when no bitmap could be made.
ImagePtr RenderImageWithEffects(const SizeF& size, const ImageSource* source, const ImageEffectList& effects);
// The same of a picture given.
ImagePtr RenderImageWithEffects(const SizeF& size, const ImagePtr& image, const ImageEffectList& effects);
// Applies the effects in order to one pixel buffer; returns the last offset.
Point ApplyImageEffects(const OptRect& rect, const ImageEffectList& effects, Pixels& pixels,
                        const SizeF& scale);
// The union of the effects' output bounds, each effect taking the running
// rectangle of the one before.
OptRectF UniteImageEffectBounds(const OptRectF& bounds, const ImageEffectList& effects,
                                const OptRectF& extra);

} // namespace Qel::Shape::Render
