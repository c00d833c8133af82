#pragma once

#include <string>
#include <string_view>

namespace smetko {

// What the program asks of its own process and of the system clock.
class ProcessServices {
  public:
    virtual ~ProcessServices() = default;

    // Claims the single-instance lock for the rest of this process's life. True when another
    // instance of the program already holds it (this one must then end at once).
    virtual bool earlierInstanceRunning() = 0;

    // Asks the earlier instance to bring its window to the front; nothing when none answers.
    virtual void bringEarlierInstanceToFront() = 0;

    // The command line after the program's own name, as the system hands it over.
    virtual std::string argumentText() = 0;

    // The folder the program file lies in, without a final separator.
    virtual std::string programFolder() = 0;

    // Today's date as the program stores it in "Naposledy" and shows it.
    virtual std::string todayDateText() = 0;

    // Now, for the record of runs: "2026-12-13 18:30", local time.
    virtual std::string nowText() = 0;

    // Whether a stored date text is today's: today's text, or today in a form an earlier version
    // of the program stored.
    virtual bool isToday(std::string_view text) { return text == todayDateText(); }
};

}  // namespace smetko
