// Local "file:" URIs and the paths they name, both ways. Percent escapes
// stand for the bytes of the path's UTF-8 form, in full (not only spaces
// and quotes). A Windows path (a drive letter, or a share) keeps its own form
// with backslashes; any other path is a path of this system.
#pragma once

#include <string>
#include <string_view>

// Whether the text starts with the scheme "file:" (in any letter case).
bool IsFileUri(std::u16string_view text);

// The local path of a "file:" URI: "file:///C:/My%20Docs/a.pptx" gives
// "C:\My Docs\a.pptx", "file:///home/a%C3%A9.png" gives "/home/aé.png".
// A query or fragment is dropped. Empty for another scheme, a URI naming a
// host other than "localhost", a malformed escape or an escaped NUL.
std::u16string FileUriToPath(std::u16string_view uri);

// The URI of a path: an absolute path as a "file:" URI (a drive path
// "C:\a b.pptx" as "file:///C:/a%20b.pptx", a share "\\srv\s\a" as
// "file://srv/s/a"); a relative path as a relative reference with forward
// slashes. Every unit outside the letters, digits, "-._~" and the path's
// separators is escaped.
std::u16string PathToFileUri(std::u16string_view path);

// Replaces every "%XX" by its byte and reads the bytes as UTF-8; false (out
// untouched) for a malformed escape or an escaped NUL.
bool PercentDecode(std::u16string_view text, std::u16string& out);
