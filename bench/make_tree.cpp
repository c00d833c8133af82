// Makes the benchmark tree: FOLDERS folders of FILES files of BYTES bytes each, always the same
// names and contents, under a folder that must not exist yet.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: smetko-make-tree FOLDER FOLDERS FILES BYTES\n");
        return 2;
    }
    const std::string root = argv[1];
    const long folders = std::atol(argv[2]), files = std::atol(argv[3]), bytes = std::atol(argv[4]);
    if (mkdir(root.c_str(), 0755) != 0) {
        std::perror(root.c_str());
        return 1;
    }
    std::vector<char> content(static_cast<std::size_t>(bytes));
    for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>('a' + i % 26);
    for (long f = 0; f < folders; ++f) {
        // Two levels, so that the walk has depth as well as width.
        const std::string folder = root + "/g" + std::to_string(f % 10) + "/d" + std::to_string(f);
        mkdir((root + "/g" + std::to_string(f % 10)).c_str(), 0755);
        if (mkdir(folder.c_str(), 0755) != 0) {
            std::perror(folder.c_str());
            return 1;
        }
        for (long n = 0; n < files; ++n) {
            const std::string file = folder + "/soubor-" + std::to_string(n) + ".dat";
            const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd < 0 || write(fd, content.data(), content.size()) != bytes) {
                std::perror(file.c_str());
                return 1;
            }
            close(fd);
        }
    }
    return 0;
}
