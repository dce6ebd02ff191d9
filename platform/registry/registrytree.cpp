/*
 * Converts a tree of keys and values to the settings file's text and back, and finds, makes and
 * removes keys in that tree by path. Parse goes through the text line by line: a section heading
 * selects a key through Make, and the value lines after it are decoded into that key. Serialize
 * walks the tree the other way and has writeSection print each key. Maps are looked up by the
 * names that Fold returns, while keys and values carry their spelling for output. The functions
 * keep no state between calls; they work on the tree or text passed in.
 */
#include "platform/registry/registrytree.h"

#include "platform/base/convert.h"

#include <cstdio>

namespace QelRegistryTree {

namespace {

// Limits one component of a key path, in UTF-16 units. Parse applies it after unescaping, so a %XX
// sequence does not count as three.
constexpr size_t kMaxNameUnits = 255;

// The escaped characters are those that shape a line: with quotes and backslashes gone from names,
// Parse can end a value name at the next quote and split a heading at each backslash. Bytes from
// 0x80 up pass unchanged, so UTF-8 text stays readable.
bool mustEscape(unsigned char c)
{
    return c < 0x20 || c == 0x7F || c == '%' || c == '"' || c == '[' || c == ']' || c == '=' || c == '\\';
}

// Works on the UTF-8 bytes, not on UTF-16 units. The name a=b becomes a%3Db, since '=' is 0x3D.
std::string escapeName(std::u16string_view name)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : QelUtf16ToUtf8(name)) {
        const auto u = static_cast<unsigned char>(c);
        if (mustEscape(u)) {
            out += '%';
            out += hex[u >> 4];
            out += hex[u & 15];
        } else {
            out += c;
        }
    }
    return out;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Collects bytes first and converts them together at the end, because one character may be spread
// over several %XX sequences. On failure out is left as it was.
bool unescapeName(std::string_view text, std::u16string& out)
{
    std::string bytes;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            bytes += text[i];
            continue;
        }
        // A digit beyond the end of the text counts as -1, so a name ending in "%4" is refused.
        // For "%5C", hi is 5 and lo is 12, giving 92, the backslash.
        const int hi = i + 1 < text.size() ? hexDigit(text[i + 1]) : -1;
        const int lo = i + 2 < text.size() ? hexDigit(text[i + 2]) : -1;
        if (hi < 0 || lo < 0) return false;
        bytes += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    out = QelUtf8ToUtf16(bytes);
    return true;
}

// The text of a string value written as "text" (a backslash before a
// quote or a backslash), when its data is plain text: UTF-16 ending in one null, with no
// other null and no control character. False for any other data, which is
// written as hex(1).
bool quotedText(const Value& value, std::string& out)
{
    const std::vector<BYTE>& data = value.data;
    if (value.type != 1 || data.size() < 2 || data.size() % 2 || data[data.size() - 1] ||
        data[data.size() - 2])
        return false;
    std::u16string text;
    // The bound leaves out the two bytes of the terminator; data of just those two bytes gives an
    // empty quoted text.
    for (size_t i = 0; i + 2 < data.size(); i += 2) {
        const char16_t c = char16_t(data[i] | data[i + 1] << 8);
        // Also catches a null inside the text. A line feed let through here would split the value
        // over two lines of the file.
        if (c < 0x20 || c == 0x7F) return false;
        text += c;
    }
    const std::string utf8 = QelUtf16ToUtf8(text);
    if (QelUtf8ToUtf16(utf8) != text) return false; // a lone surrogate
    out = "\"";
    for (char c : utf8) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    out += '"';
    return true;
}

// The section of a key: written for a key with values, and for one without
// subkeys (so that an empty key is kept).
void writeSection(const Key& key, const std::string& path, std::string& out)
{
    // The root has an empty path and so no section. A key with subkeys but no values can go
    // unwritten, because Make creates it again on the way to its subkeys.
    if (path.empty() || (key.values.empty() && !key.subkeys.empty())) return;
    out += '[';
    out += path;
    out += "]\n";
    for (const auto& [folded, value] : key.values) {
        out += '"';
        out += escapeName(value.name);
        out += "\"=";
        std::string quoted;
        if (quotedText(value, quoted)) {
            // A value of type 4 takes the dword form only with exactly four bytes; with another
            // size it falls through to hex, which keeps its length.
            out += quoted;
        } else if (value.type == 4 && value.data.size() == 4) {
            char buf[16];
            // The data is little-endian whatever the machine: bytes 07 00 00 00 give
            // dword:00000007.
            const DWORD v = DWORD(value.data[0]) | DWORD(value.data[1]) << 8 | DWORD(value.data[2]) << 16 |
                            DWORD(value.data[3]) << 24;
            std::snprintf(buf, sizeof buf, "dword:%08X", unsigned(v));
            out += buf;
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "hex(%X):", unsigned(value.type));
            out += value.type == 3 ? std::string("hex:") : std::string(buf);
            for (size_t i = 0; i < value.data.size(); ++i) {
                std::snprintf(buf, sizeof buf, i ? ",%02X" : "%02X", unsigned(value.data[i]));
                out += buf;
            }
        }
        out += '\n';
    }
    out += '\n';
}

