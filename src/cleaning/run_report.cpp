/*
 * Words the results of a run in Czech: counts, sizes, reasons and the closing message. Small
 * helpers choose the noun or verb form for a number, and the lines for troubles, running browsers
 * and kept caches are built from them. resultMessage joins those lines into the text shown after a
 * run, while troubleLines and the two cache lines can also be had separately. Everything is
 * computed from the arguments, and a step's place in the report also picks its name from the
 * wording, so both must follow the order of Step.
 */
#include "cleaning/run_report.h"

#include <cmath>

namespace smetko {
namespace {

// A view of a literal, so its data() ends with a zero and can be appended as a C string, as
// czechSize does.
constexpr std::string_view kNoBreakSpace = "\u00a0";

// Czech nouns and verbs after a number: one form for 1, one for 2 to 4, one for the rest.
const char* byCount(std::uint64_t count, const char* one, const char* few, const char* other) {
    // Zero takes the last form, and so do 22 or 104: only the exact values 2 to 4 take the middle
    // one.
    return count == 1 ? one : count >= 2 && count <= 4 ? few : other;
}

std::string itemsCounted(std::uint64_t count, const char* one, const char* few, const char* other) {
    return czechNumber(count) + " " + byCount(count, one, few, other);
}

// Has no default branch: None, or a value outside the list, ends at the general sentence at the
// bottom.
const char* refusalText(FolderRefusal refusal) {
    switch (refusal) {
        case FolderRefusal::None:
            break;
        case FolderRefusal::Empty:
            return "není zadána žádná složka";
        case FolderRefusal::Relative:
            return "cesta ke složce není úplná";
        case FolderRefusal::Missing:
            return "složka neexistuje";
        case FolderRefusal::NotAFolder:
            return "cesta nevede ke složce";
        case FolderRefusal::Root:
            return "jde o kořenovou složku disku";
        case FolderRefusal::Home:
            return "jde o domovskou složku nebo složku, která ji obsahuje";
        case FolderRefusal::UsersHome:
            return "jde o domovskou složku některého uživatele systému nebo složku, která ji "
                   "obsahuje";
        case FolderRefusal::Disks:
            return "jde o složku připojených disků nebo disk jiného uživatele";
        case FolderRefusal::NoHome:
            return "není známa domovská složka, kterou je třeba chránit";
        case FolderRefusal::System:
            return "jde o složku systému";
        case FolderRefusal::Settings:
            return "složka obsahuje nastavení programu";
        case FolderRefusal::Protected:
            return "jde o složku operačního systému nebo programů";
        case FolderRefusal::Swappable:
            return "cestu ke složce může změnit jiný uživatel";
        case FolderRefusal::TooLong:
            return "cesta ke složce je příliš dlouhá";
        case FolderRefusal::Unreachable:
            return "složka leží mimo disky systému";
    }
    return "složku nelze vyprázdnit";
}

const char* obstacleText(const StepResult& result) {
    switch (result.obstacle) {
        case Obstacle::None:
        // A refused folder has its own, finer reason, so the text comes from the refusal instead.
        case Obstacle::FolderRefused:
            break;
        case Obstacle::NoFileSystem:
            return "souborový systém není přístupný";
        case Obstacle::NoTemporaryFolder:
            return "systém neudává žádnou dočasnou složku";
        case Obstacle::NoCacheFolder:
            return "systém tuto složku neudává";
    }
    return refusalText(result.refusal);
}

// The line of a step that could not do its work.
std::string troubleLine(const std::string& step, const StepResult& result) {
    // Callers pass only a step whose troubled() is true. Without an obstacle, that means at least
    // one item was denied or failed, so the count below is never zero.
    if (result.obstacle != Obstacle::None) {
        return step + ": nic nebylo odstraněno, " + obstacleText(result) + ".";
    }
    const Tally& tally = result.tally;
    // With no failures, every item left was denied; with no denials, every one failed; otherwise
    // both reasons are named, because the count adds the two together.
    const char* why = tally.failed == 0   ? "chybí oprávnění"
                      : tally.denied == 0 ? "chyba systému"
                                          : "chybí oprávnění nebo chyba systému";
    // These forms are the object of the verb, hence "položku" for one, where czechItems says
    // "položka".
    return step + ": " +
           itemsCounted(tally.denied + tally.failed, "položku", "položky", "položek") +
           " se nepodařilo odstranit (" + why + ").";
}

}  // namespace

std::string czechNumber(std::uint64_t value) {
    const std::string digits = std::to_string(value);
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A space goes before a digit when the digits left, itself included, are a multiple of
        // three. In 1234567 that is at 6 and 3 left, giving "1 234 567"; the test on i keeps "123"
        // from starting with a space.
        if (i > 0 && (digits.size() - i) % 3 == 0) text += kNoBreakSpace;
        text += digits[i];
    }
    return text;
}

