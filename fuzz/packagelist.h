// Package files made from fuzz inputs, so that mutations change the XML of
// the parts instead of breaking the compressed entries of a package file
// (whose checksums would turn nearly every change away):
//
// - a list of parts, each starting on a line "@@ NAME" followed by its bytes
//   (text before the first part line is ignored): WritePartList;
// - one part of a real package changed: a first line "DECK PART" naming a
//   presentation of samples/ and a part in it, then the part's new bytes
//   (a part the package lacks is added): WriteChangedDeck.
#pragma once

#include <zip.h>

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#ifndef QEL_FUZZ_SAMPLES
#error "QEL_FUZZ_SAMPLES names the folder of the sample presentations"
#endif

namespace QelFuzz {

using PackageParts = std::vector<std::pair<std::string, std::string>>;

// Writes the parts, stored uncompressed, into a package file at path; false
// when there is no part or the file cannot be written.
inline bool WriteParts(const std::string& path, const PackageParts& parts)
{
    int error = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip) return false;
    int added = 0;
    for (const auto& [name, body] : parts) {
        zip_source_t* source = zip_source_buffer(zip, body.data(), body.size(), 0);
        if (!source) continue;
        const zip_int64_t index =
            zip_file_add(zip, name.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            continue;
        }
        zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_STORE, 0);
        ++added;
    }
    if (added == 0) {
        zip_discard(zip);
        return false;
    }
    return zip_close(zip) == 0;
}

inline bool WritePartList(const std::string& path, std::string_view list)
{
    constexpr std::string_view kMark = "\n@@ ";
    size_t at = list.rfind("@@ ", 0) == 0 ? 0 : list.find(kMark);
    if (at == std::string_view::npos) return false;
    if (at != 0) ++at; // the part line starts after the line break
    PackageParts parts;
    while (at != std::string_view::npos) {
        const size_t nameStart = at + 3;
        const size_t nameEnd = list.find('\n', nameStart);
        if (nameEnd == std::string_view::npos) break;
        const size_t next = list.find(kMark, nameEnd);
        const size_t end = next == std::string_view::npos ? list.size() : next;
        parts.emplace_back(std::string(list.substr(nameStart, nameEnd - nameStart)),
                           std::string(list.substr(nameEnd + 1, end - nameEnd - 1)));
        at = next == std::string_view::npos ? next : next + 1;
    }
    return WriteParts(path, parts);
}

// The parts of samples/NAME, read once; null when there is no such sample.
inline const PackageParts* SampleParts(const std::string& name)
{
    static std::map<std::string, PackageParts> samples;
    if (name.empty() || name.find('/') != std::string::npos || name[0] == '.') return nullptr;
    auto found = samples.find(name);
    if (found != samples.end()) return &found->second;
    int error = 0;
    const std::string path = std::string(QEL_FUZZ_SAMPLES) + "/" + name;
    zip_t* zip = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (!zip) return nullptr;
    PackageParts parts;
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        if (zip_stat_index(zip, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) continue;
        zip_file_t* file = zip_fopen_index(zip, zip_uint64_t(i), 0);
        if (!file) continue;
        std::string body(size_t(st.size), '\0');
        const zip_int64_t read = zip_fread(file, body.data(), st.size);
        zip_fclose(file);
        if (read == zip_int64_t(st.size)) parts.emplace_back(st.name, std::move(body));
    }
    zip_discard(zip);
    return &samples.emplace(name, std::move(parts)).first->second;
}

inline bool WriteChangedDeck(const std::string& path, std::string_view input)
{
    const size_t lineEnd = input.find('\n');
    if (lineEnd == std::string_view::npos) return false;
    const std::string_view line = input.substr(0, lineEnd);
    const size_t space = line.find(' ');
    if (space == std::string_view::npos) return false;
    const PackageParts* sample = SampleParts(std::string(line.substr(0, space)));
    if (!sample) return false;
    const std::string part(line.substr(space + 1));
    PackageParts parts = *sample;
    const std::string body(input.substr(lineEnd + 1));
    bool replaced = false;
    for (auto& [name, bytes] : parts)
        if (name == part) {
            bytes = body;
            replaced = true;
        }
    if (!replaced) parts.emplace_back(part, body);
    return WriteParts(path, parts);
}

} // namespace QelFuzz
