// The program's command classes, in the order they register, each made by
// its create function: the viewer's document and print commands
// (viewerdoccommands.cpp, viewerprintcommands.cpp), the show's commands
// (viewerruzucommands.cpp and the commands/ruzu*.cpp files), the web
// commands and the repaste of the paste-options button.
#include "commands/viewercommands.h"
#include "commands/action.h"

#include <array>
#include <utility>

namespace ZorViewerCommands {

// Chooses the base class record that MakeRecords links to a command. It must agree with the base
// the command class really has, because nothing here compares the two.
enum class Family
{
    Plain, // derives from CZorAction
    Ruzu,  // derives from CZorRuzuAction
};

// One command class as written by hand in kRows; the runtime class records are all derived from
// these rows.
struct Row
{
    const char* name;
    Family family;
    // Null by default, so a row written without its function still compiles as a row and is then
    // stopped by EveryRowCreates.
    QelRefHolder<IQelAction> (*create)() = nullptr;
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
// The count follows the table by itself; this fixed number makes adding or dropping a row fail to
// build until it is changed here as well.
static_assert(kCount == 46);

// Runs at compile time, so a null create function is a build error and not a failed call when the
// command is used.
constexpr bool EveryRowCreates()
{
    for (const Row& row : kRows)
        if (!row.create) return false;
    return true;
}
static_assert(EveryRowCreates(), "every command class has its create function");

// Declared ahead of its body because MakeRecords takes its address.
template <size_t I>
QelRefHolder<IQelAction> Create();

// Expands once for each row index, giving every record a create function of its own. For index 1
// the result is the name "ARunShowsViewer", the address of Create<1> and, as the family is Ruzu,
// the record of CZorRuzuAction as base.
template <size_t... I>
constexpr std::array<QelRuntimeClass, kCount> MakeRecords(std::index_sequence<I...>)
{
    return {{{kRows[I].name, &Create<I>,
              kRows[I].family == Family::Ruzu ? &CZorRuzuAction::s_runtimeClass : &CZorAction::s_runtimeClass,
              0}...}};
}

// Built at compile time in the order of kRows, so the registration order is changed by moving rows
// there.
constexpr std::array<QelRuntimeClass, kCount> kRecords = MakeRecords(std::make_index_sequence<kCount>());

// Takes the addresses of the elements of kRecords, which must therefore be a namespace-level
// object defined before this point.
template <size_t... I>
constexpr std::array<const QelRuntimeClass*, kCount> MakePointers(std::index_sequence<I...>)
{
    return {{&kRecords[I]...}};
}

// A separate array of pointers, as GetViewerActionClasses hands out a list of pointers and not the
// records themselves.
constexpr std::array<const QelRuntimeClass*, kCount> kPointers =
    MakePointers(std::make_index_sequence<kCount>());

// Calls the row's function at the moment an object is wanted: Create<0> ends in
// CreateOpenDocumentViewer. The reference it returns passes to the caller.
template <size_t I>
QelRefHolder<IQelAction> Create()
{
    return kRows[I].create();
}

} // namespace ZorViewerCommands

// The count may be left out by passing null, but the list has no null pointer at its end, so a
// caller that walks it needs the count. List and records are static, stay valid while the program
// runs and are not the caller's to free.
const QelRuntimeClass* const* GetViewerActionClasses(size_t* count)
{
    if (count) *count = ZorViewerCommands::kCount;
    return ZorViewerCommands::kPointers.data();
}
