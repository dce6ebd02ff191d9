// encrypt-deck PLAIN OUT: writes OUT, the package PLAIN encrypted with the
// password read from the first line of standard input, as the window tests
// need a protected presentation. Status 0 when written.
#include "formats/ooxml/package/encryptedpackage.h"
#include "platform/base/convert.h"

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s PLAIN OUT (the password on standard input)\n", argv[0]);
        return 2;
    }
    std::string password;
    std::getline(std::cin, password);
    const int result = EncryptPackageFile(QelUtf8ToUtf16(argv[2]).c_str(), QelUtf8ToUtf16(password).c_str(),
                                          QelUtf8ToUtf16(argv[1]).c_str());
    if (result != kCodecOk) std::fprintf(stderr, "%s could not be encrypted (%d)\n", argv[1], result);
    return result == kCodecOk ? 0 : 1;
}
