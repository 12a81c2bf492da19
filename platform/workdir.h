// Where skyhop finds its data files when started outside a folder that holds them.
#pragma once

#include <string>

namespace platform {

// When the current directory holds none of the data files, changes to the per-user working directory
// ($XDG_DATA_HOME/skyhop, else ~/.local/share/skyhop), seeding it with the installed data files it
// lacks; the operator's own files are never overwritten. Returns the directory used, or an empty
// text (with a message in error) when it could not be prepared; the program then stays where it is.
std::string prepare_working_directory(const std::string& installed_data_dir, std::string& error);

}  // namespace platform
