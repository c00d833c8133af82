#pragma once

#include <array>
#include <string_view>

// Every section and key of the settings store, and the groups of keys that are written together.
namespace smetko::schema {

inline constexpr std::string_view kApplication = "Smetko";

namespace section {
inline constexpr std::string_view Temp = "Temp";    // working section: what the next run does
inline constexpr std::string_view User1 = "User1";  // profile 1
inline constexpr std::string_view User2 = "User2";  // profile 2
inline constexpr std::string_view Prog = "Prog";    // start-at-logon choices, date of last run
}  // namespace section

namespace key {
// Cleaning keys, in the working section and in both profiles.
inline constexpr std::string_view Temp = "Temp";    // flag: empty the temporary folder
inline constexpr std::string_view Dok = "Dok";      // flag: clear the recent-documents list
inline constexpr std::string_view Int = "Int";      // flag: sweep the Internet cache
inline constexpr std::string_view Kos = "Kos";      // flag: empty the recycle bins
inline constexpr std::string_view Dir = "Dir";      // flag: empty the selected folder
inline constexpr std::string_view UserF = "UserF";  // text: the selected folder
inline constexpr std::string_view Exit = "Exit";    // flag: end the program after the run
// Age rules, in the working section and in both profiles; absent or 0: none.
inline constexpr std::string_view KosDni = "KosDni";  // whole days: bin items deleted since stay
inline constexpr std::string_view TempHod =
    "TempHod";  // whole hours: temp items changed since stay
// The Internet step's caches chosen against their kinds' defaults, in the working section and
// in both profiles: names of rows apart by "/"; absent or empty: the defaults.
inline constexpr std::string_view IntPonechat = "IntPonechat";  // rows kept that would go
inline constexpr std::string_view IntMazat = "IntMazat";        // dear rows that go
// Profiles only.
inline constexpr std::string_view Jmeno = "Jmeno";  // text: the profile's name, <= 15 characters
inline constexpr std::string_view Zap = "Zap";      // flag: the profile is switched on
// Program section.
inline constexpr std::string_view Start = "Start";          // flag
inline constexpr std::string_view StartU1 = "StartU1";      // truth value
inline constexpr std::string_view StartU2 = "StartU2";      // truth value
inline constexpr std::string_view StartP1 = "StartP1";      // truth value: run at every logon
inline constexpr std::string_view StartP2 = "StartP2";      // truth value: at most once a day
inline constexpr std::string_view Naposledy = "Naposledy";  // date text of the last run
// Where a damaged settings file was set aside, until the main window has said so.
inline constexpr std::string_view Odlozeno = "Odlozeno";
}  // namespace key

inline constexpr std::size_t kProfileNameMaxLength = 15;
inline constexpr int kMostKeptDays = 3650;   // "KosDni" reads as at most this
inline constexpr int kMostKeptHours = 8760;  // "TempHod" reads as at most this

// Write groups: the keys each writer stores, one after another, in this order.
inline constexpr std::array kQuickRunKeys{key::Temp,    key::Dok,         key::Int,     key::Kos,
                                          key::Dir,     key::UserF,       key::Exit,    key::KosDni,
                                          key::TempHod, key::IntPonechat, key::IntMazat};
inline constexpr std::array kStartupProfileKeys{
    key::Dir,   key::Dok,    key::Int,     key::Kos,         key::Temp,
    key::UserF, key::KosDni, key::TempHod, key::IntPonechat, key::IntMazat};
inline constexpr std::array kMainWindowProfileKeys{
    key::Dir,  key::Dok,    key::Int,     key::Kos,         key::Temp,    key::UserF,
    key::Exit, key::KosDni, key::TempHod, key::IntPonechat, key::IntMazat};
inline constexpr std::array kProfileSaveKeys{
    key::Temp,  key::Dok, key::Int,    key::Kos,     key::Exit,        key::Dir,     key::UserF,
    key::Jmeno, key::Zap, key::KosDni, key::TempHod, key::IntPonechat, key::IntMazat};
inline constexpr std::array kProgramSaveKeys{key::Start, key::StartU1, key::StartU2, key::StartP1,
                                             key::StartP2};

}  // namespace smetko::schema