// "text" into a string value (UTF-16 with its null); false when the
// closing quote is missing or something follows it.
bool parseQuoted(std::string_view text, Value& value)
{
    std::string utf8;
    size_t i = 1;
    for (; i < text.size() && text[i] != '"'; ++i) {
        if (text[i] == '\\') {
            // The character after a backslash is taken as it stands, so an escaped quote does not
            // end the loop. A backslash with nothing after it is malformed.
            if (++i >= text.size()) return false;
        }
        utf8 += text[i];
    }
    // Holds only when the loop stopped at a quote that is the last character. Without a closing
    // quote i equals the size, and the test fails as well.
    if (i + 1 != text.size()) return false;
    value.type = 1;
    value.data.clear();
    for (char16_t c : QelUtf8ToUtf16(utf8)) {
        value.data.push_back(BYTE(c & 0xFF));
        value.data.push_back(BYTE(c >> 8));
    }
    value.data.push_back(0);
    value.data.push_back(0);
    return true;
}

// "text" / "hex:..." / "hex(T):..." / "dword:XXXXXXXX" into a value; false
// when malformed.
bool parseData(std::string_view text, Value& value)
{
    if (!text.empty() && text[0] == '"') return parseQuoted(text, value);
    if (text.rfind("dword:", 0) == 0) {
        text.remove_prefix(6);
        // One to eight digits fit in 32 bits; fewer than eight are accepted, so dword:7 reads as
        // 7.
        if (text.empty() || text.size() > 8) return false;
        DWORD v = 0;
        for (char c : text) {
            const int d = hexDigit(c);
            if (d < 0) return false;
            v = v << 4 | DWORD(d);
        }
        value.type = 4;
        value.data = {BYTE(v), BYTE(v >> 8), BYTE(v >> 16), BYTE(v >> 24)};
        return true;
    }
    if (text.rfind("hex:", 0) == 0) {
        value.type = 3;
        text.remove_prefix(4);
    } else if (text.rfind("hex(", 0) == 0) {
        const size_t close = text.find("):");
        // The digits begin at index 4, so a closing position of 5 to 12 means one to eight of
        // them, which the 32-bit type can hold.
        if (close == std::string_view::npos || close < 5 || close > 12) return false;
        DWORD type = 0;
        for (char c : text.substr(4, close - 4)) {
            const int d = hexDigit(c);
            if (d < 0) return false;
            type = type << 4 | DWORD(d);
        }
        value.type = type;
        text.remove_prefix(close + 2);
    } else {
        return false;
    }
    value.data.clear();
    // Each byte takes two digits and a comma, except the last: "61,00" has 5 characters, and 5 / 3
    // + 1 reserves 2.
    value.data.reserve(text.size() / 3 + 1);
    for (size_t i = 0; i < text.size();) {
        if (i + 2 > text.size()) return false;
        const int hi = hexDigit(text[i]), lo = hexDigit(text[i + 1]);
        if (hi < 0 || lo < 0) return false;
        value.data.push_back(BYTE(hi * 16 + lo));
        i += 2;
        if (i < text.size()) {
            if (text[i] != ',') return false;
            ++i;
        }
    }
    return true;
}

} // namespace

// Moves the subkeys of each key into a list on the heap before that key is freed. The destructor
// that then runs for it finds an empty map, so calls do not nest with the depth of the tree.
Key::~Key()
{
    std::vector<std::unique_ptr<Key>> pending;
    auto take = [&pending](Key& key) {
        for (auto& [folded, sub] : key.subkeys)
            pending.push_back(std::move(sub));
        key.subkeys.clear();
    };
    take(*this);
    while (!pending.empty()) {
        // Taken off the list first, because take appends this key's subkeys to the same vector.
        std::unique_ptr<Key> key = std::move(pending.back());
        pending.pop_back();
        take(*key); // freed here without subkeys of its own
    }
}

// Changes ASCII letters only, so the result does not depend on the locale. Every lookup or
// insertion in the maps must use the folded name, or it misses the existing entry.
std::u16string Fold(std::u16string_view name)
{
    std::u16string out(name);
    for (char16_t& c : out)
        if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
    return out;
}

bool SplitPath(std::u16string_view path, std::vector<std::u16string>& out)
{
    out.clear();
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find(u'\\', start);
        if (end == std::u16string_view::npos) end = path.size();
        if (end > start) {
            if (end - start > kMaxNameUnits) return false;
            out.emplace_back(path.substr(start, end - start));
        }
        start = end + 1;
    }
    return true;
}

