/*
 * Converts between the names used in a package: zip entry names, part names and relationship
 * targets. A part name starts with '/', is held decoded and has no "." or ".." segments;
 * FromZipName and Resolve build such names and pass them through IsValid last, answering an empty
 * string on failure. MakeRelative goes the other way and encodes its result so that Resolve can
 * read it back. Key folds case for comparing names, and two functions map a part to its
 * relationships part and back. Nothing is kept between calls.
 */
#include "ooxml/partname.h"

#include <utility>
#include <vector>

namespace OOXML::PartName {
namespace {

// Folds ASCII letters only; other bytes stay as they are, so UTF-8 sequences are never damaged.
char PartNameLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Splits a path into segments, resolving "." and ".."; false when ".." would
// climb above the root.
bool Normalize(std::string_view path, std::vector<std::string_view>& segments)
{
    size_t pos = 0;
    // The <= lets an empty last segment after a final '/' through once; it is dropped below. The
    // segments are views into path, whose text must outlive them.
    while (pos <= path.size()) {
        size_t end = path.find('/', pos);
        if (end == std::string_view::npos) end = path.size();
        std::string_view seg = path.substr(pos, end - pos);
        if (seg == "..") {
            if (segments.empty()) return false;
            segments.pop_back();
        } else if (!seg.empty() && seg != ".") {
            segments.push_back(seg);
        }
        pos = end + 1;
    }
    return true;
}

// The folder of a part name with its final '/'; empty without one.
std::string_view FolderView(std::string_view partName)
{
    size_t slash = partName.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : partName.substr(0, slash + 1);
}

} // namespace

// Decodes in a single pass, so "%2541" becomes "%41" and is not decoded again. A '%' without two
// hex digits after it is kept as an ordinary character.
std::string PercentDecode(std::string_view text)
{
    // Most names have nothing to decode.
    if (text.find('%') == std::string_view::npos) return std::string(text);
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            int hi = HexValue(text[i + 1]);
            int lo = HexValue(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                // For example "%2F" gives 2 * 16 + 15 = 47, a '/'. Decoding can thus create
                // separators, which is why callers check a name after decoding it, not before.
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// Works on bytes, so a UTF-8 character becomes one escape per byte. '%', '#' and '?' are escaped
// too: otherwise Resolve would decode a literal '%' or cut the target at the others. '/' stays, as
// it separates segments.
std::string PercentEncode(std::string_view text)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        bool plain =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            std::string_view("-._~/!$&'()*+,;=:@").find(static_cast<char>(c)) != std::string_view::npos;
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// The shortest valid name is '/' and one character, so the root "/" is refused, as is a folder
// name ending in '/'.
bool IsValid(std::string_view name)
{
    if (name.size() < 2 || name[0] != '/' || name.back() == '/') return false;
    size_t pos = 1;
    while (pos <= name.size()) {
        size_t end = name.find('/', pos);
        if (end == std::string_view::npos) end = name.size();
        std::string_view seg = name.substr(pos, end - pos);
        // The empty test must come first, since back() needs a character.
        if (seg.empty() || seg == "." || seg == ".." || seg.back() == '.') return false;
        // The unsigned type matters: with a signed char, UTF-8 bytes from 0x80 up would be
        // negative and fail the control character test.
        for (unsigned char c : seg)
            if (c < 0x20 || c == 0x7F || c == '\\') return false;
        pos = end + 1;
    }
    return true;
}

// Answers an empty string for an entry that cannot be a part, including folder entries, which end
// in '/'. The check follows the decoding, so "..%2Fa.xml" becomes "/../a.xml" and is refused.
std::string FromZipName(std::string_view entry)
{
    if (entry.empty() || entry[0] == '/' || entry[0] == '\\') return {};
    if (entry.size() >= 2 && entry[1] == ':') return {}; // drive letter
    std::string name;
    name.reserve(entry.size() + 1);
    name += '/';
    if (entry.find('%') == std::string_view::npos)
        name += entry;
    else
        name += PercentDecode(entry);
    if (name.find('\\') != std::string::npos) return {};
    return IsValid(name) ? name : std::string();
}

// Drops one leading '/' and nothing else; the name is not percent encoded.
std::string ToZipName(std::string_view partName)
{
    return std::string(partName.substr(partName.empty() || partName[0] != '/' ? 0 : 1));
}

// Gives the form under which names are compared; names that differ only in ASCII case share one
// key.
std::string Key(std::string_view partName)
{
    std::string key(partName);
    for (char& c : key)
        c = PartNameLower(c);
    return key;
}

std::string Resolve(std::string_view sourcePart, std::string_view target)
{
    // The fragment or query is cut off before decoding, so an escaped "%23" remains part of the
    // name as '#'.
    size_t cut = 0;
    while (cut < target.size() && target[cut] != '#' && target[cut] != '?')
        ++cut;
    target = target.substr(0, cut);
    // Decoded (and its backslashes made slashes) only when it needs it.
    std::string decodedText;
    std::string_view decoded = target;
    if (target.find('%') != std::string_view::npos || target.find('\\') != std::string_view::npos) {
        decodedText = PercentDecode(target);
        for (char& c : decodedText)
            if (c == '\\') c = '/';
        decoded = decodedText;
    }
    // A target that is only a fragment ends here, which also makes decoded[0] valid below.
    if (decoded.empty()) return {};
    // The segments of the source's folder (for a relative target), then the
    // target's, are joined as they are read: "." goes, ".." takes the
    // segment before back (none before: no name).
    const std::string_view folder = decoded[0] == '/'
                                        ? std::string_view()
                                        : FolderView(sourcePart.empty() ? std::string_view("/") : sourcePart);
    std::string name;
    name.reserve(folder.size() + decoded.size() + 1);
    const auto join = [&name](std::string_view path) {
        size_t pos = 0;
        while (pos <= path.size()) {
            size_t end = path.find('/', pos);
            if (end == std::string_view::npos) end = path.size();
            const std::string_view seg = path.substr(pos, end - pos);
            if (seg == "..") {
                if (name.empty()) return false;
                // Every segment was added with its '/', so rfind finds one. From
                // "/ppt/slides/slide1.xml", the target "../media/image1.png" first gives
                // "/ppt/slides", then "/ppt", then "/ppt/media/image1.png".
                name.resize(name.rfind('/'));
            } else if (!seg.empty() && seg != ".") {
                name += '/';
                name += seg;
            }
            pos = end + 1;
        }
        return true;
    };
    if (!join(folder) || !join(decoded) || name.empty()) return {};
    return IsValid(name) ? name : std::string();
}

std::string MakeRelative(std::string_view sourcePart, std::string_view targetPart)
{
    std::vector<std::string_view> from, to;
    Normalize(FolderView(sourcePart), from);
    Normalize(targetPart, to);
    size_t common = 0;
    // common + 1 keeps the target's file name out of the shared part, so the result still names a
    // file. From "/ppt/slides/slide1.xml" to "/ppt/media/image1.png" one segment is shared, one
    // "../" is written, and the result is "../media/image1.png".
    while (common < from.size() && common + 1 < to.size() && from[common] == to[common])
        ++common;
    std::string out;
    for (size_t i = common; i < from.size(); ++i)
        out += "../";
    for (size_t i = common; i < to.size(); ++i) {
        if (i > common) out += '/';
        out += to[i];
    }
    return PercentEncode(out);
}

// "/ppt/slides/slide1.xml" gives "/ppt/slides/_rels/slide1.xml.rels".
std::string RelationshipsPartOf(std::string_view partName)
{
    if (partName == "/" || partName.empty()) return "/_rels/.rels";
    size_t slash = partName.rfind('/');
    return std::string(FolderView(partName)) + "_rels/" + std::string(partName.substr(slash + 1)) + ".rels";
}

std::string SourceOfRelationshipsPart(std::string_view relsName)
{
    // Compared as their keys (lower case) compare.
    const auto same = [](std::string_view name, std::string_view lower) {
        if (name.size() != lower.size()) return false;
        for (size_t i = 0; i < name.size(); ++i)
            if (PartNameLower(name[i]) != lower[i]) return false;
        return true;
    };
    // 12 is the length of "/_rels/.rels", the shortest name possible.
    if (relsName.size() < 12 || !same(relsName.substr(relsName.size() - 5), ".rels")) return {};
    size_t slash = relsName.rfind('/');
    if (slash == std::string_view::npos || slash < 6) return {};
    if (!same(relsName.substr(slash - 6, 6), "/_rels")) return {};
    std::string file(relsName.substr(slash + 1, relsName.size() - slash - 1 - 5));
    // slash - 5 keeps the '/' before "_rels". For "/ppt/slides/_rels/slide1.xml.rels" slash is 17,
    // so the first 12 characters, "/ppt/slides/", remain.
    std::string folder(relsName.substr(0, slash - 5));
    // Only the package itself has a relationships part without a file name.
    if (file.empty()) return folder == "/" ? "/" : std::string();
    return folder + file;
}

std::string Folder(std::string_view partName)
{
    const std::string_view folder = FolderView(partName);
    return folder.empty() ? std::string("/") : std::string(folder);
}

std::string Extension(std::string_view partName)
{
    size_t slash = partName.rfind('/');
    size_t dot = partName.rfind('.');
    // A dot in a folder name does not count: "/a.b/c" has no extension.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
    return Key(partName.substr(dot + 1));
}

} // namespace OOXML::PartName
