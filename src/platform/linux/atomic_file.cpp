/*
 * Replaces a file in one step by writing a randomly named sibling and renaming it, and clears away
 * siblings that were left behind. The functions taking a path split it at the last slash, open
 * that folder and hand over to their counterparts ending in "At", which work relative to the
 * descriptor, so a folder renamed meanwhile is still the one acted on. Both halves depend on one
 * name shape: the suffix written is six ASCII letters or digits, and the removal looks for just
 * that length and kind. Two helpers read a descriptor up to a limit and make missing folders.
 */
#include "platform/linux/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <ctime>

#include "platform/linux/unique_dir.h"
#include "platform/linux/unique_fd.h"

namespace smetko {
namespace {

// Six characters of the kind mkstemp uses, at random.
std::string randomSuffix() {
    constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[6] = {};
    if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
        // No kernel randomness: the process, the clock and a count, mixed; the name is made
        // with O_EXCL, so that what matters is only that it differs from the last one.
        static std::atomic<std::uint64_t> count{0};
        std::uint64_t mixed = (static_cast<std::uint64_t>(getpid()) << 40) ^
                              static_cast<std::uint64_t>(
                                  std::chrono::steady_clock::now().time_since_epoch().count()) ^
                              (count.fetch_add(1) * 0x9E3779B97F4A7C15ULL);
        for (unsigned char& byte : bytes) {
            mixed = (mixed ^ (mixed >> 29)) * 0xBF58476D1CE4E5B9ULL;
            byte = static_cast<unsigned char>(mixed >> 56);
        }
    }
    std::string suffix;
    // The array's size counts its final zero, hence the minus one: 62 characters are left, and a
    // byte of 65 gives index 3, "D".
    for (const unsigned char byte : bytes) suffix += kLetters[byte % (sizeof kLetters - 1)];
    return suffix;
}

}  // namespace

bool replaceFileAt(int folderFd, const std::string& name, std::string_view content) {
    // A name of its own, made with O_EXCL: nothing another user put in the folder is written to.
    std::string fresh;
    int fd = -1;
    // Only a name already taken is worth another try; any other error ends the attempt with its
    // errno.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        fresh = name + "." + randomSuffix();
        fd = openat(folderFd, fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    0600);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;
    bool written = true;
    // One write may take less than asked: of 10000 bytes with 4096 taken, the next starts at 4096
    // and asks for 5904. Empty content skips the loop and gives an empty file.
    for (std::size_t done = 0; written && done < content.size();) {
        const ssize_t step = write(fd, content.data() + done, content.size() - done);
        written = step > 0;
        if (written) done += static_cast<std::size_t>(step);
    }
    // Flushed before the rename, or a power loss could leave the name on a file whose content
    // never reached the disk.
    written = written && fsync(fd) == 0;
    const bool closed = close(fd) == 0;
    if (written && closed && renameat(folderFd, fresh.c_str(), folderFd, name.c_str()) == 0)
        return true;
    // The unlink may set errno itself, so the caller's reason is kept across it.
    const int error = errno;
    unlinkat(folderFd, fresh.c_str(), 0);
    errno = error;
    return false;
}

bool replaceFile(const std::string& path, std::string_view content) {
    const std::size_t cut = path.find_last_of('/');
    if (cut == std::string::npos || cut + 1 == path.size()) {
        errno = EINVAL;
        return false;
    }
    // For "/name" the cut is 0 and the part before it empty, so the root is named outright.
    const UniqueFd folder(
        open(cut == 0 ? "/" : path.substr(0, cut).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return folder && replaceFileAt(folder.get(), path.substr(cut + 1), content);
}

void removeLeftoversAt(int folderFd, const std::string& name, std::int64_t age) {
    // Opened anew because the listing takes its descriptor over and moves its read position; the
    // caller's stays open and untouched.
    UniqueFd own(openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    UniqueDir listing(own ? fdopendir(own.get()) : nullptr);
    if (!listing) return;
    own.release();
    const std::string prefix = name + ".";
    // The clock time() reads is coarser than a file's times: a file written this instant may
    // carry the next second, so with no age asked no time is compared.
    const std::int64_t before = static_cast<std::int64_t>(std::time(nullptr)) - age;
    while (const dirent* entry = readdir(listing.get())) {
        const std::string_view found = entry->d_name;
        if (found.size() != prefix.size() + 6 || !found.starts_with(prefix)) continue;
        bool temporary = true;
        for (const char c : found.substr(prefix.size()))
            temporary = temporary && std::isalnum(static_cast<unsigned char>(c)) != 0;
        struct stat data {};
        // A link is judged as itself, so it is no regular file and stays. With an age of 60 at
        // second 1000, a file changed at 940 goes and one from 941 stays.
        if (temporary && fstatat(listing.fd(), entry->d_name, &data, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(data.st_mode) && data.st_uid == geteuid() &&
            (age == 0 || data.st_mtime <= before)) {
            unlinkat(listing.fd(), entry->d_name, 0);
        }
    }
}

void removeLeftovers(const std::string& path, std::int64_t age) {
    const std::size_t cut = path.find_last_of('/');
    if (cut == std::string::npos) return;
    const UniqueFd folder(
        open(cut == 0 ? "/" : path.substr(0, cut).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder) removeLeftoversAt(folder.get(), path.substr(cut + 1), age);
}

std::optional<std::string> readUpTo(int fd, std::size_t most) {
    std::string text;
    char buffer[65536];
    while (text.size() < most) {
        // The last read is cut to what is still allowed: for a limit of 100000, at most 65536 and
        // then 34464 bytes.
        const ssize_t got = read(fd, buffer, std::min(sizeof buffer, most - text.size()));
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
}

bool makeFolders(const std::string& folder) {
    struct stat data {};
    if (folder.empty()) return false;
    if (stat(folder.c_str(), &data) == 0) return S_ISDIR(data.st_mode);
    const std::size_t cut = folder.find_last_of('/');
    // Parents come first: for "/a/b/c" with only "/a" there, the calls go up to "/a", then make
    // "b" and "c" on the way back.
    if (cut != std::string::npos && cut > 0 && !makeFolders(folder.substr(0, cut))) return false;
    return mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

}  // namespace smetko
