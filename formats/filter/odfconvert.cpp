#include "formats/filter/odfconvert.h"

#include "ooxml/filesource.h"

#include "platform/base/atomicfile.h"
#include "platform/base/childprocess.h"
#include "platform/base/convert.h"
#include "platform/base/copyfile.h"
#include "platform/base/tempfile.h"

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <system_error>
#include <unistd.h>

namespace {

// The converter gets this long for one file before it is stopped.
constexpr int kConversionTimeLimitMs = 120000;

std::string Converter()
{
    return QelFindProgram("soffice");
}

// Runs the converter on the source (a file of the extension from, which
// writeInput writes at the path it is given) into a private work folder and
// answers the path of the file of the extension to that it wrote there, or
// empty. The work folder is returned for the caller to remove.
std::string Convert(const std::function<bool(const std::string&)>& writeInput, const char* from,
                    const char* to, std::string* work)
{
    const std::string program = Converter();
    if (program.empty()) return {};
    *work = QelCreateTempFolder("convert");
    if (work->empty()) return {};
    const std::string out = *work + "/out";
    std::error_code error;
    if (!std::filesystem::create_directory(out, error)) return {};
    // A copy under a fixed name: the source's own name never reaches the
    // converter's command line, where a leading '-' would read as an option.
    const std::string input = *work + "/in." + from;
    if (!writeInput(input)) return {};
    // The converter's own profile: no settings of the user's are read or
    // changed, and a converter the user is running does not take the job.
    const std::vector<std::string> argv = {program,
                                           "-env:UserInstallation=file://" + *work + "/profile",
                                           "--headless",
                                           "--norestore",
                                           "--nolockcheck",
                                           "--convert-to",
                                           to,
                                           "--outdir",
                                           out,
                                           input};
    if (QelRunProgram(argv, *work, kConversionTimeLimitMs) != 0) return {};
    const std::string result = out + "/in." + to;
    return std::filesystem::is_regular_file(result, error) ? result : std::string();
}

} // namespace

bool OpenDocumentConverterAvailable()
{
    return !Converter().empty();
}

std::string ConvertOpenDocumentToPackage(CZorFileSource& source)
{
    if (!source.Open()) return {};
    std::string work;
    std::string package;
    // The converter gets a private copy of the opened file.
    const auto copyOpened = [&source](const std::string& input) {
        const int fd = ::open(input.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) return false;
        const bool copied = source.CopyInto(fd);
        return ::close(fd) == 0 && copied;
    };
    const std::string converted = Convert(copyOpened, "odp", "pptx", &work);
    if (!converted.empty()) {
        package = QelCreateTempFile("~odp", "pptx");
        std::error_code error;
        if (!package.empty()) {
            std::filesystem::rename(converted, package, error);
            if (error) {
                ::unlink(package.c_str());
                package.clear();
            }
        }
    }
    std::error_code ignored;
    if (!work.empty()) std::filesystem::remove_all(work, ignored);
    return package;
}

bool ConvertPackageToOpenDocument(const std::string& packagePath, const WCHAR* target)
{
    if (!target) return false;
    std::string work;
    const auto copyPackage = [&packagePath](const std::string& input) {
        std::error_code error;
        return std::filesystem::copy_file(packagePath, input, error);
    };
    const std::string converted = Convert(copyPackage, "pptx", "odp", &work);
    bool ok = false;
    if (!converted.empty()) {
        const int in = ::open(converted.c_str(), O_RDONLY | O_CLOEXEC);
        if (in >= 0) {
            ok = QelWriteFileAtomic(QelUtf16ToUtf8(target),
                                    [in](int fd) { return QelCopyFileData(in, fd) == 0; }) == 0;
            ::close(in);
        }
    }
    std::error_code ignored;
    if (!work.empty()) std::filesystem::remove_all(work, ignored);
    return ok;
}
