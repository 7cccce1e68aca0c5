// Moving a file to the user's trash (the freedesktop trash in the data home).
// Stateless; any thread may call.
#pragma once

#include <string>

// Moves the file at `path` into $XDG_DATA_HOME/Trash with its .trashinfo
// record. True on success. A file that cannot be trashed (missing, on another
// file system than the trash, no permission) stays where it is: false.
bool DeleteToRecycleBin(const std::string& path);
