// skyhop-predict --get-ccir. The sums are those of the files at the origin's fixed commit; a mirror
// must serve the same bytes.
#include "predict/get_ccir.h"

#include <ostream>

#include "core/sha256.h"
#include "platform/data_search.h"
#include "platform/download.h"
#include "platform/files.h"

const std::vector<CcirFile>& ccir_files() {
    static const std::vector<CcirFile> files = {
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
    };
    return files;
}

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
    for (const CcirFile& file : ccir_files()) {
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
