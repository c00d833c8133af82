/*
 * Turns the settings into the lines of a preview. One array says which steps are on; the folder,
 * the age rules and the cache choices stand beside it, first at the quick run's values and then,
 * when a profile is named, at that profile's. A CleaningSteps set to measure takes them before its
 * first step runs, and each step that is on is called through stepOf, whatever its flag says.
 * Results become padded lines, and their tallies add up to the closing total.
 */
#include "cleaning/dry_run.h"

#include <array>
#include <utility>

#include "cleaning/cleaning_steps.h"
#include "settings/encodings.h"
#include "settings/schema.h"

namespace smetko {
namespace {

std::string padded(std::string text, std::size_t width) {
    // Characters, not bytes, for the Czech letters of the steps' names.
    std::size_t characters = 0;
    // In UTF-8 each byte after a character's first has 10 as its top two bits and is skipped here,
    // so the two bytes of "á" count as one column.
    for (const char c : text) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    // The test also guards the unsigned subtraction, which would wrap for a text longer than the
    // width.
    if (characters < width) text.append(width - characters, ' ');
    return text;
}

}  // namespace

std::string dryRun(SettingsStore& store, std::unique_ptr<FileSystem> fileSystem, Shell& shell,
                   const ui::Wording& wording, std::optional<std::string_view> profile) {
    using namespace schema;
    // Indexed like wording.stepNames and the values of Step, so the order must stay the same in
    // all three.
    std::array<bool, 5> on{true, true, true, true, false};
    std::string folder;
    std::string title = "rychlé čištění";
    std::pair<int, int> ages{0, 0};  // the quick run keeps nothing for its age
    CacheChoices choices;            // nor chooses against the caches' defaults
    if (profile) {
        const auto read = [&](std::string_view key) { return store.readSetting(*profile, key); };
        on = {encoding::readFlag(read(key::Temp)), encoding::readFlag(read(key::Dok)),
              encoding::readFlag(read(key::Int)), encoding::readFlag(read(key::Kos)),
              encoding::readFlag(read(key::Dir))};
        folder = read(key::UserF);
        ages = {encoding::readWholeNumber(read(key::TempHod), kMostKeptHours),
                encoding::readWholeNumber(read(key::KosDni), kMostKeptDays)};
        choices = CacheChoices::read(read(key::IntPonechat), read(key::IntMazat));
        title = ui::profileCaption(read(key::Jmeno), *profile == section::User1 ? 1 : 2);
    }
    CleaningSteps steps(shell);
    steps.setAction(Action::Measure);
    steps.setAgeRules(ages.first, ages.second);
    steps.setCacheChoices(std::move(choices));
    steps.takeFileSystem(std::move(fileSystem));
    std::string text = "Náhled – " + title + " (nic se nesmaže):\n";
    Tally total;
    std::string kept;
    constexpr std::size_t kColumn = 31;
    for (std::size_t index = 0; index < on.size(); ++index) {
        text += padded(wording.stepNames[index] + ":", kColumn);
        if (!on[index]) {
            text += "vypnuto\n";
            continue;
        }
        const StepResult result = steps.stepOf(static_cast<Step>(index), folder);
        if (result.obstacle != Obstacle::None) {
            text += "nic, " + obstacleOf(result) + "\n";
            continue;
        }
        total += result.tally;
        text += czechItems(result.tally.removed) + ", " +
                czechSize(result.tally.bytes, wording.sizeUnitBase) + "\n";
        // Each cache the Internet step found, under it.
        for (const CacheRow& row : result.caches) {
            text += padded("  " + row.label + ":", kColumn);
            // Asked first, so that a cache held by its browser is told as such and not by its
            // size.
            if (row.running) {
                text += "ponecháno, prohlížeč běží\n";
            } else if (!row.deleted) {
                text += "ponecháno, " + czechSize(row.tally.bytes, wording.sizeUnitBase) + "\n";
            } else {
                text += czechItems(row.tally.removed) + ", " +
                        czechSize(row.tally.bytes, wording.sizeUnitBase) + "\n";
            }
        }
        // Held back until after the total; a step without cache rows leaves it untouched.
        if (!result.caches.empty()) kept = keptByChoiceLine(result, wording.sizeUnitBase);
    }
    text += padded("Celkem:", kColumn) + czechItems(total.removed) + ", " +
            czechSize(total.bytes, wording.sizeUnitBase) + "\n";
    if (!kept.empty()) text += kept + "\n";
    return text;
}

}  // namespace smetko
