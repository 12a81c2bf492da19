// Where a program finds its shipped data files (SEA-MAP.DAT, SKYHOP.ATL, PREFIX.ATL, ...) when it
// is started outside the folder that holds them, and reading such a file only when it is a plain
// file of a sane size.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace platform {

// What the folder list depends on, gathered once from the process (this_process_places) or given
// by a test.
struct DataPlaces {
    std::string xdg_data_home;     // $XDG_DATA_HOME; used only when absolute
    std::string home;              // $HOME
    std::string executable;        // the running program's own path, symlinks resolved
    std::string library;           // the shared library holding the data search, when it is one
    std::string build_dir;         // the build tree the program was built in
    std::string source_data_dir;   // the source tree's data/, for a program run from its build tree
    std::string install_data_dir;  // the configured prefix's share/skyhop
    // Someone other than the operator can write the current folder (a shared folder, the
    // temporary folder, another user's folder): data files are not taken from it.
    bool current_folder_open = false;
};
DataPlaces this_process_places();

// The per-user data folder: $XDG_DATA_HOME/skyhop when that is absolute (a relative one is ignored,
// as the base-directory rule says), else ~/.local/share/skyhop; empty without either.
std::string per_user_data_folder(const DataPlaces& places);

// The folders to search, in order: the current folder (".", left out when others can write it),
// $XDG_DATA_HOME/skyhop (else
// ~/.local/share/skyhop, which ./run seeds), bin/../share/skyhop beside the executable,
// lib/../share/skyhop beside the library (libskyhop installed under a prefix; a multiarch
// lib/x86_64-linux-gnu counts as lib), the source
// tree's data/ when the executable lies in its build tree, and the configured install folder.
// Each folder appears once.
std::vector<std::string> data_folders(const DataPlaces& places);

// The folder of the shipped data files that seeds and refreshes the per-user working folder:
// bin/../share/skyhop beside the executable when it holds SKYHOP.DEF (a program installed under any
// prefix), else the source tree's data/ for a program in its build tree (./run's), else the
// configured install folder.
std::string shipped_data_folder(const DataPlaces& places);

struct DataSearch {
    std::string found;                  // the path to open; empty when no folder holds the file
    std::vector<std::string> searched;  // the folders looked in, in order
};
// The first folder holding `name` as a regular file (a directory or FIFO of that name is passed
// over). A file in the current folder is found as `name` itself.
DataSearch find_data_file(const std::string& name, const std::vector<std::string>& folders);
// Over this process's folders. When the current folder is passed over because others can write
// it and it holds `name`, one line on standard error says so (once per process).
DataSearch find_data_file(const std::string& name);

// Reads a regular file whole when it holds at most max_bytes. False, with why ("not a regular
// file", "larger than 1048576 bytes", the system's reason), for anything else: a FIFO is opened
// without blocking and refused, a device such as /dev/zero is never read.
bool read_regular_file(const std::string& path, std::size_t max_bytes, std::string& data, std::string& why);

}  // namespace platform
