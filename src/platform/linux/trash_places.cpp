/*
 * Turns text the caller has already read into what work on a trash needs: mount points out of a
 * mount table, an item's name out of its record's name, and a deletion time out of a record's
 * content. The functions share no state and can be called in any order. A table line that does not
 * fit is passed over, while a record that does not fit gives nullopt.
 */
#include "platform/linux/trash_places.h"

#include <ctime>

#include <array>
#include <sstream>

namespace smetko::trash_places {
namespace {

// Kernel and memory file systems: none of them holds a user's trash.
constexpr std::array kPseudoFileSystems = {
    "proc",    "sysfs",      "cgroup",     "cgroup2",  "devpts",          "devtmpfs",    "tmpfs",
    "overlay", "mqueue",     "securityfs", "debugfs",  "tracefs",         "pstore",      "bpf",
    "fusectl", "configfs",   "hugetlbfs",  "autofs",   "binfmt_misc",     "efivarfs",    "nsfs",
    "ramfs",   "rpc_pipefs", "selinuxfs",  "squashfs", "fuse.gvfsd-fuse", "fuse.portal",
};

bool isOctal(char c) {
    return c >= '0' && c <= '7';
}

// Mount points in the table are written with \ooo escapes for blanks and the like.
std::string unescaped(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // "\040" becomes 0 * 64 + 4 * 8 + 0 = 32, a blank. A backslash without three octal digits
        // after it is copied as it stands; the length test keeps the look ahead inside the text.
        if (text[i] == '\\' && i + 3 < text.size() && isOctal(text[i + 1]) &&
            isOctal(text[i + 2]) && isOctal(text[i + 3])) {
            out += static_cast<char>((text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 +
                                     (text[i + 3] - '0'));
            i += 3;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

std::vector<std::string> trashableMounts(std::string_view table) {
    std::vector<std::string> tops;
    std::istringstream lines{std::string(table)};
    for (std::string line; std::getline(lines, line);) {
        // id parent major:minor root mount-point options [optional fields] - type source
        // super-options
        std::istringstream fields(line);
        std::string id;
        std::string parent;
        std::string device;
        std::string root;
        std::string mountPoint;
        std::string options;
        std::string word;
        fields >> id >> parent >> device >> root >> mountPoint >> options;
        // The optional fields vary in number, so the lone "-" is what marks where the type
        // follows. A line without one is read to its end here and leaves the type empty.
        while (fields >> word && word != "-") {
        }
        std::string type;
        fields >> type;
        if (type.empty()) continue;
        mountPoint = unescaped(mountPoint);
        if (mountPoint.empty() || mountPoint.front() != '/') continue;
        // The added commas let "ro" match only as a whole option, wherever it stands: "rw,noatime"
        // becomes ",rw,noatime," and holds no ",ro,".
        const bool readOnly = ("," + options + ",").find(",ro,") != std::string::npos;
        bool pseudo = false;
        for (const char* name : kPseudoFileSystems) pseudo = pseudo || type == name;
        if (type == "tmpfs" && mountPoint == "/tmp") pseudo = false;
        if (!readOnly && !pseudo) tops.push_back(mountPoint);
    }
    return tops;
}

std::optional<std::string> trashedItemOf(std::string_view record) {
    constexpr std::string_view kSuffix = ".trashinfo";
    if (record.size() <= kSuffix.size() || !record.ends_with(kSuffix)) return std::nullopt;
    const std::string_view item = record.substr(0, record.size() - kSuffix.size());
    // "..trashinfo" would leave "." and "...trashinfo" would leave "..", which joined to a
    // folder's path mean that folder or its parent, not an item in it.
    if (item == "." || item == ".." || item.find('/') != std::string_view::npos ||
        item.find('\0') != std::string_view::npos)
        return std::nullopt;
    return std::string(item);
}

std::optional<std::int64_t> deletionDateOf(std::string_view recordText) {
    bool inGroup = false;
    while (!recordText.empty()) {
        // A CRLF ending yields an extra empty line, which matches nothing below and is skipped.
        const std::size_t end = recordText.find_first_of("\r\n");
        std::string_view line = recordText.substr(0, end);
        recordText =
            end == std::string_view::npos ? std::string_view() : recordText.substr(end + 1);
        if (line.starts_with('[')) {
            inGroup = line == "[Trash Info]";
            continue;
        }
        if (!inGroup || !line.starts_with("DeletionDate=")) continue;
        line.remove_prefix(13);
        // YYYY-MM-DDThh:mm:ss, each part its digits exactly.
        constexpr std::string_view kShape = "dddd-dd-ddTdd:dd:dd";
        // The first DeletionDate in the group decides: a malformed one ends the search, even when
        // another follows.
        if (line.size() != kShape.size()) return std::nullopt;
        for (std::size_t i = 0; i < kShape.size(); ++i) {
            const bool digit = line[i] >= '0' && line[i] <= '9';
            if (kShape[i] == 'd' ? !digit : line[i] != kShape[i]) return std::nullopt;
        }
        const auto part = [&line](std::size_t at, std::size_t length) {
            int value = 0;
            for (std::size_t i = at; i < at + length; ++i) value = value * 10 + (line[i] - '0');
            return value;
        };
        std::tm when{};
        when.tm_year = part(0, 4) - 1900;
        when.tm_mon = part(5, 2) - 1;
        when.tm_mday = part(8, 2);
        when.tm_hour = part(11, 2);
        when.tm_min = part(14, 2);
        when.tm_sec = part(17, 2);
        // With -1, mktime works out by itself whether summer time applies at that moment.
        when.tm_isdst = -1;
        // Kept aside because mktime rewrites its argument: 2026-02-30 comes back as March 2, and
        // the comparison below then turns it down.
        const int month = when.tm_mon;
        const int day = when.tm_mday;
        if (month < 0 || month > 11 || day < 1 || day > 31 || when.tm_hour > 23 ||
            when.tm_min > 59 || when.tm_sec > 60)
            return std::nullopt;
        const std::time_t seconds = std::mktime(&when);
        // mktime moves a day past the month's end into the next month: no real date.
        if (seconds == static_cast<std::time_t>(-1) || when.tm_mon != month || when.tm_mday != day)
            return std::nullopt;
        return static_cast<std::int64_t>(seconds);
    }
    return std::nullopt;
}

}  // namespace smetko::trash_places