std::string czechSize(std::uint64_t bytes, unsigned base) {
    // Plain bytes are exact, so they are shown without a decimal part.
    if (bytes < base) return czechNumber(bytes) + kNoBreakSpace.data() + "B";
    static constexpr const char* kUnits[] = {"kB", "MB", "GB", "TB", "PB", "EB"};
    auto value = static_cast<double>(bytes);
    for (const char* unit : kUnits) {
        value /= base;
        // Below 100 units in tenths, above in whole units; a value that rounds up to the next
        // unit is shown in that one.
        const bool tenths = value < 99.95;
        // From 99.95 on, tenths would round to 100.0, so the limit lies there and not at 100:
        // 99.94 shows as "99,9" and 99.96 as "100".
        const double shown = tenths ? std::round(value * 10) / 10 : std::round(value);
        // Compares the rounded value, not the exact one. With base 1000, 999960 bytes are 999.96
        // kB, which rounds to 1000, so the loop goes on and gives "1,0 MB". The last unit is never
        // skipped, so the loop always returns a text.
        if (shown >= base && unit != kUnits[std::size(kUnits) - 1]) continue;
        const auto whole = static_cast<std::uint64_t>(shown);
        std::string text = czechNumber(whole);
        if (tenths) {
            text += ',';
            // Rounded once more because a product such as 56.7 * 10 may fall just below 567, and
            // plain truncation would then show the wrong tenth. Here 567 % 10 gives the 7 after
            // the comma.
            text += static_cast<char>('0' + static_cast<int>(std::lround(shown * 10) % 10));
        }
        return text + kNoBreakSpace.data() + unit;
    }
    return {};
}

std::string czechList(const std::vector<std::string>& items) {
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The last item is joined by " a ", which also covers a list of two; a single item gets no
        // joint.
        if (i > 0) text += i + 1 == items.size() ? " a " : ", ";
        text += items[i];
    }
    return text;
}

std::string runningBrowsersLine(const StepResult& result) {
    std::vector<std::string> browsers;
    for (const CacheRow& row : result.caches) {
        if (row.running) browsers.push_back(row.label);
    }
    if (browsers.empty()) return {};
    return browsers.size() == 1
               ? "Mezipaměť prohlížeče " + browsers.front() + " zůstala, protože prohlížeč běží."
               : "Mezipaměť prohlížečů " + czechList(browsers) +
                     " zůstala, protože prohlížeče běží.";
}

std::string keptByChoiceLine(const StepResult& result, unsigned sizeBase) {
    std::string text;
    for (const CacheRow& row : result.caches) {
        // Running browsers are left to runningBrowsersLine, so no cache is named in both lines. A
        // row with no bytes but some items is still listed, since deleting it would remove
        // something.
        if (row.deleted || row.running || (row.tally.bytes == 0 && row.tally.removed == 0))
            continue;
        // Tests the text rather than the row's index, because the first rows may have been passed
        // over and the introduction must still come before the first one shown.
        text += text.empty() ? "Ponecháno podle nastavení: " : ", ";
        text += row.label + " " + czechSize(row.tally.bytes, sizeBase);
    }
    return text.empty() ? text : text + ".";
}

std::vector<std::string> troubleLines(const RunReport& report, const ui::Wording& wording) {
    std::vector<std::string> lines;
    for (std::size_t step = 0; step < report.size(); ++step) {
        // A step that was off is passed over before its result is judged.
        if (report[step].ran && report[step].troubled())
            lines.push_back(troubleLine(wording.stepNames[step], report[step]));
    }
    return lines;
}

