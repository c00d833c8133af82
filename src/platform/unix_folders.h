#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

// What a Unix path alone tells of the folder it names: the rules of the folders no step may
// empty, which the Linux program keeps, and the Windows one too for what a drive of Wine's maps
// onto the Unix tree.
namespace smetko::unix_folders {

// Whether the folder is the top or lies within it.
bool within(std::string_view folder, std::string_view top);

// Folders of the system and of installed programs, of running programs and of the kernel (/run,
// /dev, /proc, /sys), with everything in them. Below /var only /var/tmp and /var/cache may be
// emptied, and as the user's choice only when the user owns them (`ownedByCaller`).
bool isProtected(std::string_view folder, FolderOrigin origin, bool ownedByCaller);

// The folders disks are mounted in for everyone.
bool isDisksFolder(std::string_view folder);

// Whether a user of this number is a person of the system (root, or from the first number of
// people, 1000, below the last, 60000), whose home no folder to empty may hold. System
// accounts' homes (/var/cache/man, /nonexistent) are left to the other rules.
bool isPerson(unsigned long uid);

// The homes of the people of a user database in the form of /etc/passwd, as written there.
std::vector<std::string> peoplesHomes(std::string_view passwdText);

}  // namespace smetko::unix_folders
