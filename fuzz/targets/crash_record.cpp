// A crash record in the user's state folder, as the next start reads it for
// its notice: the count of records, the folder and the presentations the
// record names (each once, and no more than a short list).
#include "../fuzzinput.h"

#include "app/crash/crashrecord.h"

#include <algorithm>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static std::unique_ptr<QelFuzz::TempFile> record;
    if (!record) record = std::make_unique<QelFuzz::TempFile>(".crash");
    record->Write(data, size);
    const std::u16string notice = CrashRecordNotice("/records", {record->Path()});
    QEL_FUZZ_CHECK(notice.find(u"ended unexpectedly the last time it ran.") != std::u16string::npos);
    // The notice's own three lines, the list and the line that says there
    // are more: no record names more than a short list.
    QEL_FUZZ_CHECK(std::count(notice.begin(), notice.end(), u'\n') <= 2 + 64 + 1);
    return 0;
}
