#pragma once

#include "platform/autostart.h"

namespace smetko {

// The shell link "Smetko.lnk", written through IShellLinkW and IPersistFile. COM is started
// for the calling thread for the time of each call.
class Win32Autostart final : public Autostart {
  public:
    std::string programFileName() const override { return "Smetko.exe"; }
    std::string entryFileName() const override { return "Smetko.lnk"; }
    bool create(const std::string& entryPath, const std::string& programPath,
                const std::string& arguments) override;
    bool remove(const std::string& entryPath) override;
    std::optional<std::string> machineEntry() const override;
    std::string argumentsOf(const std::string& entryPath) const override;
};

}  // namespace smetko
