#pragma once

#include <string>
#include <string_view>

// The text encodings of stored values. Only texts the program writes itself have a defined
// meaning; anything else (absent, empty, malformed) reads as off, cleared or false.
namespace smetko::encoding {

enum class CheckState { Cleared = 0, Ticked = 1 };

// Flag: on only when the text is the whole number 1 (blanks around it and leading zeros allowed).
bool readFlag(std::string_view text);
std::string writeFlag(bool on);  // "1" / "0"

// Check-box state: ticked only for the number 1, cleared for anything else.
CheckState readCheckState(std::string_view text);
std::string writeCheckState(CheckState state);  // "1" / "0"

// Whole number of an age rule: the digits of a number from 0 up (blanks around allowed), at
// most `most` (a larger one reads as `most`); absent or empty reads as 0 (no rule), as earlier
// versions left it. Anything else does not read, and fails closed: as `most`, the rule keeping
// all it can.
int readWholeNumber(std::string_view text, int most);
// Whether the text is present but no whole number (see readWholeNumber).
bool unreadableWholeNumber(std::string_view text);
std::string writeWholeNumber(int value);

// Truth value: true only for "True"; written as "True" / "False" whatever the system language.
bool readTruth(std::string_view text);
std::string writeTruth(bool value);

}  // namespace smetko::encoding
