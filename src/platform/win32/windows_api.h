#pragma once

// <windows.h> for the Win32 files. Its DeleteFile macro would rename our file-system object's
// operation of that name in these files only, so it goes.
#include <windows.h>
#undef DeleteFile