Key* Find(Key& root, const std::vector<std::u16string>& path)
{
    Key* key = &root;
    for (const std::u16string& part : path) {
        auto it = key->subkeys.find(Fold(part));
        if (it == key->subkeys.end()) return nullptr;
        key = it->second.get();
    }
    return key;
}

// A key that already exists keeps its spelling, even when the path spells it differently. The
// depth is not limited here, so Parse checks it before calling.
Key& Make(Key& root, const std::vector<std::u16string>& path)
{
    Key* key = &root;
    for (const std::u16string& part : path) {
        // The lookup inserts an empty pointer for a missing name, which must be filled at once
        // because the other functions dereference the subkeys without a test.
        std::unique_ptr<Key>& slot = key->subkeys[Fold(part)];
        if (!slot) {
            slot = std::make_unique<Key>();
            slot->name = part;
        }
        key = slot.get();
    }
    return *key;
}

bool Remove(Key& root, const std::vector<std::u16string>& path)
{
    if (path.empty()) return false;
    std::vector<std::u16string> parentPath(path.begin(), path.end() - 1);
    Key* parent = Find(root, parentPath);
    // Erasing the entry also frees everything below the key.
    return parent && parent->subkeys.erase(Fold(path.back())) > 0;
}

std::unique_ptr<Key> Parse(std::string_view text, size_t* skipped, size_t* tooDeep)
{
    size_t bad = 0, deep = 0;
    auto root = std::make_unique<Key>();
    Key* current = nullptr;
    while (!text.empty()) {
        size_t eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
        text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line[0] == '[') {
            // Cleared before the heading is checked, so that the values under a bad heading are
            // counted as skipped and do not land in the previous section's key.
            current = nullptr;
            if (line.back() != ']') {
                ++bad;
                continue;
            }
            std::vector<std::u16string> path;
            bool ok = true;
            std::string_view rest = line.substr(1, line.size() - 2);
            // Stops once the path has one component more than kMaxDepth, which is enough to tell
            // that it is too deep however long the line is.
            while (ok && !rest.empty() && path.size() <= kMaxDepth) {
                const size_t sep = rest.find('\\');
                std::u16string part;
                ok = unescapeName(rest.substr(0, sep), part) && part.size() <= kMaxNameUnits;
                if (ok && !part.empty()) path.push_back(std::move(part));
                rest.remove_prefix(sep == std::string_view::npos ? rest.size() : sep + 1);
            }
            if (ok && path.size() > kMaxDepth) {
                // Such a heading is counted in both totals, as ok is now false and ++bad follows
                // below.
                ++deep;
                ok = false;
            }
            if (ok && !path.empty())
                current = &Make(*root, path);
            else
                ++bad;
            continue;
        }
        if (!current || line[0] != '"') {
            ++bad;
            continue;
        }
        const size_t close = line.find('"', 1);
        if (close == std::string_view::npos || close + 1 >= line.size() || line[close + 1] != '=') {
            ++bad;
            continue;
        }
        Value value;
        if (!unescapeName(line.substr(1, close - 1), value.name) ||
            !parseData(line.substr(close + 2), value)) {
            ++bad;
            continue;
        }
        std::u16string folded = Fold(value.name);
        // When a name occurs again in the same key, in whatever case, the later line replaces the
        // earlier value together with its spelling.
        current->values[std::move(folded)] = std::move(value);
    }
    if (skipped) *skipped = bad;
    if (tooDeep) *tooDeep = deep;
    return root;
}

std::string Serialize(const Key& root)
{
    // The leading semicolon makes Parse pass over this line as a comment.
    std::string out = "; Pellimore Viewer settings, written by the program.\n\n";
    // Depth first, each key's subkeys in the order of their folded names: a
    // stack of the keys on the current path, each with the subkey it goes to
    // next and the length of the path text before its own name.
    struct Level
    {
        const Key* key;
        std::map<std::u16string, std::unique_ptr<Key>>::const_iterator next;
        size_t mark;
    };
    std::string path;
    std::vector<Level> levels{{&root, root.subkeys.begin(), 0}};
    while (!levels.empty()) {
        Level& level = levels.back();
        if (level.next == level.key->subkeys.end()) {
            // Cuts the path back to the parent's: for A\B the mark of B is 1, which leaves A.
            path.resize(level.mark);
            levels.pop_back();
            continue;
        }
        const Key& sub = *level.next->second;
        // Must advance before the push_back below, which may move the vector's elements and leave
        // level dangling. The reference sub stays good, since it refers to a key owned by the
        // tree.
        ++level.next;
        const size_t mark = path.size();
        if (!path.empty()) path += '\\';
        path += escapeName(sub.name);
        writeSection(sub, path, out);
        levels.push_back({&sub, sub.subkeys.begin(), mark});
    }
    return out;
}

} // namespace QelRegistryTree
