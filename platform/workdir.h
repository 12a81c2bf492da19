// Where skyhop finds its data files when started outside a folder that holds them, and how the
// per-user working folder is kept up to date with the shipped data files.
#pragma once

#include <string>
#include <vector>

namespace platform {

// The list of shipped data files and their sums in every release, beside the shipped files.
inline constexpr const char* DATA_MANIFEST_FILE = "MANIFEST";

// What a refresh did, file by file; messages are the lines for standard error.
struct DataRefresh {
    std::vector<std::string> copied;    // missing in the working folder
    std::vector<std::string> replaced;  // one of our released versions, now the current one
    std::vector<std::string> kept;      // edited here (matches no release); the shipped one differs
    bool manifest_read = false;         // false: missing or damaged, so only missing files were copied
    std::vector<std::string> messages;
};

// Brings work_dir up to date with the shipped data files of shipped_dir. Per file: a missing one
// is copied; one identical to a released version (its SHA-256 sum in shipped_dir/MANIFEST) is
// replaced by the shipped one, keeping its mode; any other is the operator's and is kept, with a
// message naming the shipped one. SKYHOP.DEF is the operator's settings and is only ever copied
// when missing. Without a readable manifest only missing files are copied. Nothing throws; a
// file that cannot be read or written is left as it is.
DataRefresh refresh_working_folder(const std::string& shipped_dir, const std::string& work_dir);

// When the current directory holds none of the data files, changes to the per-user working directory
// ($XDG_DATA_HOME/skyhop, else ~/.local/share/skyhop) and refreshes it from the shipped data files
// (refresh_working_folder, its messages on standard error). A current directory holding data files
// is the operator's own and is used as it is, unless it is the per-user working directory itself
// (./run starts the program there), which is refreshed all the same. Returns the directory used,
// or an empty text (with a message in error) when it could not be prepared; the program then stays
// where it is.
std::string prepare_working_directory(const std::string& installed_data_dir, std::string& error);
// The names of the data files shipped in that folder (its regular files): the working folder's
// refresh writes each through a temporary, so a program that starts there may remove a
// temporary of one of them that a run cut short left behind.
std::vector<std::string> shipped_file_names(const std::string& installed_data_dir);

}  // namespace platform
