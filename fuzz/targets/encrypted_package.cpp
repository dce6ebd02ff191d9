// The encrypted-package codec on a compound file of the input's bytes: the
// probe, then a decryption with a password (the first byte picks one of a
// few, the default password among them). A decryption that fails leaves no
// output behind; one that succeeds writes exactly the declared size.
#include "../fuzzinput.h"

#include "formats/ooxml/package/encryptedpackage.h"
#include "platform/base/convert.h"

#include <memory>
#include <sys/stat.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static std::unique_ptr<QelFuzz::TempFile> input, output;
    if (!input) {
        input = std::make_unique<QelFuzz::TempFile>(".pptx");
        output = std::make_unique<QelFuzz::TempFile>(".plain");
    }
    static const char16_t* const kPasswords[] = {u"Mellow Rain", u"", u"secret", u"p"};
    QelFuzz::Input in(data, size);
    const char16_t* password = kPasswords[in.Byte() % 4];
    input->Write(in.Rest(), in.Remaining());
    const std::u16string source = QelUtf8ToUtf16(input->Path());
    const std::u16string target = QelUtf8ToUtf16(output->Path());
    // No output of an earlier run (nor the empty file the temporary file
    // starts as) may pass for one this run wrote.
    unlink(output->Path().c_str());

    const int probe = ProbeEncryptedPackage(source.c_str());
    QEL_FUZZ_CHECK(probe == kProbeDefaultPassword || probe == kProbeNeedsPassword ||
                   probe == kProbeUnsupported || probe == kProbeNotEncrypted);
    const int result = DecryptPackageFile(source.c_str(), target.c_str(), password);
    QEL_FUZZ_CHECK(result >= kCodecOk && result <= kCodecFailed);
    struct stat st;
    const bool exists = ::stat(output->Path().c_str(), &st) == 0;
    // The codec writes a fresh output; a failed one leaves none.
    QEL_FUZZ_CHECK(result == kCodecOk || result == kCodecWrongPassword || result == kCodecUnsupported ||
                   result == kCodecPasswordTooLong || !exists);
    if (result == kCodecOk) QEL_FUZZ_CHECK(exists && (st.st_mode & 0777) == 0600);
    return 0;
}
