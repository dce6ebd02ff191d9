// Image sources: the shared, decoded pictures behind picture fills and
// picture shapes, one per distinct picture (embedded pictures by their bytes,
// linked pictures by their path), and their cached effected renderings.
#pragma once

#include "foundation/string/qelstring.h"
#include "shape/core/imageeffect.h"
#include "shape/core/imagefilekind.h"
#include "shape/core/streamdata.h"
#include "shape/render/surface.h"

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
    // effects, a fresh unlisted entry without effects.
    RenderDataPtr GetRenderData(const ImageEffectList& effects, const SizeF& size);

private:
    friend class ImageSourceRegistry;
    friend class RenderData;
    friend class RenderEngine;
    ImageSource(const CQelStringW& path, const StreamDataPtr& bytes, bool embedded);

    Memory::ShareBlock* m_self = nullptr;
    CQelStringW m_path;
    StreamDataPtr m_bytes;
    ImagePtr m_image;
    int m_activeFrame = 0;
    int m_kind = 0;
    bool m_embedded = false;
    std::vector<RenderData*> m_renderData;
    RenderEngine* m_engine = nullptr; // the registry this source is listed in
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
};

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
