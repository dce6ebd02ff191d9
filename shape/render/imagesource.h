// Image sources: the shared, decoded pictures behind picture fills and
// picture shapes, one per distinct picture (embedded pictures by their bytes,
// linked pictures by their path; a document's linked pictures share the
// bytes and picture of one file, however its links spell it), and their
// cached effected renderings.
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
    // a new picture decoded at that size (not kept).
    ImagePtr GetImage(const SizeF& size) const;
    // 96-dpi size of the picture; (0, 0) without one.
    SizeF GetSize() const;
    UINT GetFrameCount() const;
    int GetFrameDelay(UINT index) const;
    // Selects a frame and renders every listed render data again from it.
    void SetActiveFrame(int index);
    // The rendering of this picture with the effects at the size: cached per
    // effect list (and size, for pictures drawn at a size) when there are
    // effects, a fresh unlisted entry without effects. With `asJpegFile` the
    // rendering of a JPEG picture is a JPEG file again (a printed grey
    // rendition, which a PDF then holds as a JPEG as it holds the picture).
    RenderDataPtr GetRenderData(const ImageEffectList& effects, const SizeF& size, bool asJpegFile = false);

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

    Memory::ShareBlock* m_self = nullptr;
    CQelStringW m_path;
    StreamDataPtr m_bytes;
    ImagePtr m_image;
    int m_activeFrame = 0;
    int m_kind = 0;
    bool m_embedded = false;
    std::vector<RenderData*> m_renderData;
    RenderEngine* m_engine = nullptr; // the registry this source is listed in
    FileIdentity m_file;              // the file a document's link named, when read through one
};

class ImageSourceRegistry
{
public:
    // The living source with equal bytes (embedded) or an equal path
    // (linked, compared exactly), else a new registered one. Empty bytes are
    // read from the file the path names.
    static ImageSourcePtr Acquire(const CQelStringW& path, const StreamDataPtr& bytes, bool embedded);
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

private:
    // Lists a new source with the render engine.
    static ImageSourcePtr Register(std::unique_ptr<ImageSource> made);
};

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
    ImagePtr GetImage() const { return m_image; }
    // The size rendered for when there is a rendered image; (0, 0) otherwise.
    SizeF GetSize() const { return m_image.IsEmpty() ? SizeF{} : m_size; }
    const ImageEffectList& GetEffects() const { return m_effects; }
    const ImageSourcePtr& GetSource() const { return m_source; }

private:
    friend class ImageSource;
    RenderData() = default;
    Memory::ShareBlock* m_self = nullptr;
    ImageSourcePtr m_source;
    ImageEffectList m_effects;
    ImagePtr m_image;
    SizeF m_size;
    bool m_listed = false;
    bool m_asJpegFile = false;
};

// The bytes of a linked picture: a path, or a local "file:" URI (percent
// escapes decoded); a URI naming another host, or of any other scheme
// ("http:" ...), gives nothing.
[[nodiscard]] StreamDataPtr ReadLinkedPicture(const CQelStringW& path);

// The source's picture at the size, redrawn into a bitmap and changed by the
// effects in order; empty without source, effects or picture, and a front
// without picture when no bitmap could be made.
ImagePtr RenderImageWithEffects(const SizeF& size, const ImageSource* source, const ImageEffectList& effects);
// Applies the effects in order to one pixel buffer; returns the last offset.
Point ApplyImageEffects(const OptRect& rect, const ImageEffectList& effects, Pixels& pixels,
                        const SizeF& scale);
// The union of the effects' output bounds, each effect taking the running
// rectangle of the one before.
OptRectF UniteImageEffectBounds(const OptRectF& bounds, const ImageEffectList& effects,
                                const OptRectF& extra);

} // namespace Qel::Shape::Render
