// The program's option groups and the options of each, as the global
// settings' GetOption and SetOption name them: a group is an item of the
// options set and holds a nested set of its own.
#pragma once

#include "platform/base/wintypes.h"

constexpr DWORD kOptionGroupEdit = 0x7000;  // set 12432
constexpr DWORD kOptionGroupFile = 0x7001;  // set 12433
constexpr DWORD kOptionGroupFont = 0x7002;  // set 12434
constexpr DWORD kOptionGroupUser = 0x7003;  // set 12435
constexpr DWORD kOptionGroupOther = 0x7004; // set 12436

// The options of each group.
namespace ZorEditOption {
constexpr DWORD UndoCount = 0x7000;
constexpr DWORD RecentCount = 0x7001;
constexpr DWORD DrawResize = 0x7002;
constexpr DWORD AutoTitle = 0x7003;
constexpr DWORD AutoBody = 0x7004;
constexpr DWORD SmartTag = 0x7005;
constexpr DWORD RuzuTempDoc = 0x7006;
} // namespace ZorEditOption

namespace ZorFileOption {
constexpr DWORD AutoSave = 0x7000;
constexpr DWORD AutoSaveMinutes = 0x7001;
constexpr DWORD IdleAutoSave = 0x7002;
constexpr DWORD IdleAutoSaveSeconds = 0x7003;
constexpr DWORD Compress = 0x7004;
constexpr DWORD Backup = 0x7005;
constexpr DWORD SavePassword = 0x7006;
constexpr DWORD WarnTempFolder = 0x7007;
constexpr DWORD Resolution = 0x7008;
constexpr DWORD ResolutionValue = 0x7009;
constexpr DWORD DocumentFormat = 0x700A;
} // namespace ZorFileOption

namespace ZorFontOption {
constexpr DWORD Preview = 0x7000;
constexpr DWORD Recent = 0x7001;
constexpr DWORD RecentCount = 0x7002;
constexpr DWORD UseCategory = 0x7003;
} // namespace ZorFontOption

namespace ZorUserOption {
constexpr DWORD UserName = 0x7000;
constexpr DWORD DivisionName = 0x7001;
constexpr DWORD AdminName = 0x7002;
constexpr DWORD CompanyName = 0x7003;
constexpr DWORD UserInitial = 0x7004;
} // namespace ZorUserOption

namespace ZorOtherOption {
constexpr DWORD RuzuDialog = 0x7000;
// A text kept for the run only (never read from or written to the store).
constexpr DWORD RunText = 0x7001;
constexpr DWORD RuzuLivePreview = 0x7002;
constexpr DWORD LobbyStyle = 0x7003;
} // namespace ZorOtherOption
