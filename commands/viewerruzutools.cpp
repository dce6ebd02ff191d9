// The show's pointer and drawing tools: the arrow, the picture and laser
// pointers, the spotlight, the pens and their colour, the stamps, the black
// and white break screens, the pointer's visibility, the visibility and
// erasing of pen drawings and stamps, and the emphasis of clicked shapes.
// A tool command builds the tool in every view of the show: pointers become
// each view's default tool, the others last until a navigation command puts
// the default back.
#include "commands/action.h"
#include "commands/actionmanager.h"
#include "commands/ruzuactionids.h"
#include "commands/ruzuhost.h"
#include "commands/ruzutools.h"
#include "commands/viewercommands.h"
#include "foundation/file/filenames.h"
#include "foundation/params/qelparameterset.h"
#include "platform/base/convert.h"
#include "platform/base/paths.h"
#include "platform/gdiplus/image.h"
#include "shape/editor/brushconverter.h"
#include "shape/style/color.h"

#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace ZorViewerRuzuTools {
constexpr UINT kArrowCommand = kRuzuActionCursorArrow;
constexpr UINT kArrowPicture = kRuzuActionArrowImageCursor;
constexpr UINT kFirstPen = kRuzuActionInkPen;
constexpr UINT kPauseCommand = kRuzuActionPause;
constexpr int kInkMode = 3;

struct PointerPicture
{
    UINT id;
    const char16_t* file;
    int hotX;
    int hotY;
};

constexpr PointerPicture kPictures[] = {
    {kRuzuActionFirstImageCursor, u"Common/finger.png", 20, 10},
    {kRuzuActionBulbImageCursor, u"Common/bulb.PNG", 124, 124},
    {kRuzuActionArrowImageCursor, u"Common/arrow.png", 4, 4},
    {kRuzuActionCircleImageCursor, u"Common/circle.png", 53, 53},
    {kRuzuActionCrossImageCursor, u"Common/peke.png", 53, 53},
    {kRuzuActionCatImageCursor, u"Common/cat.png", 20, 20},
    {kRuzuActionMouseImageCursor, u"Common/mouse.png", 10, 5},
    {kRuzuActionStarImageCursor, u"Common/star.png", 21, 15},
    {kRuzuActionLastImageCursor, u"Common/baton.png", 10, 7},
};

// The holders of the show's views, in the container's order; empty without
// a running show.
struct ShowViews
{
    IZorFrameRuzuManager* host = nullptr;
    IZorRuzuMarker* marker = nullptr;
    IZorRuzuViewContainer* container = nullptr;
    std::vector<IZorRuzuToolHolder*> holders;

    bool Running() const { return marker && container; }
};

ShowViews ViewsOf(IZorFrameRuzuManager* host)
{
    ShowViews show;
    show.host = host;
    show.marker = host ? host->GetRuzuMarker() : nullptr;
    show.container = host ? host->GetViewContainer() : nullptr;
    if (!show.Running()) return show;
    std::vector<IZorRuzuView*> views;
    show.container->GetViewsOf(views, show.marker);
    for (IZorRuzuView* view : views)
        if (auto* holder = dynamic_cast<IZorRuzuToolHolder*>(view ? view->GetStateEditorHolder() : nullptr))
            show.holders.push_back(holder);
    return show;
}

std::u16string IconPath(const char16_t* relative)
{
    CQelStringW full;
    GetLocalizedIconPath(CQelStringW(relative), full);
    return std::u16string(full.GetString() ? full.GetString() : u"");
}

// The common frame of the tool commands: the tool in every view that can
// take one, then one repaint.
class ARuzuTool : public CZorRuzuAction
{
protected:
    // Builds the tool in one view's holder.
    virtual void Install(IZorRuzuToolHolder& holder, IZorRuzuMarker& marker) = 0;
    // 0 for an id the command does not have.
    virtual bool KnowsId(UINT id) const = 0;

    int OnExecute(CQelParameterSet&) override
    {
        if (!KnowsId(GetCommandId())) return 0;
        const ShowViews show = ViewsOf(GetRuzuManager());
        if (!show.Running()) return 0;
        for (IZorRuzuToolHolder* holder : show.holders)
            Install(*holder, *show.marker);
        NotifyViews(kRuzuNotifyRepaint);
        return 1;
    }
};

