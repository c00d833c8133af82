#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cleaning/run_report.h"
#include "window/wording.h"

namespace smetko {

// One run as the record of runs keeps it (see RunLog): when, which cleaning, what it removed and
// freed, and each step that could not do its work with its reason.
struct RunRecord {
    std::string when;  // "2026-12-13 18:30"
    std::string name;  // the profile's caption, or the quick run's
    std::uint64_t removed = 0;
    std::uint64_t bytes = 0;
    std::vector<std::string> troubles;
    // What stayed of the caches, not for a fault: browsers that ran, caches kept by choice.
    std::vector<std::string> notes;

    bool operator==(const RunRecord&) const = default;
};

// The quick run's name in the record.
inline constexpr const char* kQuickRunName = "Rychlé čištění";

RunRecord recordOf(const RunReport& report, const ui::Wording& wording, std::string when,
                   std::string name);

// The record's line: its fields apart by tabs, the troubles last, one field each. A line that
// does not read as one (cut short by a crash, written by another program) gives nullopt. The
// notes follow on lines of their own, each begun by a tab: no record's line begins so, and
// earlier versions pass over them.
std::string lineOf(const RunRecord& record);
std::optional<RunRecord> recordFrom(std::string_view line);

// The newest record among the lines, oldest first, with the notes that follow it; nullopt when
// none reads.
std::optional<RunRecord> lastRecord(const std::vector<std::string>& lines);

// What the main window shows after the date, in the little room its status bar has: the space
// freed ("56,7 MB"), or "s výjimkami".
std::string glanceOf(const RunRecord& record, const ui::Wording& wording);
// When the run was, in the Czech form the windows show dates in: "28. 12. 2026 7:30" (the date
// alone: "28. 12. 2026"); a text that is no such time is given as it stands.
std::string czechWhen(const std::string& when, bool withTime = true);
// The whole of it, on lines: when and which cleaning, what went, each trouble.
std::string describe(const RunRecord& record, const ui::Wording& wording);
// The same on one line, for the system log: control characters written out ("\n", "\x1b").
std::string logMessage(const RunRecord& record, const ui::Wording& wording);

}  // namespace smetko
