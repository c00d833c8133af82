/*
 * Lets tests record a folder tree for comparison before and after a run, plant files with chosen
 * content and dates, and measure the space a tree takes. The walks do not follow links to folders,
 * so they stay within the tree and cannot circle. Looking is tolerant: errors end a walk or become
 * part of its result, while makeFolder and setModified throw. Paths come in as UTF-8 and become
 * native ones through nativePath.
 */
#include "support/tree.h"

#ifdef _WIN32
#include "platform/win32/windows_api.h"
#else
#include <sys/stat.h>
#endif

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <stdexcept>

namespace smetko::test {
namespace fs = std::filesystem;
namespace {

fs::path native(const std::string& utf8) {
    return nativePath(utf8);
}

std::string text(const fs::path& path) {
    // The generic form uses "/" on both systems, so expected texts need no variant for Windows.
    const std::u8string u8 = path.generic_u8string();
    return std::string(u8.begin(), u8.end());
}

std::string digest(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return "unreadable";
    std::ostringstream content;
    content << in.rdbuf();
    // The standard promises equal hashes only within one run of a program, so digests may be
    // compared inside a test but not stored as expected values.
    return std::to_string(std::hash<std::string>{}(content.str()));
}

void describe(const fs::path& root, const fs::path& path, TreeSnapshot& out) {
    std::error_code error;
    const fs::file_status status = fs::symlink_status(path, error);
    std::ostringstream line;
    // std::oct stays in force on the stream, so 0644 is written as 644, and the size below needs
    // std::dec to be decimal again.
    line << static_cast<int>(status.type()) << " " << std::oct
         << static_cast<unsigned>(status.permissions());
    if (fs::is_symlink(status)) {
        line << " -> " << text(fs::read_symlink(path, error));
    } else if (fs::is_regular_file(status)) {
        line << " " << std::dec << fs::file_size(path, error) << " " << digest(path);
    }
    const std::string key = path == root ? "." : text(fs::relative(path, root, error));
    if (fs::is_directory(status)) {
        // Opened before the line is stored, so that an unreadable folder gets a different line
        // from an empty one.
        fs::directory_iterator it(path, error);
        if (error) line << " unreadable";
        out[key] = line.str();
        for (fs::directory_iterator end; !error && it != end; it.increment(error)) {
            describe(root, it->path(), out);
        }
        return;
    }
    out[key] = line.str();
}

}  // namespace

TreeSnapshot snapshot(const std::string& root) {
    TreeSnapshot out;
    describe(native(root), native(root), out);
    return out;
}

void writeFile(const std::string& path, const std::string& content) {
    const fs::path file = native(path);
    fs::create_directories(file.parent_path());
    // Binary mode keeps "\n" from becoming "\r\n" on Windows, so the file's size equals the
    // content's. An existing file is replaced.
    std::ofstream(file, std::ios::binary) << content;
}

void makeFolder(const std::string& path) {
    fs::create_directories(native(path));
}

bool exists(const std::string& path) {
    std::error_code error;
    // The link itself is looked at, so one whose target is gone still exists here.
    return fs::exists(fs::symlink_status(native(path), error));
}

void setModified(const std::string& path, std::int64_t seconds) {
#ifdef _WIN32
    // The library's own call cannot date a folder there: the handle needs backup semantics.
    const HANDLE item = CreateFileW(native(path).c_str(), FILE_WRITE_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    // FILETIME counts steps of 100 ns from 1601, ten million a second; the added constant is 1970
    // on that scale, so 0 seconds gives exactly that constant. Unsigned wrapping keeps the sum
    // right for negative seconds back to 1601.
    const auto count = static_cast<ULONGLONG>(seconds) * 10'000'000ULL + 116'444'736'000'000'000ULL;
    const FILETIME when{static_cast<DWORD>(count), static_cast<DWORD>(count >> 32)};
    if (item == INVALID_HANDLE_VALUE || !SetFileTime(item, nullptr, nullptr, &when))
        throw std::runtime_error("cannot date " + path);
    CloseHandle(item);
#else
    // The file clock's starting point differs between libraries, so the conversion is left to
    // from_sys.
    const auto when =
        std::chrono::file_clock::from_sys(std::chrono::sys_seconds(std::chrono::seconds(seconds)));
    fs::last_write_time(native(path), when);
#endif
}

std::string listing(const std::string& folder) {
    // Directory order is unspecified; the set sorts the names, so files b and a always give "a b".
    // A missing folder gives "".
    std::set<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(native(folder), error), end; !error && it != end;
         it.increment(error)) {
        names.insert(text(it->path().filename()));
    }
    std::string out;
    for (const std::string& name : names) out += (out.empty() ? "" : " ") + name;
    return out;
}

fs::path nativePath(const std::string& utf8) {
    // A plain std::string would be read in the active code page on Windows; char8_t marks the
    // bytes as UTF-8.
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

namespace {

std::uint64_t spaceOfOne(const fs::path& path) {
#ifdef _WIN32
    std::error_code error;
    // Only regular files have a size here; folders and links count as 0.
    return fs::is_regular_file(fs::symlink_status(path, error)) ? fs::file_size(path, error) : 0;
#else
    struct stat item {};
    // Removing one name of a file with several hard links frees nothing, so it counts as 0.
    // Folders are exempt, as their link count is often above 1 anyway.
    if (lstat(path.c_str(), &item) != 0 || (!S_ISDIR(item.st_mode) && item.st_nlink > 1)) return 0;
    // st_blocks is in units of 512 bytes whatever the file system's block size: 8 blocks are 4096
    // bytes, even for a file of one byte.
    return static_cast<std::uint64_t>(item.st_blocks) * 512;
#endif
}

}  // namespace

Space spaceBelow(const std::string& folder) {
    Space space;
    std::error_code error;
    for (fs::recursive_directory_iterator it(native(folder), error), end; !error && it != end;
         it.increment(error)) {
        // The starting folder is not among the entries, so an empty folder gives 0 items.
        ++space.items;
        space.bytes += spaceOfOne(it->path());
    }
    return space;
}

Space spaceOf(const std::string& item) {
    // For a plain file the walk cannot open and gives zeros, leaving 1 item and its own bytes; a
    // folder with three files gives 4 items.
    Space space = spaceBelow(item);
    ++space.items;
    space.bytes += spaceOfOne(native(item));
    return space;
}

}  // namespace smetko::test
