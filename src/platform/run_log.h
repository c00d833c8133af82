#pragma once

#include <string>
#include <vector>

namespace smetko {

// The record of runs: the last runs, a line each, in the user's state folder, written so that a
// crash or a power cut never leaves it torn (a new file put in place of the old one); on Linux
// each run is also a message to the system log.
class RunLog {
  public:
    static constexpr std::size_t kRuns = 100;

    virtual ~RunLog() = default;

    // Adds a run's line, keeping the last kRuns; `message` is what the system log gets, at
    // warning priority when `warning`. False when the record could not be written.
    virtual bool append(const std::string& line, const std::string& message, bool warning) = 0;

    // The lines kept, oldest first. A last line without its end was cut short (the file was not
    // written by this program, which replaces it whole) and is left out.
    virtual std::vector<std::string> lines() = 0;
};

}  // namespace smetko