class ARuzuCursorArrow final : public ARuzuTool
{
public:
    const QelRuntimeClass* GetRuntimeClass() const override
    {
        return FindViewerActionClass("ARuzuCursorArrow");
    }

protected:
    bool KnowsId(UINT id) const override { return id == kArrowCommand; }
    void Install(IZorRuzuToolHolder& holder, IZorRuzuMarker& marker) override
    {
        holder.SetArrowTool(kArrowCommand, nullptr, marker.GetArrowMode(), 1);
    }
};

// The picture pointers; the arrow picture behaves like the arrow and
// follows the pointer mode.
class ARuzuImageCursor final : public ARuzuTool
{
public:
    const QelRuntimeClass* GetRuntimeClass() const override
    {
        return FindViewerActionClass("ARuzuImageCursor");
    }

protected:
    static const PointerPicture* PictureOf(UINT id)
    {
        for (const PointerPicture& picture : kPictures)
            if (picture.id == id) return &picture;
        return nullptr;
    }
    bool KnowsId(UINT id) const override { return PictureOf(id) != nullptr; }
    void Install(IZorRuzuToolHolder& holder, IZorRuzuMarker& marker) override
    {
        const PointerPicture* picture = PictureOf(GetCommandId());
        const std::u16string path = IconPath(picture->file);
        const ZorRuzuCursorImage image{path.c_str(), picture->hotX, picture->hotY, 0};
        if (picture->id == kArrowPicture)
            holder.SetArrowTool(picture->id, &image, marker.GetArrowMode(), 1);
        else
            holder.SetPointerTool(picture->id, &image);
    }
};

class ARuzuLaserCursor final : public ARuzuTool
{
public:
    const QelRuntimeClass* GetRuntimeClass() const override
    {
        return FindViewerActionClass("ARuzuLaserCursor");
    }

protected:
    bool KnowsId(UINT id) const override
    {
        return id == kRuzuActionSpotLaser || id == kRuzuActionUnderlineLaser;
    }
    void Install(IZorRuzuToolHolder& holder, IZorRuzuMarker&) override
    {
        const std::u16string path = IconPath(
            GetCommandId() == kRuzuActionSpotLaser ? u"Common/spotlaser.ani" : u"Common/underlinelaser.ani");
        const ZorRuzuCursorImage image{path.c_str(), 0, 0, 1};
        holder.SetPointerTool(GetCommandId(), &image);
    }
};

class ARuzuSpotlighting final : public ARuzuTool
{
public:
    const QelRuntimeClass* GetRuntimeClass() const override
    {
        return FindViewerActionClass("ARuzuSpotlighting");
    }

protected:
    bool KnowsId(UINT id) const override { return id == kRuzuActionSpotlighting; }
    void Install(IZorRuzuToolHolder& holder, IZorRuzuMarker&) override
    {
        holder.SetSpotlightTool(GetCommandId());
    }
};

// The four pens. The pen chosen is remembered for the process, also when no
// show runs, so that a colour picked later goes to it.
class ARuzuInkPen final : public ARuzuTool
{
public:
    const QelRuntimeClass* GetRuntimeClass() const override { return FindViewerActionClass("ARuzuInkPen"); }

protected:
    bool KnowsId(UINT id) const override { return id >= kFirstPen && id <= kFirstPen + 3; }
    int OnExecute(CQelParameterSet& set) override
    {
        if (KnowsId(GetCommandId())) SetCurrentInkPenIndex(int(GetCommandId() - kFirstPen));
        return ARuzuTool::OnExecute(set);
    }
    void Install(IZorRuzuToolHolder& holder, IZorRuzuMarker&) override
    {
        holder.SetInkTool(GetCommandId(), int(GetCommandId() - kFirstPen));
    }
};

