// The map cache's stamp, SKYHOP.STM: what SKYHOP1.SCR and SKYHOP2.SCR were drawn from (home
// position, graphics type, WORLD.ALL) and what the two files held when they were written. The
// caches are shown only while their stamp still describes the settings and the files on disk: a
// run killed during a rebuild, or a hand-edited SKYHOP.DEF, otherwise shows a map of another home.
#include <charconv>
#include <map>
#include <string>
#include <system_error>

#include "map/map.h"
#include "platform/files.h"

namespace {

constexpr std::uint64_t FNV_OFFSET_BASIS = 14695981039346656037ull;
constexpr std::uint64_t FNV_PRIME = 1099511628211ull;

std::string number_of(real value) {
    // The shortest text that reads back as the same float: the stamp must name the exact home the
    // map was drawn for, and the defaults file's 7 digits do not always round-trip.
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

template <typename T>
bool parse_whole(const std::string& text, T& value, int base = 10) {
    const char* end = text.data() + text.size();
    std::from_chars_result r;
    if constexpr (std::is_floating_point_v<T>)
        r = std::from_chars(text.data(), end, value);
    else
        r = std::from_chars(text.data(), end, value, base);
    return r.ec == std::errc() && r.ptr == end && !text.empty();
}

void put_sum(std::string& text, const char* key, const FileSum& sum) {
    char hex[17];
    const auto r = std::to_chars(hex, hex + sizeof hex, sum.fnv1a, 16);
    text += std::string(key) + "_size=" + std::to_string(sum.size) + "\n";
    text += std::string(key) + "_fnv1a64=" + std::string(hex, r.ptr) + "\n";
}

bool get_sum(const std::map<std::string, std::string>& items, const std::string& key, FileSum& sum) {
    const auto size = items.find(key + "_size");
    const auto fnv = items.find(key + "_fnv1a64");
    if (size == items.end() || fnv == items.end()) return false;
    sum.present = true;
    return parse_whole(size->second, sum.size) && parse_whole(fnv->second, sum.fnv1a, 16);
}

}  // namespace

FileSum file_sum_of(const std::vector<std::uint8_t>& bytes) {
    FileSum sum;
    sum.present = true;
    sum.size = bytes.size();
    sum.fnv1a = FNV_OFFSET_BASIS;
    for (const std::uint8_t b : bytes) sum.fnv1a = (sum.fnv1a ^ b) * FNV_PRIME;
    return sum;
}

FileSum file_sum_of_file(const std::string& name) {
    std::vector<std::uint8_t> bytes;
    std::string error;
    // The largest file a stamp sums is WORLD.ALL, held to 64 MB wherever it is read.
    if (!platform::read_binary(name, bytes, WORLD_FILE_MAX_BYTES, error)) return FileSum{};
    return file_sum_of(bytes);
}

std::string cache_stamp_text(const CacheStamp& stamp) {
    std::string text;
    text += "home_lat=" + number_of(stamp.home_lat) + "\n";
    text += "home_lon=" + number_of(stamp.home_lon) + "\n";
    text += "graphics_type=" + stamp.graphics_type + "\n";
    put_sum(text, "world_all", stamp.world);
    put_sum(text, "skyhop1_scr", stamp.west);
    put_sum(text, "skyhop2_scr", stamp.east);
    return text;
}

std::optional<CacheStamp> parse_cache_stamp(std::string_view text) {
    // Every line ends with a line end, so a stamp cut short inside its last value (a sum that
    // would read as a shorter number) is told from a whole one.
    if (text.empty() || text.back() != '\n') return std::nullopt;
    std::map<std::string, std::string> items;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // an editor's CR LF
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) {
            if (line.empty()) continue;
            return std::nullopt;
        }
        items[std::string(line.substr(0, eq))] = std::string(line.substr(eq + 1));
    }
    // A stamp missing a line or holding a number that does not read is as good as none: a run
    // killed while writing it, or a hand edit.
    CacheStamp stamp;
    const auto lat = items.find("home_lat");
    const auto lon = items.find("home_lon");
    const auto type = items.find("graphics_type");
    if (lat == items.end() || lon == items.end() || type == items.end()) return std::nullopt;
    if (!parse_whole(lat->second, stamp.home_lat) || !parse_whole(lon->second, stamp.home_lon)) return std::nullopt;
    stamp.graphics_type = type->second;
    if (!get_sum(items, "world_all", stamp.world) || !get_sum(items, "skyhop1_scr", stamp.west) ||
        !get_sum(items, "skyhop2_scr", stamp.east))
        return std::nullopt;
    return stamp;
}

StampVerdict compare_cache_stamp(const std::optional<CacheStamp>& recorded, const CacheStamp& current) {
    if (!recorded) return StampVerdict::NO_STAMP;
    if (recorded->home_lat != current.home_lat || recorded->home_lon != current.home_lon)
        return StampVerdict::OTHER_HOME;
    if (recorded->graphics_type != current.graphics_type) return StampVerdict::OTHER_GRAPHICS_TYPE;
    // Without WORLD.ALL the map cannot be drawn again, and the cache is still the map of the file
    // it was built from; so a missing WORLD.ALL keeps the cache in use, as before the stamp.
    if (current.world.present && recorded->world != current.world) return StampVerdict::WORLD_CHANGED;
    if (recorded->west != current.west) return StampVerdict::WEST_CHANGED;
    if (recorded->east != current.east) return StampVerdict::EAST_CHANGED;
    return StampVerdict::MATCH;
}

CacheStamp cache_stamp_now(const Settings& state) {
    CacheStamp stamp;
    stamp.home_lat = state.home_lat;
    stamp.home_lon = state.home_lon;
    stamp.graphics_type = state.graphics_type;
    stamp.world = file_sum_of_file(WORLD_FILE);
    stamp.west = file_sum_of_file(WEST_CACHE_FILE);
    stamp.east = file_sum_of_file(EAST_CACHE_FILE);
    return stamp;
}

StampVerdict check_map_cache(const Settings& state) {
    std::vector<std::uint8_t> bytes;
    std::optional<CacheStamp> recorded;
    std::string error;
    // A stamp is a few lines; anything near this size is no stamp of ours.
    if (platform::read_binary(STAMP_FILE, bytes, 4096, error))
        recorded = parse_cache_stamp(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    return compare_cache_stamp(recorded, cache_stamp_now(state));
}
