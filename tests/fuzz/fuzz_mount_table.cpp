// The mount table reader: any table gives only absolute mount tops.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/linux/trash_places.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view table(reinterpret_cast<const char*>(data), size);
    for (const std::string& top : smetko::trash_places::trashableMounts(table)) {
        if (top.empty() || top.front() != '/') std::abort();
    }
    return 0;
}
