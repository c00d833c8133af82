#pragma once

#include <cstdint>
#include <filesystem>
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
// Sets a file's modification time (seconds since the epoch).
void setModified(const std::string& path, std::int64_t seconds);

// The names directly in a folder, sorted.
std::string listing(const std::string& folder);

// The space deleting everything below a folder would give back, as the system's own tools count
// it: on Linux the blocks of every item (a file's only while no other name holds them), on
// Windows the files' sizes. With the number of those items.
struct Space {
    std::uint64_t items = 0;
    std::uint64_t bytes = 0;
};
Space spaceBelow(const std::string& folder);
Space spaceOf(const std::string& item);  // the item itself and, for a folder, all below it

std::filesystem::path nativePath(const std::string& utf8);

}  // namespace smetko::test