// A new colour for the current pen; the pen keeps its transparency, and
// unless a pen is in use the first pen is taken up.
class ARuzuInkColor final : public CZorRuzuAction
{
public:
    const QelRuntimeClass* GetRuntimeClass() const override { return FindViewerActionClass("ARuzuInkColor"); }

protected:
    int OnExecute(CQelParameterSet& set) override
    {
        Qel::Shape::Color color;
        if (set && Qel::Shape::ColorFromParameterSet(set, color)) {
            color.ResolveToRgb(nullptr);
            const auto rgb = color.GetRgb();
            SetInkPenColor(GetCurrentInkPenIndex(), RGB(rgb.red, rgb.green, rgb.blue));
        }
        IZorFrameRuzuManager* host = GetRuzuManager();
        if (host && host->GetEditorMode() != kInkMode) RunCommand(kFirstPen);
        return 1;
    }
};

// The two stamps, each with its own settings (picture kind, size, own
// picture).
class ARuzuStamp final : public ARuzuTool
{
public:
    const QelRuntimeClass* GetRuntimeClass() const override { return FindViewerActionClass("ARuzuStamp"); }

    static std::u16string PicturePath(const ZorStampSetting& setting, const CQelStringW& language)
    {
        if (setting.kind == 10) return setting.path;
        WCHAR folder[260] = {};
        if (!QelPathToAbsolute(u"${SharedData}", folder, 260)) folder[0] = 0;
        std::u16string path(folder);
        if (setting.kind < 0 || setting.kind > 9) return path;
        static const char16_t* const kFiles[] = {u"/yes.png", u"/yes_s.png", u"/no.png",   u"/no_s.png",
                                                 u"/up.png",  u"/up_s.png",  u"/down.png", u"/down_s.png"};
        path += u"/RuzuTemplate/Stamp";
        const bool korean = language.IsEqual(u"Kor");
        const bool japanese = language.IsEqual(u"Jpn");
        if (setting.kind == 8)
            path += korean ? u"/good.png" : japanese ? u"/ganbari.png" : u"/good_enu.png";
        else if (setting.kind == 9)
            path += korean ? u"/good_s.png" : japanese ? u"/yokudeki.png" : u"/good_s_enu.png";
        else
            path += kFiles[setting.kind];
        return path;
    }

