#pragma once

#include <array>
#include <string>
#include <string_view>

#include "settings/settings_store.h"

namespace smetko {

// Writes one write group of the schema: each value under its key, in the keys' order, stopping
// at the first write that fails. False when one failed; the keys before it then hold their new
// values and the rest their old ones.
template <std::size_t N>
bool writeGroup(SettingsStore& store, std::string_view section,
                const std::array<std::string_view, N>& keys,
                const std::array<std::string, N>& values) {
    for (std::size_t i = 0; i < N; ++i) {
        if (!store.writeSetting(section, keys[i], values[i])) return false;
    }
    return true;
}

}  // namespace smetko
