// A path string of one grammar (vml_path: VML paths, motion_path: motion
// paths, defined at the end) parsed into a path and laid out in a frame. The
// parsers promise finite coordinates; the layout keeps them finite or fails.
#include "../fuzzpaths.h"

#include "shape/render/guide.h"

using namespace Qel::Shape;

namespace {

int FuzzPathGrammar(int grammar, const uint8_t* data, size_t size)
{
    QelFuzz::Input in(data, size);
    // The path's own size and the frame: the usual ones, or any from the input.
    float w = 21600, h = 21600, rotation = 0;
    OptRectF frame{1, 0, 0, 914400, 685800};
    if (in.Byte() & 1) {
        w = in.Float();
        h = in.Float();
        frame = OptRectF{1, in.Float(), in.Float(), in.Float(), in.Float()};
        rotation = in.Float();
        if (!std::isfinite(w) || !std::isfinite(h) || !std::isfinite(frame.x) || !std::isfinite(frame.y) ||
            !std::isfinite(frame.width) || !std::isfinite(frame.height) || !std::isfinite(rotation))
            return 0;
    }
    const std::u16string text =
        QelFuzz::Input::Widen(std::string(reinterpret_cast<const char*>(in.Rest()), in.Remaining()));
    std::unique_ptr<PathCommandList> path =
        PathCommandList::CreateFromString(CQelStringW(text.c_str()), grammar, 0, w, h);
    QEL_FUZZ_CHECK(path);
    PathList paths(PathCommandListPtr::Adopt(std::move(path)));
    QelFuzz::CheckFinite(paths);
    GuideValueTable guides;
    QelFuzz::LayOut(paths, &guides, frame, rotation);
    return 0;
}

} // namespace

extern "C" int QelFuzz_vml_path(const uint8_t* data, size_t size)
{
    return FuzzPathGrammar(0, data, size);
}

extern "C" int QelFuzz_motion_path(const uint8_t* data, size_t size)
{
    return FuzzPathGrammar(1, data, size);
}
