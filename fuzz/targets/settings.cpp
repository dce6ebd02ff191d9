// The settings store's files and the program's option groups read from them.
// The input is the user's settings file, then (after a 0 byte, when there is
// one) the machine-wide file. The key tree read from the user's file is
// written again, and that text reads back without a skipped line and
// writes as the same text; the five option groups load from the two files
// (policies, user values, machine defaults), are saved to the user's file,
// and load again to the same values.
#include "../fuzzinput.h"

#include "app/settings/optiongroups.h"
#include "foundation/params/qelparameterset.h"
#include "platform/registry/registry.h"
#include "platform/registry/registrytree.h"

#include <cstring>
#include <memory>
#include <string_view>

namespace {

// Every number and text of the option groups, in one comparable text.
std::u16string SettingsOptionValues(IQelParameterSet* options)
{
    std::u16string out;
    for (DWORD group = kOptionGroupEdit; group <= kOptionGroupOther; ++group) {
        IQelParameterSet* set = options->GetSubSet(group);
        if (!set) continue;
        const CQelParameterSet holder(set);
        for (DWORD item = 0x7000; item <= 0x700A; ++item) {
            ParameterItem value;
            if (!set->GetItem(item, &value)) continue;
            out += u'|';
            if (const WCHAR* text = value.type == PARAM_STRING ? ParamGetString(holder, item) : nullptr)
                out += text;
            else
                for (char c : std::to_string(ParamGetInt(holder, item)))
                    out += char16_t(c);
        }
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static std::unique_ptr<QelFuzz::TempFile> user, machine;
    if (!user) {
        user = std::make_unique<QelFuzz::TempFile>(".user");
        machine = std::make_unique<QelFuzz::TempFile>(".machine");
    }
    const auto* end = static_cast<const uint8_t*>(std::memchr(data, 0, size));
    const size_t userSize = end ? size_t(end - data) : size;
    const std::string_view userText(reinterpret_cast<const char*>(data), userSize);

    // The key tree's text.
    const std::string written = QelRegistryTree::Serialize(*QelRegistryTree::Parse(userText));
    size_t skipped = 0;
    const std::unique_ptr<QelRegistryTree::Key> again = QelRegistryTree::Parse(written, &skipped);
    QEL_FUZZ_CHECK(skipped == 0);
    QEL_FUZZ_CHECK(QelRegistryTree::Serialize(*again) == written);

    // The option groups.
    user->Write(data, userSize);
    if (end)
        machine->Write(end + 1, size - userSize - 1);
    else
        machine->Write(nullptr, 0);
    QelRegistrySetFiles(user->Path(), machine->Path());
    CQelParameterSet options;
    options.Attach(CreateParameterSet(0));
    LoadOptionGroups(options.Get());
    const std::u16string loaded = SettingsOptionValues(options.Get());
    if (SaveOptionGroups(options.Get())) {
        CQelParameterSet reread;
        reread.Attach(CreateParameterSet(0));
        LoadOptionGroups(reread.Get());
        QEL_FUZZ_CHECK(SettingsOptionValues(reread.Get()) == loaded);
    }
    return 0;
}
