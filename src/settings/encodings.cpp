/*
 * Turns stored text into values and values back into the text the readers accept. No reader
 * reports an error: flags and check boxes fall back to off, truth values to false, and a malformed
 * whole number to its cap.
 */
#include "settings/encodings.h"

#include <charconv>

namespace smetko::encoding {
namespace {

std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// from_chars takes no leading plus, hence the step that drops it. The end check refuses trailing
// text: " 01 " and "+1" count as one, "1x" and "11" do not.
bool isNumberOne(std::string_view text) {
    text = trimBlanks(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && error == std::errc{} && end == text.data() + text.size() && value == 1;
}

}  // namespace

bool readFlag(std::string_view text) {
    return isNumberOne(text);
}
std::string writeFlag(bool on) {
    return on ? "1" : "0";
}

CheckState readCheckState(std::string_view text) {
    return isNumberOne(text) ? CheckState::Ticked : CheckState::Cleared;
}
std::string writeCheckState(CheckState state) {
    return state == CheckState::Ticked ? "1" : "0";
}

bool unreadableWholeNumber(std::string_view text) {
    text = trimBlanks(text);
    return !text.empty() && text.find_first_not_of("0123456789") != std::string_view::npos;
}

int readWholeNumber(std::string_view text, int most) {
    if (unreadableWholeNumber(text)) return most;
    text = trimBlanks(text);
    if (text.empty()) return 0;
    // Leading zeros and digits past any range read as the number they make, at most `most`.
    long long value = 0;
    // Stopping at the first excess keeps the sum far from overflow however long the text is: with
    // a cap of 3650, "99999" returns at its fourth digit, when value is 9999.
    for (const char digit : text) {
        value = value * 10 + (digit - '0');
        if (value > most) return most;
    }
    return static_cast<int>(value);
}
std::string writeWholeNumber(int value) {
    return std::to_string(value);
}

bool readTruth(std::string_view text) {
    return text == "True";
}
std::string writeTruth(bool value) {
    return value ? "True" : "False";
}

}  // namespace smetko::encoding