std::string obstacleOf(const StepResult& result) {
    return result.obstacle == Obstacle::None ? std::string() : obstacleText(result);
}

std::string czechItems(std::uint64_t count) {
    return itemsCounted(count, "položka", "položky", "položek");
}

std::string czechRemoved(std::uint64_t count, bool capitalised) {
    const char* verb = capitalised ? byCount(count, "Odstraněna", "Odstraněny", "Odstraněno")
                                   : byCount(count, "odstraněna", "odstraněny", "odstraněno");
    return std::string(verb) + " " + czechItems(count);
}

std::string czechLastBefore(int count) {
    // Zero and anything from 5 up take "za posledních".
    return count >= 1 && count <= 4 ? "za poslední" : "za posledních";
}

std::string czechUnitAfter(int count, TimeUnit unit) {
    // A negative count is treated as zero, which takes the forms "hodin" and "dní".
    const auto n = static_cast<std::uint64_t>(count < 0 ? 0 : count);
    return unit == TimeUnit::Hours ? byCount(n, "hodinu", "hodiny", "hodin")
                                   : byCount(n, "den", "dny", "dní");
}

std::string czechLast(int count, TimeUnit unit) {
    // One hour or one day goes without its number: "za poslední den".
    if (count == 1) return czechLastBefore(count) + " " + czechUnitAfter(count, unit);
    return czechLastBefore(count) + " " + std::to_string(count) + " " + czechUnitAfter(count, unit);
}

ResultMessage resultMessage(const RunReport& report, const ui::Wording& wording) {
    Tally total;
    bool anyRan = false;
    std::string troubles;
    for (std::size_t step = 0; step < report.size(); ++step) {
        const StepResult& result = report[step];
        // A step that was off adds neither to the totals nor to the troubles.
        if (!result.ran) continue;
        anyRan = true;
        total += result.tally;
        if (result.troubled()) troubles += troubleLine(wording.stepNames[step], result) + "\n";
    }
    // A blank line under the first line, and under the steps' lines.
    ResultMessage message;
    // Only denied or failed items and obstacles make a warning. Items in use, read-only, protected
    // or too new are explained further down, and the message still counts as a success.
    message.warning = !troubles.empty();
    message.text = message.warning ? "Čištění bylo dokončeno s výjimkami\n\n" + troubles + "\n"
                                   : std::string("Čištění bylo úspěšně dokončeno\n\n");
    // With no step run there can be no troubles either, so this sentence follows the success
    // heading and the totals are left out.
    if (!anyRan) {
        message.text += "Žádný krok čištění nebyl zapnutý.";
        return message;
    }
    message.text += czechRemoved(total.removed, true) + ", uvolněno " +
                    czechSize(total.bytes, wording.sizeUnitBase) + ".";
    // Adds one sentence for a reason, or nothing when no item stayed for it. Noun and verb have
    // three forms, but the reason has two: 3 gives "3 položky zůstaly, protože se používají."
    const auto stayed = [&message](std::uint64_t count, const char* becauseOne,
                                   const char* becauseMore) {
        if (count == 0) return;
        message.text += '\n';
        message.text +=
            itemsCounted(count, "položka zůstala", "položky zůstaly", "položek zůstalo");
        message.text += ", protože ";
        message.text += count == 1 ? becauseOne : becauseMore;
        message.text += '.';
    };
    stayed(total.inUse, "se používá", "se používají");
    stayed(total.readOnly, "je jen pro čtení", "jsou jen pro čtení");
    stayed(total.kept, "ji chrání systém", "je chrání systém");
    stayed(total.young, "je příliš nová", "jsou příliš nové");
    const StepResult& internet = resultOf(report, Step::Internet);
    // Both lines come back empty when there is nothing to tell, and an empty one must not leave a
    // blank line at the end of the message.
    for (const std::string& line :
         {runningBrowsersLine(internet), keptByChoiceLine(internet, wording.sizeUnitBase)}) {
        if (!line.empty()) message.text += "\n" + line;
    }
    return message;
}

}  // namespace smetko
