#pragma once

#include <string>
#include <string_view>

// UTF-8 is the program's text everywhere; UTF-16 only at the Win32 calls.
namespace smetko::win32 {

std::wstring wide(std::string_view utf8);
std::string utf8(std::wstring_view wide);

}  // namespace smetko::win32
