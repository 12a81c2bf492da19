// skyhop-predict --get-ccir: fetching the CCIR foF2 and M(3000)F2 coefficient files into the
// per-user data folder's ccir/, each checked against the SHA-256 sum held here.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

// The files' public origin: a fixed commit, so the bytes behind it never change.
inline constexpr const char* CCIR_ORIGIN =
    "https://raw.githubusercontent.com/jawatson/voacapl/c12a98b348c39f36f2659b8b3aa97b86284c8a1d/voacapl/itshfbc/"
    "coeffs/";
// The subfolder of the per-user data folder that holds them.
inline constexpr const char* CCIR_FOLDER = "ccir";
// No file of the set comes near this; a server sending more is not sending one of them.
inline constexpr std::size_t CCIR_MAX_FILE_BYTES = std::size_t{1} << 20;

struct CcirFile {
    const char* name;
    std::size_t bytes;
    const char* sha256;  // 64 lower-case hex digits
};
// The thirteen files: fof2CCIR.asc and coeff01.asc .. coeff12.asc (one a month).
const std::vector<CcirFile>& ccir_files();

// The address of name under base: base with a slash added when it has none.
std::string ccir_file_url(const std::string& base, const std::string& name);

// Fetches the files missing from (or differing in) the per-user data folder's ccir/ from base
// (CCIR_ORIGIN unless a mirror is given), a progress line per file and a last line naming the
// folder on err. Every file is fetched and checked first; only when all thirteen are whole and
// match their sums are they written (each to a temporary name, then renamed), so a failed run
// leaves the folder as it was. Returns 0 when the folder holds the whole set; 3, with one line
// naming the file and why, when a download fails or a file does not match; 1 when the folder
// cannot be found, made or written.
int get_ccir(const std::string& base, std::ostream& err);
