// Temporary files and folders of this process: always made new (exclusive
// create, never an existing name) inside the private "${Temp}" folder, files
// with mode 0600 and folders with mode 0700. Their owner deletes them; the
// private folder and whatever is left in it go at exit.
#pragma once

#include <string>
#include <string_view>

// Makes "<prefix>XXXXXX.<extension>". Prefix and extension keep ASCII
// letters, digits, '-' and '_' (any other byte becomes '_'; at most 32 and 16
// of them, so no name can reach another folder); an empty extension gives a
// name without a dot, and a leading dot of the extension is optional. With fd the file is left open
// (close-on-exec) for the caller, otherwise it is closed. Returns the path, or empty with the error recorded.
[[nodiscard]] std::string QelCreateTempFile(std::string_view prefix, std::string_view extension,
                                            int* fd = nullptr);

// Makes a folder "<prefix>XXXXXX" (prefix reduced as above).
[[nodiscard]] std::string QelCreateTempFolder(std::string_view prefix);
