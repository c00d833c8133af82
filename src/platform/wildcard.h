#pragma once

#include <string_view>

namespace smetko {

// True when the name holds "*" or "?".
bool hasWildcards(std::string_view name);

// Matches a name against a pattern of "*" (any run of characters) and "?" (any one character).
// "*.*" matches every name, also one without a dot; with caseless, ASCII letters match either
// case (Windows names).
bool matchesWildcards(std::string_view pattern, std::string_view name, bool caseless);

}  // namespace smetko
