// skyhop-predict --get-ccir: fetching the CCIR foF2 and M(3000)F2 coefficient files into the
// per-user data folder's ccir/, each checked against the SHA-256 sum held here.
#pragma once

#include <array>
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
inline constexpr std::array<CcirFile, 13> CCIR_FILES = {{
    {"fof2CCIR.asc", 363748, "070f985b4ac4ade091bf2c8631cec710c9d2544e9f82f90054e3f923356ad44f"},
    {"coeff01.asc", 147223, "3f3426f9563a3575030a61db6eb74fdc607845a053bd97a3c792078b6ad4207d"},
    {"coeff02.asc", 147223, "1f39682221c1d1205809a30ee75eb8caed15c26b38559f3e331d7a0f5c56eff4"},
    {"coeff03.asc", 147223, "91a5af9b8752a14708b7fd0e93cf199793073dde471ef457d8de15b071d46d72"},
    {"coeff04.asc", 147223, "aac3d66e82eea0f52d8b89e60b27d8d2fe6a25450786b06c84e314265a82473c"},
    {"coeff05.asc", 147223, "2537e08a0107b17416cd97efe1c1d6ff25b5bf7b626b44bc6f71c94fbbb5c74e"},
    {"coeff06.asc", 147223, "d3d78777e03f42021f1c3c3d95dd6afaf59c43150084b78c3d0aa81749aeb9f8"},
    {"coeff07.asc", 147223, "b9e90a9c23d662b28c4efa3ec49ee3740974547610d9651fec671276fd0435c6"},
    {"coeff08.asc", 147223, "c8ee445541102aadcb495da878ac59be3828ff2615566154b8a3db17175f2e12"},
    {"coeff09.asc", 147223, "a3800180fd672911bc10a0ee433f089480fa2ef4c5e4bf1f8fa1b8ff7c1a31b3"},
    {"coeff10.asc", 147223, "27141e321eb6e3706c025d8232fec7d740ff610ff89a9bbd4b89f5cdda10f2f3"},
    {"coeff11.asc", 147223, "82cc57469e7d523a1ae26afff57b5a665eb10fef5f44a26f906d88048d150930"},
    {"coeff12.asc", 147223, "ac7ed6cf1816a3d21e166c8e4559889a9ae240cc16827a5e38e3bf172ac206e7"},
}};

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
