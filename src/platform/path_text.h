#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

// Paths as text, on either system: a full path shows its system's separator in its first one
// ("C:\..." or "/...").
namespace smetko::path_text {

inline char separatorOf(std::string_view path) {
    const std::size_t first = path.find_first_of("/\\");
    return first == std::string_view::npos ? '/' : path[first];
}

inline bool endsWithSeparator(std::string_view path) {
    return !path.empty() && path.back() == separatorOf(path);
}

// The folder joined with a name: one separator between them, added when the folder has none
// at its end (a drive's root keeps its own).
inline std::string joined(std::string_view folder, std::string_view name) {
    std::string path(folder);
    if (!endsWithSeparator(path)) path += separatorOf(path);
    return path + std::string(name);
}

// A full path as a person reads it: "." and "name/.." taken out, as the system would read them
// ("/usr/bin/../share/x" is "/usr/share/x"), the separators as they were. Only for showing: the
// path the program uses stays as it is.
inline std::string plain(std::string_view path) {
    const char separator = separatorOf(path);
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find(separator, start), path.size());
        const std::string_view part = path.substr(start, end - start);
        if (part == ".." && !parts.empty() && parts.back() != ".." && !parts.back().empty() &&
            parts.size() > 1) {
            parts.pop_back();
        } else if (part != "." || parts.empty()) {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) text += separator;
        text += parts[i];
    }
    return text;
}

}  // namespace smetko::path_text
