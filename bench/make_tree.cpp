// Makes a benchmark tree of FOLDERS x FILES files of BYTES bytes each, always the same names and
// contents, under a folder that must not exist yet, in one of the shapes real folders have:
//   grouped  ten groups of folders of FILES files: g0…g9/dN/soubor-N.dat (the default)
//   flat     every file directly in the folder, as a thumbnail cache keeps them
//   wide     FOLDERS folders of FILES files directly under the folder: d0000/f000.tmp
//   deep     a chain of 20 folders, the files shared out over its levels
//   mixed    a cache's mix: a tenth loose at the top, three tenths in three large subtrees, the
//            rest in many small folders of ten; every tenth file holds 4 KiB whatever BYTES says
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::vector<char> content;
std::vector<char> kilobytes(4096);

bool folder(const std::string& path) {
    if (mkdir(path.c_str(), 0755) == 0 || errno == EEXIST) return true;
    std::perror(path.c_str());
    return false;
}

bool file(const std::string& path, const std::vector<char>& data) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    const bool written =
        fd >= 0 && write(fd, data.data(), data.size()) == static_cast<ssize_t>(data.size());
    if (!written) std::perror(path.c_str());
    if (fd >= 0) close(fd);
    return written;
}

std::string number(long n, int width) {
    std::string text = std::to_string(n);
    return std::string(text.size() < static_cast<std::size_t>(width) ? width - text.size() : 0,
                       '0') +
           text;
}

bool grouped(const std::string& root, long folders, long files) {
    for (long f = 0; f < folders; ++f) {
        const std::string group = root + "/g" + std::to_string(f % 10);
        const std::string here = group + "/d" + std::to_string(f);
        if (!folder(group) || !folder(here)) return false;
        for (long n = 0; n < files; ++n)
            if (!file(here + "/soubor-" + std::to_string(n) + ".dat", content)) return false;
    }
    return true;
}

bool flat(const std::string& root, long total) {
    for (long n = 0; n < total; ++n)
        if (!file(root + "/f" + number(n, 6) + ".tmp", content)) return false;
    return true;
}

bool wide(const std::string& root, long folders, long files) {
    for (long f = 0; f < folders; ++f) {
        const std::string here = root + "/d" + number(f, 4);
        if (!folder(here)) return false;
        for (long n = 0; n < files; ++n)
            if (!file(here + "/f" + number(n, 3) + ".tmp", content)) return false;
    }
    return true;
}

bool deep(const std::string& root, long total) {
    constexpr long kLevels = 20;
    std::string here = root;
    for (long level = 0; level < kLevels; ++level) {
        here += "/l" + std::to_string(level);
        if (!folder(here)) return false;
        const long files = total / kLevels + (level < total % kLevels ? 1 : 0);
        for (long n = 0; n < files; ++n)
            if (!file(here + "/f" + number(n, 5) + ".tmp", content)) return false;
    }
    return true;
}

bool mixed(const std::string& root, long total) {
    long made = 0;
    const auto put = [&](const std::string& path) {
        return file(path, made++ % 10 == 9 ? kilobytes : content);
    };
    for (long n = 0; n < total / 10; ++n)
        if (!put(root + "/loose-" + number(n, 5) + ".tmp")) return false;
    // Three large subtrees of ten folders each, as a browser's cache holds its entries.
    const long large = total * 3 / 10 / 30;
    for (int tree = 0; tree < 3; ++tree) {
        const std::string top = root + "/large" + std::to_string(tree);
        if (!folder(top)) return false;
        for (int part = 0; part < 10; ++part) {
            const std::string here = top + "/" + number(part, 2);
            if (!folder(here)) return false;
            for (long n = 0; n < large; ++n)
                if (!put(here + "/" + number(n, 5))) return false;
        }
    }
    // The rest in small folders of ten, in a hundred groups.
    for (long f = 0; made < total; ++f) {
        const std::string group = root + "/s" + number(f % 100, 2);
        const std::string here = group + "/c" + std::to_string(f);
        if (!folder(group) || !folder(here)) return false;
        for (int n = 0; n < 10 && made < total; ++n)
            if (!put(here + "/f" + std::to_string(n))) return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5 && argc != 6) {
        std::fprintf(stderr,
                     "usage: smetko-make-tree FOLDER FOLDERS FILES BYTES "
                     "[grouped|flat|wide|deep|mixed]\n");
        return 2;
    }
    const std::string root = argv[1];
    const long folders = std::atol(argv[2]), files = std::atol(argv[3]), bytes = std::atol(argv[4]);
    const std::string shape = argc == 6 ? argv[5] : "grouped";
    if (mkdir(root.c_str(), 0755) != 0) {
        std::perror(root.c_str());
        return 1;
    }
    content.resize(static_cast<std::size_t>(bytes));
    for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>('a' + i % 26);
    for (std::size_t i = 0; i < kilobytes.size(); ++i)
        kilobytes[i] = static_cast<char>('a' + i % 26);
    bool made = false;
    if (shape == "grouped") {
        made = grouped(root, folders, files);
    } else if (shape == "flat") {
        made = flat(root, folders * files);
    } else if (shape == "wide") {
        made = wide(root, folders, files);
    } else if (shape == "deep") {
        made = deep(root, folders * files);
    } else if (shape == "mixed") {
        made = mixed(root, folders * files);
    } else {
        std::fprintf(stderr, "smetko-make-tree: no shape %s\n", shape.c_str());
        return 2;
    }
    return made ? 0 : 1;
}
