#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace smetko {

// Writes the content into a new file of its own name beside the file (mode 0600, made with
// O_EXCL), flushes it and renames it over the file, so that a kill leaves the old or the new
// one; a link in its place is replaced, never followed.
// False when the new file could not be written or put in place (nothing is left beside it),
// with errno saying why.
bool replaceFile(const std::string& path, std::string_view content);
// The same in an open folder, for a name in it.
bool replaceFileAt(int folderFd, const std::string& name, std::string_view content);

// The new files replaceFile makes beside a file ("name.XXXXXX") that a killed write left there:
// the user's own regular files of that name, changed at least `age` seconds ago, removed. A
// file other programs write too (the recent list, which GLib replaces the same way) is given
// an age that no write of theirs lasts.
void removeLeftovers(const std::string& path, std::int64_t age = 0);
void removeLeftoversAt(int folderFd, const std::string& name, std::int64_t age = 0);

// What an open file holds from where it is read next, `most` bytes at the most; nullopt when a
// read fails.
std::optional<std::string> readUpTo(int fd, std::size_t most);

// Makes the folder and the missing folders above it (mode 0700, as for the XDG folders); true
// when a folder stands there afterwards.
bool makeFolders(const std::string& folder);

}  // namespace smetko
