// The names of trash records: a record names one item of files/ or none, never a path.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/linux/trash_places.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view record(reinterpret_cast<const char*>(data), size);
    // A record's text never stops the program either, whatever its date says.
    static_cast<void>(smetko::trash_places::deletionDateOf(record));
    const auto item = smetko::trash_places::trashedItemOf(record);
    if (!item) return 0;
    if (item->empty() || *item == "." || *item == ".." || item->find('/') != std::string::npos ||
        item->find('\0') != std::string::npos || std::string(record) != *item + ".trashinfo")
        std::abort();
    return 0;
}
