#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the freedesktop trash rules read from outside: the mount table and the names of trash
// records.
namespace smetko::trash_places {

// Top folders of the mounts in a table of /proc/self/mountinfo's form that may hold a trash:
// real, writable file systems (tmpfs only at /tmp). Mount points come unescaped (\040 is a
// blank); lines that do not parse are passed over.
std::vector<std::string> trashableMounts(std::string_view table);

// The name of the trashed item a record in info/ stands for ("x.odt.trashinfo" for "x.odt"), or
// nullopt when the name is no record or would name no single item ("", ".", "..", or a "/").
std::optional<std::string> trashedItemOf(std::string_view record);

// When an item was trashed, from its record's text: the "DeletionDate" of its "[Trash Info]"
// group ("2026-12-01T10:00:00", local time), in seconds since the epoch; nullopt when the record
// has none that reads as a real date.
std::optional<std::int64_t> deletionDateOf(std::string_view recordText);

}  // namespace smetko::trash_places
