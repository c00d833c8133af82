#include "platform/linux/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

namespace smetko {

bool replaceFile(const std::string& path, std::string_view content) {
    const std::string fresh = path + ".smetko-new";
    unlink(fresh.c_str());  // one a kill left behind; O_EXCL below never writes through a link
    const int fd =
        open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const bool written =
        write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size()) &&
        fsync(fd) == 0;
    const bool closed = close(fd) == 0;
    if (written && closed && rename(fresh.c_str(), path.c_str()) == 0) return true;
    unlink(fresh.c_str());
    return false;
}

}  // namespace smetko
