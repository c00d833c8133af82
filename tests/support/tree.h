#pragma once

#include <map>
#include <string>

namespace smetko::test {

// Everything below a folder, never following a link: relative path -> kind, permissions, size,
// a digest of the content or the link's target. Two equal snapshots mean a byte-for-byte equal
// tree. Unreadable folders are described as such.
using TreeSnapshot = std::map<std::string, std::string>;
TreeSnapshot snapshot(const std::string& root);

// Writes a file, making its folders; paths are UTF-8 with "/" or the system's separator.
void writeFile(const std::string& path, const std::string& content = "x");
void makeFolder(const std::string& path);
bool exists(const std::string& path);  // without following a link

// The names directly in a folder, sorted.
std::string listing(const std::string& folder);

}  // namespace smetko::test
