// skyhop-predict --get-ccir. The sums are those of the files at the origin's fixed commit; a mirror
// must serve the same bytes.
#include "predict/get_ccir.h"

#include <ostream>

#include "core/sha256.h"
#include "platform/data_search.h"
#include "platform/download.h"
#include "platform/files.h"

std::string ccir_file_url(const std::string& base, const std::string& name) {
    if (!base.empty() && base.back() == '/') return base + name;
    return base + "/" + name;
}

namespace {

constexpr int GOT_ALL = 0;
constexpr int FOLDER_FAULT = 1;
constexpr int FETCH_FAULT = 3;

// Whether path already holds the file: its size and its sum both match.
bool already_there(const std::string& path, const CcirFile& file) {
    std::vector<std::uint8_t> bytes;
    std::string why;
    if (!platform::read_binary(path, bytes, CCIR_MAX_FILE_BYTES, why) || bytes.size() != file.bytes) return false;
    return sha256_hex(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())) == file.sha256;
}

// Fetches one file and checks it; false with why (the download's reason, the size or the sum).
bool fetch_checked(const std::string& url, const CcirFile& file, std::string& body, std::string& why) {
    if (!platform::download_to_memory(url, CCIR_MAX_FILE_BYTES, body, why)) return false;
    if (body.size() != file.bytes) {
        why = "wrong size: " + std::to_string(body.size()) + " bytes, expected " + std::to_string(file.bytes);
        return false;
    }
    if (const std::string sum = sha256_hex(body); sum != file.sha256) {
        why = "checksum mismatch: SHA-256 " + sum + ", expected " + file.sha256;
        return false;
    }
    return true;
}

}  // namespace

int get_ccir(const std::string& base, std::ostream& err) {
    const std::string user = platform::per_user_data_folder(platform::this_process_places());
    if (user.empty()) {
        err << "skyhop-predict: --get-ccir: no per-user data folder (set HOME or XDG_DATA_HOME)\n";
        return FOLDER_FAULT;
    }
    const std::string folder = user + "/" + CCIR_FOLDER;
    std::string why;
    if (!platform::make_folders(folder, why)) {
        err << "skyhop-predict: --get-ccir: " << why << '\n';
        return FOLDER_FAULT;
    }
    // Everything is fetched and checked before anything is written: a run that fails part-way
    // (a mirror missing one month, a damaged copy) leaves the folder as it found it.
    struct Fetched {
        const CcirFile* file;
        std::string body;
    };
    std::vector<Fetched> fetched;
    for (const CcirFile& file : CCIR_FILES) {
        const std::string path = folder + "/" + file.name;
        if (already_there(path, file)) {
            err << file.name << ": already there\n";
            continue;
        }
        err << "fetching " << file.name << " (" << file.bytes << " bytes) ... " << std::flush;
        Fetched got{&file, {}};
        if (!fetch_checked(ccir_file_url(base, file.name), file, got.body, why)) {
            err << "failed\n"
                << "skyhop-predict: --get-ccir: " << file.name << ": " << why << " (" << ccir_file_url(base, file.name)
                << "); nothing written\n";
            return FETCH_FAULT;
        }
        err << "ok\n";
        fetched.push_back(std::move(got));
    }
    for (const Fetched& got : fetched) {
        const std::vector<std::uint8_t> bytes(got.body.begin(), got.body.end());
        if (!platform::write_binary(folder + "/" + got.file->name, bytes, why)) {
            err << "skyhop-predict: --get-ccir: " << why << '\n';
            return FOLDER_FAULT;
        }
    }
    err << "the CCIR maps are in " << folder << '\n';
    return GOT_ALL;
}
