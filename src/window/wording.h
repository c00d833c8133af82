#pragma once

#include <array>
#include <string>

// The texts that name what a cleaning step or the logon run is on each system. Windows keeps
// the program's texts as they stand; on Linux a text that names Windows or its Start menu says
// what the program really does there.
namespace smetko::ui {

struct Wording {
    // The check boxes' texts carry their access keys' marks ("&").
    std::string recentDocumentsBox;  // check box of the recent-documents step
    std::string internetCacheBox;    // check box of the cache step
    std::string startAtLogonBox;     // frmNastaveni's chStart
    std::string recentDocumentsRow;  // frmNastaveni's summary rows and their tool tips
    std::string recentDocumentsTip;
    std::string internetCacheRow;
    std::string internetCacheTip;
    std::string entryNotCreated;  // messages of frmNastaveni's save
    std::string entryNotRemoved;
    std::string chooseStartProfile;
    std::string usage;                     // what the command line's help prints or shows
    std::array<std::string, 5> stepNames;  // the steps in the run's closing message, in order
    unsigned sizeUnitBase;                 // sizes as the system's file manager counts them
};

const Wording& windowsWording();
const Wording& linuxWording();

// What a profile is called on the screen: its stored name, or "Čištění 1" / "Čištění 2" while it
// has none (shown only, never stored).
std::string profileCaption(const std::string& storedName, int number);

}  // namespace smetko::ui
