#include "platform/unix_folders.h"

#include <charconv>

namespace smetko::unix_folders {

bool within(std::string_view folder, std::string_view top) {
    return folder.starts_with(top) && (folder.size() == top.size() || folder[top.size()] == '/');
}

bool isProtected(std::string_view folder, FolderOrigin origin, bool ownedByCaller) {
    for (const std::string_view top :
         {"/etc", "/usr", "/boot", "/opt", "/srv", "/bin", "/sbin", "/run", "/dev", "/proc", "/sys",
          "/lib", "/lib32", "/lib64", "/libx32"}) {
        if (within(folder, top)) return true;
    }
    if (within(folder, "/var")) {
        const bool ownedIfChosen = origin == FolderOrigin::System || ownedByCaller;
        return !((within(folder, "/var/tmp") || within(folder, "/var/cache")) && ownedIfChosen);
    }
    return false;
}

bool isDisksFolder(std::string_view folder) {
    return folder == "/mnt" || folder == "/media";
}

bool isPerson(unsigned long uid) {
    return uid == 0 || (uid >= 1000 && uid < 60000);
}

std::vector<std::string> peoplesHomes(std::string_view passwdText) {
    // "name:password:uid:gid:gecos:home:shell"
    std::vector<std::string> homes;
    while (!passwdText.empty()) {
        const std::size_t end = std::min(passwdText.find('\n'), passwdText.size());
        std::string_view line = passwdText.substr(0, end);
        passwdText.remove_prefix(std::min(passwdText.size(), end + 1));
        std::string_view fields[7];
        std::size_t count = 0;
        for (; count < 7; ++count) {
            const std::size_t cut = line.find(':');
            fields[count] = line.substr(0, cut);
            if (cut == std::string_view::npos) break;
            line.remove_prefix(cut + 1);
        }
        if (count < 5) continue;
        unsigned long uid = 0;
        const auto [at, error] =
            std::from_chars(fields[2].data(), fields[2].data() + fields[2].size(), uid);
        if (error != std::errc() || at != fields[2].data() + fields[2].size()) continue;
        std::string_view home = fields[5];
        while (home.size() > 1 && home.back() == '/') home.remove_suffix(1);
        if (isPerson(uid) && home.starts_with('/')) homes.emplace_back(home);
    }
    return homes;
}

}  // namespace smetko::unix_folders
