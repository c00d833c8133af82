#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "window/wording.h"

namespace smetko {

// The five steps in the order they run.
enum class Step { Temp, Recent, Internet, Bins, UserDir };

// Why a step that was on could not run at all.
enum class Obstacle {
    None,
    NoFileSystem,       // the file-system object could not be made
    NoTemporaryFolder,  // the system names none
    NoCacheFolder,      // the shell names none
    FolderRefused,      // the folder is no folder a step may empty (see the refusal)
};

// What one step did: nothing at all when it was off.
struct StepResult {
    bool ran = false;
    Obstacle obstacle = Obstacle::None;
    FolderRefusal refusal = FolderRefusal::None;
    Tally tally;

    // A step that was on but could not run.
    static StepResult stopped(Obstacle why, FolderRefusal refusal = FolderRefusal::None) {
        return {.ran = true, .obstacle = why, .refusal = refusal};
    }

    // The step could not run, or something it should have deleted stays for a reason that is
    // not one of the rules' (no permission, an error of the system).
    bool troubled() const {
        return obstacle != Obstacle::None || tally.denied > 0 || tally.failed > 0;
    }
};

using RunReport = std::array<StepResult, 5>;

inline StepResult& resultOf(RunReport& report, Step step) {
    return report[static_cast<std::size_t>(step)];
}
inline const StepResult& resultOf(const RunReport& report, Step step) {
    return report[static_cast<std::size_t>(step)];
}

// The interactive run's closing message: the success text with what was removed and freed when
// every step that ran did its work (and what stayed by the rules, if anything); otherwise a
// first line saying the cleaning ended with exceptions, and a line for each step concerned.
struct ResultMessage {
    std::string text;
    bool warning = false;
};
ResultMessage resultMessage(const RunReport& report, const ui::Wording& wording);

// A line for each step that ran and could not do its work: "Vybraná složka: nic nebylo
// odstraněno, složka neexistuje."
std::vector<std::string> troubleLines(const RunReport& report, const ui::Wording& wording);

// Why a step that was on could not run at all ("složka neexistuje"); "" when it ran.
std::string obstacleOf(const StepResult& result);

// "1 položka", "2 položky", "5 položek", with the number's spaces.
std::string czechItems(std::uint64_t count);
// The same after "removed", which agrees with the count: "odstraněna 1 položka", "odstraněny
// 2 položky", "odstraněno 5 položek" (capitalised: "Odstraněna …").
std::string czechRemoved(std::uint64_t count, bool capitalised = false);

// "za poslední hodinu", "za poslední 3 hodiny", "za posledních 24 hodin"; the same of days ("za
// poslední den", "za poslední 3 dny", "za posledních 5 dní"). `word` alone gives the part after
// the number ("hodinu", "dny") and `before` the part before it ("za poslední").
enum class TimeUnit { Hours, Days };
std::string czechLast(int count, TimeUnit unit);
std::string czechLastBefore(int count);
std::string czechUnitAfter(int count, TimeUnit unit);

// A count with its thousands set apart by no-break spaces: "1 234 567".
std::string czechNumber(std::uint64_t value);

// A size in the largest unit that keeps it at 1 or more, with a decimal comma below 100 units:
// "512 B", "56,7 MB", "234 GB". The units step by `base` (1000 or 1024).
std::string czechSize(std::uint64_t bytes, unsigned base);

}  // namespace smetko
