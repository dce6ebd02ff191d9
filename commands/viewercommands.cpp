// The program's command classes, in the order they register. The document
// and print commands of the viewer are built (viewerdoccommands.cpp,
// viewerprintcommands.cpp); classes whose work is not written yet are made
// as pending actions of their family: they
// take part in everything the manager does (look-up, caching, parameters,
// confirmation) and their execution reports failure.
#include "commands/viewercommands.h"
#include "commands/action.h"

#include <array>
#include <utility>

namespace ZorViewerCommands {

enum class Family
{
    Plain, // derives from CZorAction
    Ruzu,  // derives from CZorRuzuAction
};

struct Row
{
    const char* name;
    Family family;
    QelRefHolder<IQelAction> (*create)() = nullptr; // null: a pending action of the family
};

// "ARuzuRemoveMeno" and "ARuzuEmpasisEffect" are spelled as the action table
// names them.
constexpr Row kRows[] = {
    {"AOpenDocumentViewer", Family::Plain, &CreateOpenDocumentViewer},
    {"ARunShowsViewer", Family::Ruzu, &CreateRunShowsViewer},
    {"ABuyProduct", Family::Plain, &CreateBuyProduct},
    {"AHomepageViewer", Family::Plain, &CreateHomepageViewer},
    {"APrintViewer", Family::Ruzu, &CreatePrintViewer},
    {"APrintCommandViewer", Family::Ruzu, &CreatePrintCommandViewer},
    {"AOpenPasswordViewer", Family::Plain, &CreateOpenPasswordViewer},
    {"ASetRuzuPagePreviewViewStateViewer", Family::Ruzu, &CreatePagePreviewViewStateViewer},
    {"ARuzuGoToNavigatorPage", Family::Ruzu, &CreateRuzuGoToNavigatorPage},
    {"ARuzuGoToNavigatorDocument", Family::Ruzu, &CreateRuzuGoToNavigatorDocument},
    {"ARuzuGoToDocumentPage", Family::Ruzu, &CreateRuzuGoToDocumentPage},
    {"ARuzuLastWorkingPage", Family::Ruzu, &CreateRuzuLastWorkingPage},
    {"ARuzuPage", Family::Ruzu, &CreateRuzuPage},
    {"ARuzuBreakScreenColor", Family::Ruzu, &CreateRuzuBreakScreenColor},
    {"ARuzuVisibleInk", Family::Ruzu, &CreateRuzuVisibleInk},
    {"ARuzuVisibleMemo", Family::Ruzu, &CreateRuzuVisibleMemo},
    {"ARuzuAddMemo", Family::Ruzu, &CreateRuzuAddMemo},
    {"ARuzuEditMemo", Family::Ruzu, &CreateRuzuEditMemo},
    {"ARuzuCopyMemo", Family::Ruzu, &CreateRuzuCopyMemo},
    {"ARuzuRemoveMeno", Family::Ruzu, &CreateRuzuRemoveMeno},
    {"ARuzuInkPen", Family::Ruzu, &CreateRuzuInkPen},
    {"ARuzuInkErase", Family::Ruzu, &CreateRuzuInkErase},
    {"ARuzuInkColor", Family::Ruzu, &CreateRuzuInkColor},
    {"ARuzuCursorArrow", Family::Ruzu, &CreateRuzuCursorArrow},
    {"ARuzuImageCursor", Family::Ruzu, &CreateRuzuImageCursor},
    {"ARuzuSpotlighting", Family::Ruzu, &CreateRuzuSpotlighting},
    {"ARuzuLaserCursor", Family::Ruzu, &CreateRuzuLaserCursor},
    {"ARuzuArrowMode", Family::Ruzu, &CreateRuzuArrowMode},
    {"ARuzuStamp", Family::Ruzu, &CreateRuzuStamp},
    {"ARuzuEraseStamp", Family::Ruzu, &CreateRuzuEraseStamp},
    {"ARuzuEmpasisEffect", Family::Ruzu, &CreateRuzuEmpasisEffect},
    {"ARuzuAutoTransition", Family::Ruzu, &CreateRuzuAutoTransition},
    {"ARuzuQuit", Family::Ruzu, &CreateRuzuQuit},
    {"ARuzuQuitRunRuzu", Family::Ruzu, &CreateRuzuQuitRunRuzu},
    {"ARuzuTrayWindow", Family::Plain, &CreateRuzuTrayWindow},
    {"ARuzuSlideRuzuPopupMenu", Family::Ruzu, &CreateRuzuSlideRuzuPopupMenu},
    {"ARuzuArrowRuzuHide", Family::Ruzu, &CreateRuzuArrowRuzuHide},
    {"ARuzuGoto", Family::Ruzu, &CreateRuzuGoto},
    {"ARuzuPauseResume", Family::Ruzu, &CreateRuzuPauseResume},
    {"ARuzuShapeAnimationLink", Family::Ruzu, &CreateRuzuShapeAnimationLink},
    {"ARuzuShapeHyperlink", Family::Ruzu, &CreateRuzuShapeHyperlink},
    {"ARuzuSync", Family::Ruzu, &CreateRuzuSync},
    {"ARuzuHelp", Family::Ruzu, &CreateRuzuHelp},
    {"ARuzuPreviewHandlerPage", Family::Ruzu, &CreateRuzuPreviewHandlerPage},
    {"ARuzuPreviewHandlerCopy", Family::Ruzu, &CreateRuzuPreviewHandlerCopy},
    {"ARepasteSmartTag", Family::Plain, &CreateRepasteSmartTag},
};
constexpr size_t kCount = std::size(kRows);
static_assert(kCount == 46);

template <class Base>
class CZorPendingAction final : public Base
{
public:
    explicit CZorPendingAction(const QelRuntimeClass* runtimeClass) : m_runtimeClass(runtimeClass) {}
    const QelRuntimeClass* GetRuntimeClass() const override { return m_runtimeClass; }

protected:
    int OnExecute(CQelParameterSet&) override { return 0; }

private:
    const QelRuntimeClass* m_runtimeClass;
};

template <size_t I>
QelRefHolder<IQelAction> Create();

template <size_t... I>
constexpr std::array<QelRuntimeClass, kCount> MakeRecords(std::index_sequence<I...>)
{
    return {{{kRows[I].name, &Create<I>,
              kRows[I].family == Family::Ruzu ? &CZorRuzuAction::s_runtimeClass : &CZorAction::s_runtimeClass,
              0}...}};
}

constexpr std::array<QelRuntimeClass, kCount> kRecords = MakeRecords(std::make_index_sequence<kCount>());

template <size_t... I>
constexpr std::array<const QelRuntimeClass*, kCount> MakePointers(std::index_sequence<I...>)
{
    return {{&kRecords[I]...}};
}

constexpr std::array<const QelRuntimeClass*, kCount> kPointers =
    MakePointers(std::make_index_sequence<kCount>());

template <size_t I>
QelRefHolder<IQelAction> Create()
{
    QelRefHolder<IQelAction> (*const volatile create)() = kRows[I].create;
    if (create) return create();
    if (kRows[I].family == Family::Ruzu)
        return QelMakeCounted<CZorPendingAction<CZorRuzuAction>>(&kRecords[I]);
    return QelMakeCounted<CZorPendingAction<CZorAction>>(&kRecords[I]);
}

} // namespace ZorViewerCommands

const QelRuntimeClass* const* GetViewerActionClasses(size_t* count)
{
    if (count) *count = ZorViewerCommands::kCount;
    return ZorViewerCommands::kPointers.data();
}
