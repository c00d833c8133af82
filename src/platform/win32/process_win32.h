#pragma once

#include <string>

#include "platform/process.h"

namespace smetko {

class Win32Process final : public ProcessServices {
  public:
    Win32Process() = default;
    ~Win32Process() override;
    Win32Process(const Win32Process&) = delete;
    Win32Process& operator=(const Win32Process&) = delete;

    // The named mutex "Local\Smetko", held until the process ends.
    bool earlierInstanceRunning() override;
    // Finds the first instance's shown window by the program's window class.
    void bringEarlierInstanceToFront() override;
    std::string argumentText() override;
    std::string programFolder() override;
    // GetDateFormatEx with the user's short date form.
    std::string todayDateText() override;
    std::string nowText() override;

    // The part of a command line after the program's name and the blanks that follow it.
    static std::wstring argumentsOf(std::wstring_view commandLine);

    // The folder of a program's path; a drive's root keeps its separator.
    static std::wstring folderOf(std::wstring_view programPath);

  private:
    void* mutex_ = nullptr;
};

}  // namespace smetko
