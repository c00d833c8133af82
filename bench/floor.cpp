// smetko-floor FOLDER...: empties each FOLDER in turn the cheapest way that still counts the
// space freed exactly: one thread, and for each item one fstatat and one unlinkat, no rule looked
// at. What it costs over rm -rf is what the count alone costs; what smetko-bench costs over it is
// what the rules and the threads cost. A trash is emptied as its files/ and info/ folders.
// Prints the items removed and the bytes freed.
// Refuses to run unless SMETKO_BENCH_SANDBOX names a folder holding every FOLDER.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "sandbox.h"

namespace {

struct Count {
    std::uint64_t items = 0;
    std::uint64_t bytes = 0;  // an item with more names frees nothing: the trees have none
};

// Empties the folder open as `fd` (which it closes); true when nothing stayed.
bool emptyFolder(int fd, Count& count) {
    DIR* listing = fdopendir(fd);
    if (listing == nullptr) {
        close(fd);
        return false;
    }
    bool allGone = true;
    while (const dirent* item = readdir(listing)) {
        const char* name = item->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
        struct stat facts {};
        if (fstatat(fd, name, &facts, AT_SYMLINK_NOFOLLOW) != 0) {
            allGone = false;
            continue;
        }
        int flags = 0;
        if (S_ISDIR(facts.st_mode)) {
            const int child = openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child < 0 || !emptyFolder(child, count)) {
                allGone = false;
                continue;
            }
            flags = AT_REMOVEDIR;
        }
        if (unlinkat(fd, name, flags) != 0) {
            allGone = false;
            continue;
        }
        ++count.items;
        if (facts.st_nlink <= 1 || S_ISDIR(facts.st_mode))
            count.bytes += static_cast<std::uint64_t>(facts.st_blocks) * 512;
    }
    closedir(listing);
    return allGone;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: SMETKO_BENCH_SANDBOX=FOLDER smetko-floor FOLDER...\n");
        return 2;
    }
    const std::string sandbox = smetko::bench::sandboxFolder();
    for (int i = 1; i < argc; ++i) {
        if (!smetko::bench::inside(argv[i], sandbox)) {
            std::fprintf(stderr, "smetko-floor: %s lies outside the sandbox\n", argv[i]);
            return 2;
        }
    }
    Count count;
    bool emptied = true;
    for (int i = 1; i < argc; ++i) {
        const int fd = open(argv[i], O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        emptied = fd >= 0 && emptyFolder(fd, count) && emptied;
    }
    std::printf("%llu %llu\n", static_cast<unsigned long long>(count.items),
                static_cast<unsigned long long>(count.bytes));
    return emptied ? 0 : 1;
}
