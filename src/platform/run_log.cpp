/*
 * Cuts a record's text into its non-empty lines in one forward pass.
 */
#include "platform/run_log.h"

namespace smetko {

std::vector<std::string> RunLog::linesOf(const std::string& text, bool cutAtStart) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    if (cutAtStart) {
        start = text.find('\n');
        // No line end: the text is all one cut line.
        if (start == std::string::npos) return lines;
        ++start;
    }
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        std::size_t last = end;
        if (last > start && text[last - 1] == '\r') --last;
        // Empty lines are skipped: "a\r\n\r\nb" gives just "a".
        if (last > start) lines.push_back(text.substr(start, last - start));
    }
    return lines;
}

}  // namespace smetko
