#pragma once

#include <optional>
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
    // warning priority when `warning`. False when the record could not be written: also when
    // the record there could not be read, which is then kept as it is, not begun anew.
    virtual bool append(const std::string& line, const std::string& message, bool warning) = 0;

    // The lines kept, oldest first: none when there is no record yet, nullopt when there is one
    // that could not be read. A last line without its end was cut short (the file was not
    // written by this program, which replaces it whole) and is left out; of a file larger than
    // a record ever is, the newest part is read.
    virtual std::optional<std::vector<std::string>> lines() = 0;

    // The lines of a record's text, oldest first: complete lines only, "\r" before an end
    // dropped; `cutAtStart`: the text begins within a line, which is left out too.
    static std::vector<std::string> linesOf(const std::string& text, bool cutAtStart);

    // At most this much of the record is read: a hundred lines of a run are far less.
    static constexpr std::size_t kMostRead = std::size_t{1024} * 1024;
};

}  // namespace smetko
