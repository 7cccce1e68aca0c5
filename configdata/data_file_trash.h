// Moves the program's data files to the user's trash (platform/trash.h),
// without asking and without showing errors. A file that cannot be trashed
// stays where it is.
//
// Only regular files (not links) that lie directly or deeper inside one of
// the given data folders are touched: a path taken from a configuration file
// never decides what is deleted elsewhere. Any thread.
#pragma once

#include <string>
#include <vector>

namespace configdata {

// TRUE when the file was moved to the trash.
bool MoveDataFileToTrash(const std::string& path, const std::vector<std::string>& data_folders);

// The trash folder in use (for tests and diagnostics).
std::string TrashFolder();

}  // namespace configdata
