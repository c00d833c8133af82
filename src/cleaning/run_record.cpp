/*
 * Turns a finished run's report into one small record, and that record into the texts kept and
 * shown. Data goes from recordOf, which sums the steps, through lineOf into stored lines, and
 * comes back through lastRecord, which relies on recordFrom to tell a record's line from a note's.
 * The remaining functions only word a record for a window or the log. Nothing is shared between
 * calls, but the writing and reading halves must agree on the order of fields and on the leading
 * tab.
 */
#include "cleaning/run_record.h"

#include <charconv>

namespace smetko {
namespace {

// Tabs and line ends would break the line apart: a field holds neither.
std::string field(std::string text) {
    for (char& c : text) {
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    }
    return text;
}

// The whole text has to be digits: "12x" stops at the x, short of the end, and gives nullopt, as
// do a sign, a blank and a value too large for 64 bits.
std::optional<std::uint64_t> number(std::string_view text) {
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

std::string removedAndFreed(const RunRecord& record, const ui::Wording& wording) {
    return czechRemoved(record.removed) + ", uvolněno " +
           czechSize(record.bytes, wording.sizeUnitBase);
}

// The digits of text[from, from + count) as a number; nullopt when they are not all digits.
std::optional<int> digitsAt(std::string_view text, std::size_t from, std::size_t count) {
    // Checked before any character is read, so a short text gives nullopt.
    if (from + count > text.size()) return std::nullopt;
    int value = 0;
    for (std::size_t i = from; i < from + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

}  // namespace

RunRecord recordOf(const RunReport& report, const ui::Wording& wording, std::string when,
                   std::string name) {
    RunRecord record{.when = std::move(when), .name = std::move(name)};
    for (const StepResult& result : report) {
        record.removed += result.tally.removed;
        record.bytes += result.tally.bytes;
    }
    record.troubles = troubleLines(report, wording);
    const StepResult& internet = resultOf(report, Step::Internet);
    // Taken by value because the elements of a braced list are const; the copy can then be moved
    // into the record.
    for (std::string note :
         {runningBrowsersLine(internet), keptByChoiceLine(internet, wording.sizeUnitBase)}) {
        if (!note.empty()) record.notes.push_back(std::move(note));
    }
    return record;
}

std::string lineOf(const RunRecord& record) {
    std::string line = field(record.when) + '\t' + field(record.name) + '\t' +
                       std::to_string(record.removed) + '\t' + std::to_string(record.bytes);
    for (const std::string& trouble : record.troubles) line += '\t' + field(trouble);
    // The line break is added after field() has cleaned the note, so a note can't start a line of
    // its own making.
    for (const std::string& note : record.notes) line += "\n\t" + field(note);
    return line;
}

std::optional<RunRecord> recordFrom(std::string_view line) {
    std::vector<std::string_view> fields;
    for (std::size_t start = 0;;) {
        const std::size_t end = line.find('\t', start);
        // At the last field `end` is npos, and substr cuts the oversized count down to what is
        // left.
        fields.push_back(line.substr(start, end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    // An empty first field also turns away the lines of notes, since they begin with a tab;
    // lastRecord depends on that.
    if (fields.size() < 4 || fields[0].empty()) return std::nullopt;
    const auto removed = number(fields[2]);
    const auto bytes = number(fields[3]);
    if (!removed || !bytes) return std::nullopt;
    RunRecord record{.when = std::string(fields[0]),
                     .name = std::string(fields[1]),
                     .removed = *removed,
                     .bytes = *bytes};
    for (std::size_t i = 4; i < fields.size(); ++i) record.troubles.emplace_back(fields[i]);
    return record;
}

std::optional<RunRecord> lastRecord(const std::vector<std::string>& lines) {
    std::vector<std::string> notes;  // newest first, as they are met
    // Going backwards, notes are met before the record they belong to. For a record followed by
    // notes A and B the list fills as B, A, and the reversed assignment restores A, B.
    for (std::size_t line = lines.size(); line-- > 0;) {
        if (auto record = recordFrom(lines[line])) {
            record->notes.assign(notes.rbegin(), notes.rend());
            return record;
        }
        if (lines[line].starts_with('\t'))
            notes.push_back(lines[line].substr(1));
        else
            notes.clear();  // the notes of a record that does not read
    }
    return std::nullopt;
}

std::string glanceOf(const RunRecord& record, const ui::Wording& wording) {
    if (!record.troubles.empty()) return "s výjimkami";
    return czechSize(record.bytes, wording.sizeUnitBase);
}

std::string czechWhen(const std::string& when, bool withTime) {
    // "2026-12-28 07:30", as the record keeps it.
    if (when.size() != 16 || when[4] != '-' || when[7] != '-' || when[10] != ' ' ||
        when[13] != ':' || !digitsAt(when, 14, 2))
        return when;
    const auto year = digitsAt(when, 0, 4);
    const auto month = digitsAt(when, 5, 2);
    const auto day = digitsAt(when, 8, 2);
    const auto hour = digitsAt(when, 11, 2);
    if (!year || !month || !day || !hour) return when;
    // Printing the numbers drops leading zeros: "2026-01-05" becomes "5. 1. 2026".
    std::string text =
        std::to_string(*day) + ". " + std::to_string(*month) + ". " + std::to_string(*year);
    // The minutes are copied as text to keep their zero: "07:05" becomes "7:05".
    if (withTime) text += " " + std::to_string(*hour) + ":" + when.substr(14, 2);
    return text;
}

std::string describe(const RunRecord& record, const ui::Wording& wording) {
    std::string text =
        czechWhen(record.when) + ", " + record.name + ": " + removedAndFreed(record, wording) + ".";
    for (const std::string& trouble : record.troubles) text += "\n" + trouble;
    for (const std::string& note : record.notes) text += "\n" + note;
    return text;
}

std::string logMessage(const RunRecord& record, const ui::Wording& wording) {
    std::string text = record.name + ": " + removedAndFreed(record, wording) + ".";
    for (const std::string& trouble : record.troubles) text += " " + trouble;
    for (const std::string& note : record.notes) text += " " + note;
    // One line of the log: a control character of a name could forge another.
    std::string line;
    for (const char c : text) {
        // Where char is signed, the bytes of accented letters are negative and would pass for
        // control characters; as unsigned they are above 0x7f and stay.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7f) {
            line += c;
        } else if (c == '\t') {
            line += "\\t";
        } else if (c == '\n') {
            line += "\\n";
        } else {
            constexpr char kHex[] = "0123456789abcdef";
            // One hex digit for each half of the byte: 0x1b gives 1 and 11, written "\x1b".
            line += std::string("\\x") + kHex[byte >> 4] + kHex[byte & 0xf];
        }
    }
    return line;
}

}  // namespace smetko
