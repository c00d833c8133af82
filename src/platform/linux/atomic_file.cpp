#include "platform/linux/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>

namespace smetko {

bool replaceFile(const std::string& path, std::string_view content) {
    // A name of its own, made with O_EXCL: nothing another user put in the folder is written to.
    std::string fresh = path + ".XXXXXX";
    const int fd = mkostemp(fresh.data(), O_CLOEXEC);
    if (fd < 0) return false;
    bool written = true;
    for (std::size_t done = 0; written && done < content.size();) {
        const ssize_t step = write(fd, content.data() + done, content.size() - done);
        written = step > 0;
        if (written) done += static_cast<std::size_t>(step);
    }
    written = written && fsync(fd) == 0;
    const bool closed = close(fd) == 0;
    if (written && closed && rename(fresh.c_str(), path.c_str()) == 0) return true;
    const int error = errno;
    unlink(fresh.c_str());
    errno = error;
    return false;
}

bool makeFolders(const std::string& folder) {
    struct stat data {};
    if (folder.empty()) return false;
    if (stat(folder.c_str(), &data) == 0) return S_ISDIR(data.st_mode);
    const std::size_t cut = folder.find_last_of('/');
    if (cut != std::string::npos && cut > 0 && !makeFolders(folder.substr(0, cut))) return false;
    return mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

}  // namespace smetko
