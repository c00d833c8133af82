/*
 * Converts text between UTF-8 and UTF-16 with the system's converters, each function calling once
 * for the length and once more to fill a string of that length.
 */
#include "platform/win32/utf.h"

#include "platform/win32/windows_api.h"

namespace smetko::win32 {

std::wstring wide(std::string_view utf8) {
    // The converters answer a size of zero with an error, so empty text returns before them.
    if (utf8.empty()) return {};
    const int size = static_cast<int>(utf8.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring result(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, result.data(), length);
    return result;
}

std::string utf8(std::wstring_view wide) {
    if (wide.empty()) return {};
    const int size = static_cast<int>(wide.size());
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, result.data(), length, nullptr, nullptr);
    return result;
}

}  // namespace smetko::win32
