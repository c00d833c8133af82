#pragma once

#include <string>
#include <string_view>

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

}  // namespace smetko::path_text
