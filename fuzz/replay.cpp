// Runs fuzz targets over their seed corpus and regression inputs, without
// libFuzzer: the test that every build runs.
//
//   fuzz_replay FUZZ_DIR [TARGET]        every input of corpus/TARGET and
//                                        regressions/TARGET (every target
//                                        when none is named)
//   fuzz_replay FUZZ_DIR TARGET FILE...  only those files
//
// A target without any input fails: every target brings seeds.
#include "replay.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> InputsOf(const fs::path& dir)
{
    std::vector<fs::path> files;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return files;
    for (const auto& entry : fs::directory_iterator(dir, ec))
        if (entry.is_regular_file() && entry.path().filename().string()[0] != '.')
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

bool Run(const QelFuzzTarget& target, const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "%s: cannot read %s\n", target.name, file.c_str());
        return false;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Shown only when the test fails: the input a crash belongs to.
    std::fprintf(stderr, "%s: %s\n", target.name, file.c_str());
    target.run(bytes.empty() ? nullptr : bytes.data(), bytes.size());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FUZZ_DIR [TARGET [FILE...]]\n", argv[0]);
        return 2;
    }
    const fs::path root = argv[1];
    const char* only = argc > 2 ? argv[2] : nullptr;
    bool found = false, ok = true;
    for (const QelFuzzTarget* t = kQelFuzzTargets; t->name; ++t) {
        if (only && std::strcmp(only, t->name) != 0) continue;
        found = true;
        std::vector<fs::path> files;
        if (argc > 3) {
            files.assign(argv + 3, argv + argc);
        } else {
            files = InputsOf(root / "corpus" / t->name);
            if (files.empty()) {
                std::fprintf(stderr, "%s: no seeds in %s\n", t->name, (root / "corpus" / t->name).c_str());
                ok = false;
            }
            std::vector<fs::path> regressions = InputsOf(root / "regressions" / t->name);
            files.insert(files.end(), regressions.begin(), regressions.end());
        }
        for (const fs::path& f : files)
            ok = Run(*t, f) && ok;
        std::fprintf(stderr, "%s: %zu inputs\n", t->name, files.size());
    }
    if (!found) {
        std::fprintf(stderr, "no fuzz target named %s\n", only);
        return 2;
    }
    return ok ? 0 : 1;
}
