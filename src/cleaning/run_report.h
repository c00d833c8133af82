#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "cleaning/known_caches.h"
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

// A cache the Internet step went through: a known cache found, another folder of the cache, or
// the files lying in it.
struct CacheRow {
    std::string name;  // as the settings keep it (see CacheChoices)
    std::string label;
    CacheKind kind = CacheKind::Other;
    bool deleted = false;  // the step deletes it: its kind's default, or the person's choice
    bool running = false;  // a browser that runs holds it, so it stays and is not measured
    Tally tally;           // what it removed, or for one kept what deleting it would

    bool operator==(const CacheRow&) const = default;
};

// What one step did: nothing at all when it was off.
struct StepResult {
    bool ran = false;
    Obstacle obstacle = Obstacle::None;
    FolderRefusal refusal = FolderRefusal::None;
    Tally tally;
    // The Internet step: each cache it went through, known ones first in the table's order.
    std::vector<CacheRow> caches;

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

// The Internet step's lines of what stayed of its caches, "" for none: the browsers that run
// ("Mezipaměť prohlížeče Chrome zůstala, protože prohlížeč běží.") and what the person keeps
// ("Ponecháno podle nastavení: pip 2,1 GB, modely Hugging Face 12 GB.").
std::string runningBrowsersLine(const StepResult& result);
std::string keptByChoiceLine(const StepResult& result, unsigned sizeBase);
// "A", "A a B", "A, B a C".
std::string czechList(const std::vector<std::string>& items);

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
