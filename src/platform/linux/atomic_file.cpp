#include "platform/linux/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>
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
    unlink(fresh.c_str());
    return false;
}

}  // namespace smetko