    // The stamp's size: the stored one, unless a side is -1 and the picture
    // can be read; then the picture's own, each side kept within 32 to 320.
    static SIZE StampSize(const ZorStampSetting& setting, const std::u16string& path)
    {
        SIZE size{setting.width, setting.height};
        if (setting.width != -1 && setting.height != -1) return size;
        const std::string file = QelUtf16ToUtf8(path);
        struct stat st
        {};
        if (file.empty() || stat(file.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return size;
        std::unique_ptr<Qel::Gdiplus::Image> picture(Qel::Gdiplus::Image::FromFile(file.c_str()));
        if (!picture) return size;
        size.cx = std::clamp(LONG(picture->GetWidth()), LONG(32), LONG(320));
        size.cy = std::clamp(LONG(picture->GetHeight()), LONG(32), LONG(320));
        return size;
    }

protected:
    bool KnowsId(UINT id) const override { return id == kRuzuActionTickStamp || id == kRuzuActionCrossStamp; }
    int OnExecute(CQelParameterSet& set) override
    {
        if (!KnowsId(GetCommandId())) return 0;
        IZorCommandEngine* engine = GetCommandEngine();
        const ZorStampSetting* stored =
            engine ? engine->GetRuzuStampSetting(GetCommandId() == kRuzuActionTickStamp ? 1 : 2) : nullptr;
        m_setting = stored ? *stored : ZorStampSetting{};
        CQelStringW language;
        GetLanguageSuffix(language);
        m_path = PicturePath(m_setting, language);
        m_size = StampSize(m_setting, m_path);
        return ARuzuTool::OnExecute(set);
    }
    void Install(IZorRuzuToolHolder& holder, IZorRuzuMarker&) override
    {
        holder.SetStampTool(GetCommandId(), m_path.c_str(), m_size);
    }

private:
    ZorStampSetting m_setting;
    std::u16string m_path;
    SIZE m_size{-1, -1};
};

// The black and the white break screen. The show pauses while one is up;
// the same command takes it down again (and, like every show command,
// resumes the show first).
class ARuzuBreakScreenColor final : public CZorRuzuAction
{
public:
    const QelRuntimeClass* GetRuntimeClass() const override
    {
        return FindViewerActionClass("ARuzuBreakScreenColor");
    }

protected:
    int OnExecute(CQelParameterSet&) override
    {
        const UINT id = GetCommandId();
        if (id != kRuzuActionBlackScreen && id != kRuzuActionWhiteScreen) return 0;
        const ShowViews show = ViewsOf(GetRuzuManager());
        if (!show.Running()) return 0;
        const COLORREF fill = id == kRuzuActionBlackScreen ? 0x000000 : 0xFFFFFF;
        for (IZorRuzuToolHolder* holder : show.holders) {
            IZorRuzuStateEditor* current = holder->GetCurrentEditor();
            if (current && current->GetCommandId() == id) {
                holder->RestoreDefaultTool();
                continue;
            }
            if (!show.marker->IsPaused()) RunCommand(kPauseCommand);
            holder->SetBreakTool(id, show.marker->GetArrowMode(), fill);
        }
        NotifyViews(kRuzuNotifyRepaint);
        return 1;
    }
};

// The commands that change the show's pen drawings and stamps, or its
// pointer mode, without a tool of their own.
class ARuzuShowSwitch : public CZorRuzuAction
{
protected:
    virtual int Apply(const ShowViews& show) = 0;

    int OnExecute(CQelParameterSet&) override
    {
        const ShowViews show = ViewsOf(GetRuzuManager());
        if (!show.Running()) return 0;
        return Apply(show);
    }
};

class ARuzuVisibleInk final : public ARuzuShowSwitch
{
public:
    const QelRuntimeClass* GetRuntimeClass() const override
    {
        return FindViewerActionClass("ARuzuVisibleInk");
    }

protected:
    int Apply(const ShowViews& show) override
    {
        show.marker->SetInkVisible(show.marker->IsInkVisible() ? 0 : 1);
        NotifyViews(kRuzuNotifyRepaint);
        return 1;
    }
};

class ARuzuInkErase final : public ARuzuShowSwitch
{
public:
    const QelRuntimeClass* GetRuntimeClass() const override { return FindViewerActionClass("ARuzuInkErase"); }

protected:
    int Apply(const ShowViews& show) override
    {
        show.marker->EraseInk();
        NotifyViews(kRuzuNotifyRepaint);
        return 1;
    }
};

class ARuzuEraseStamp final : public ARuzuShowSwitch
{
public:
    const QelRuntimeClass* GetRuntimeClass() const override
    {
        return FindViewerActionClass("ARuzuEraseStamp");
    }

protected:
    int Apply(const ShowViews& show) override
    {
        show.marker->EraseStamps();
        NotifyViews(kRuzuNotifyRepaint);
        return 1;
    }
};

// The pointer mode (automatic, always shown, always hidden): the pointer of
// the views is chosen again so that the mode shows at once; the arrow
// picture stays the arrow picture.
class ARuzuPointerMode : public ARuzuShowSwitch
{
protected:
    virtual int NewMode(int current) const = 0;

    int Apply(const ShowViews& show) override
    {
        const int mode = NewMode(show.marker->GetArrowMode());
        if (mode < 0) return 0;
        show.marker->SetArrowMode(mode);
        bool arrowPicture = false;
        for (IZorRuzuToolHolder* holder : show.holders) {
            IZorRuzuStateEditor* current = holder->GetCurrentEditor();
            if (current && current->GetCommandId() == kArrowPicture) arrowPicture = true;
        }
        RunCommand(arrowPicture ? kArrowPicture : kArrowCommand);
        return 1;
    }
};

class ARuzuArrowMode final : public ARuzuPointerMode
{
public:
    const QelRuntimeClass* GetRuntimeClass() const override
    {
        return FindViewerActionClass("ARuzuArrowMode");
    }

protected:
    int NewMode(int) const override
    {
        const UINT id = GetCommandId();
        return id >= kRuzuActionFirstArrowMode && id <= kRuzuActionLastArrowMode
                   ? int(id - kRuzuActionFirstArrowMode)
                   : -1;
    }
};

// Hidden becomes shown; shown and automatic become hidden.
class ARuzuArrowRuzuHide final : public ARuzuPointerMode
{
public:
    const QelRuntimeClass* GetRuntimeClass() const override
    {
        return FindViewerActionClass("ARuzuArrowRuzuHide");
    }

protected:
    int NewMode(int current) const override { return current == 2 ? 1 : 2; }
};

// The emphasis of clicked shapes: kept in the global settings and in the
// running show's settings.
class ARuzuEmpasisEffect final : public ARuzuShowSwitch
{
public:
    const QelRuntimeClass* GetRuntimeClass() const override
    {
        return FindViewerActionClass("ARuzuEmpasisEffect");
    }

protected:
    int Apply(const ShowViews& show) override
    {
        const UINT id = GetCommandId();
        if (id != kRuzuActionEmphasisOn && id != kRuzuActionEmphasisOff) return 0;
        ZorRuzuRunSettings* settings = show.marker->GetRuzuSettings();
        if (!settings) return 0;
        int enabled = id == kRuzuActionEmphasisOn ? 1 : 0;
        if (IZorCommandEngine* engine = GetCommandEngine()) enabled = engine->StoreRuzuEmphasis(enabled);
        settings->emphasis = enabled;
        NotifyViews(kRuzuNotifyRepaint);
        return 1;
    }
};

} // namespace ZorViewerRuzuTools

std::u16string RuzuStampPicturePath(const ZorStampSetting& setting, const CQelStringW& language)
{
    return ZorViewerRuzuTools::ARuzuStamp::PicturePath(setting, language);
}

SIZE RuzuStampSize(const ZorStampSetting& setting, const std::u16string& path)
{
    return ZorViewerRuzuTools::ARuzuStamp::StampSize(setting, path);
}

QelRefHolder<IQelAction> CreateRuzuCursorArrow()
{
    return QelMakeCounted<ZorViewerRuzuTools::ARuzuCursorArrow>();
}

QelRefHolder<IQelAction> CreateRuzuImageCursor()
{
    return QelMakeCounted<ZorViewerRuzuTools::ARuzuImageCursor>();
}

QelRefHolder<IQelAction> CreateRuzuLaserCursor()
{
    return QelMakeCounted<ZorViewerRuzuTools::ARuzuLaserCursor>();
}

QelRefHolder<IQelAction> CreateRuzuSpotlighting()
{
    return QelMakeCounted<ZorViewerRuzuTools::ARuzuSpotlighting>();
}

QelRefHolder<IQelAction> CreateRuzuInkPen()
{
    return QelMakeCounted<ZorViewerRuzuTools::ARuzuInkPen>();
}

QelRefHolder<IQelAction> CreateRuzuInkColor()
{
    return QelMakeCounted<ZorViewerRuzuTools::ARuzuInkColor>();
}

QelRefHolder<IQelAction> CreateRuzuStamp()
{
    return QelMakeCounted<ZorViewerRuzuTools::ARuzuStamp>();
}

QelRefHolder<IQelAction> CreateRuzuBreakScreenColor()
{
    return QelMakeCounted<ZorViewerRuzuTools::ARuzuBreakScreenColor>();
}

QelRefHolder<IQelAction> CreateRuzuVisibleInk()
{
    return QelMakeCounted<ZorViewerRuzuTools::ARuzuVisibleInk>();
}

QelRefHolder<IQelAction> CreateRuzuInkErase()
{
    return QelMakeCounted<ZorViewerRuzuTools::ARuzuInkErase>();
}

QelRefHolder<IQelAction> CreateRuzuEraseStamp()
{
    return QelMakeCounted<ZorViewerRuzuTools::ARuzuEraseStamp>();
}

QelRefHolder<IQelAction> CreateRuzuArrowMode()
{
    return QelMakeCounted<ZorViewerRuzuTools::ARuzuArrowMode>();
}

QelRefHolder<IQelAction> CreateRuzuArrowRuzuHide()
{
    return QelMakeCounted<ZorViewerRuzuTools::ARuzuArrowRuzuHide>();
}

QelRefHolder<IQelAction> CreateRuzuEmpasisEffect()
{
    return QelMakeCounted<ZorViewerRuzuTools::ARuzuEmpasisEffect>();
}
