#pragma once

#include <string>

namespace smetko {

// What the program asks of its own process and of the system clock.
class ProcessServices {
  public:
    virtual ~ProcessServices() = default;

    // Claims the single-instance lock for the rest of this process's life. True when another
    // instance of the program already holds it (this one must then end at once).
    virtual bool earlierInstanceRunning() = 0;

    // The command line after the program's own name, as the system hands it over.
    virtual std::string argumentText() = 0;

    // The folder the program file lies in, without a final separator.
    virtual std::string programFolder() = 0;

    // Today's date in the user's short date form, the text stored as "Naposledy".
    virtual std::string todayDateText() = 0;
};

}  // namespace smetko
