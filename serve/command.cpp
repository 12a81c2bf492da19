// `skyhop serve`: reads the command line, loads the data files once, listens, and answers until
// SIGTERM or SIGINT.
#include "serve/command.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "atlas/atlas.h"
#include "config/config.h"
#include "map/map.h"
#include "platform/cpus.h"
#include "platform/data_search.h"
#include "platform/files.h"
#include "platform/options.h"
#include "platform/sunspot_file.h"
#include "reports/ccir_load.h"
#include "serve/background.h"
#include "serve/compute_pool.h"
#include "serve/routes.h"
#include "serve/server.h"

namespace serve {

namespace {

constexpr std::size_t MAX_SEA_MASK_BYTES = 1 << 20;
// HamClock map replies made at once (the others wait their turn holding only their request): a
// 2640 x 1320 pair holds about 35 MB while it is drawn and compressed. Eight keep the pool busy,
// each one's area being shared out over all its threads.
constexpr unsigned MAP_PICTURES_AT_ONCE = 8;

const char* const USAGE =
    "usage: skyhop serve [--listen ADDR:PORT] [--public] [--allow-host NAME] [--threads N]\n"
    "                    [--compute-threads N] [--max-connections N] [--noise city|residential|rural|quiet-rural] "
    "[--ccir DIR]\n"
    "  --listen ADDR:PORT     where to answer (default 127.0.0.1:8073; IPv6 as [ADDR]:PORT;\n"
    "                         port 0 takes any free port)\n"
    "  --public               allow an address other machines can reach (not loopback), and\n"
    "                         answer requests for any host name\n"
    "  --allow-host NAME      answer requests for NAME too (a name of this machine that\n"
    "                         resolves to the listening address); may be given again\n"
    "  --threads N            connections answered at once (default 4, 1 to 256)\n"
    "  --compute-threads N    the one pool every area and map is computed on (default: the\n"
    "                         CPUs this process may run on, 1 to 256)\n"
    "  --max-connections N    connections open at once; beyond, 429 (default 256, 1 to 10000)\n"
    "  --noise SITE           the man-made noise at your receiver, for the reliability figures\n"
    "                         (default residential; a JSON request's noise= overrides it)\n"
    "  --ccir DIR             the CCIR maps' folder (fof2CCIR.asc, coeff01.asc .. coeff12.asc), looked\n"
    "                         in before $SKYHOP_CCIR and the data folders; where the maps are found,\n"
    "                         the predictions use their method (3); /api/health names the folder\n"
    "Endpoints: /ham/HamClock/fetchBandConditions.pl, fetchVOACAPArea.pl, fetchVOACAP-MUF.pl,\n"
    "fetchVOACAP-TOA.pl (point a HamClock at it with: hamclock -b 127.0.0.1:8073), /api/..., /.\n";

void note(Service& service, const std::string& line) {
    service.data_notes += line;
    service.data_notes += '\n';
}

std::string found(Service& service, const std::string& folder, const char* name) {
    const platform::DataSearch search =
        folder.empty() ? platform::find_data_file(name) : platform::find_data_file(name, {folder});
    if (search.found.empty()) note(service, std::string(name) + ": not found");
    return search.found;
}

bool count_option(const std::string& value, int low, int high, int& out) {
    if (value.empty() || value.size() > 6 || value.find_first_not_of("0123456789") != std::string::npos) return false;
    const int n = std::atoi(value.c_str());
    if (n < low || n > high) return false;
    out = n;
    return true;
}

int usage_error(const std::string& why) {
    std::fprintf(stderr, "skyhop serve: %s\n%s", why.c_str(), USAGE);
    return 2;
}

}  // namespace

void use_ccir_maps(Service& service, const std::string& explicit_dir) {
    const CcirLoad load = find_and_load_ccir(explicit_dir);
    use_ccir(load, service.settings);
    if (load.maps) {
        // The maps' method where they are found; SKYHOP.DEF's sign (all hops or the ends) stays.
        service.settings.method_code = service.settings.method_code < 0 ? -3 : 3;
    } else if (!load.search.found.empty() || service.settings.method_code == 3 || service.settings.method_code == -3) {
        note(service, load.error);  // damaged, or SKYHOP.DEF asks for them: say so
    }
}

void use_compute_threads(Service& service, unsigned threads) {
    service.compute.reset();  // its threads end before the new pool's start
    service.compute = std::make_shared<ComputePool>(threads);
    service.picture_gate = std::make_shared<Gate>(std::min(service.compute->size(), MAP_PICTURES_AT_ONCE));
}

namespace {

// SKYHOP.DEF, else the start settings; the band table made ready for the engine.
void load_settings(Service& service, const std::string& folder) {
    set_start_settings(service.settings);
    if (const std::string path = found(service, folder, "SKYHOP.DEF"); !path.empty()) {
        const DefaultsRead read = read_defaults(path, service.settings);
        if (!read.opened) note(service, "SKYHOP.DEF: " + read.error + "; the start settings are used");
        for (const std::string& held : read.held) note(service, "SKYHOP.DEF: " + held);
        if (read.opened && read.first_bad_line != 0 && read.held.empty())
            note(service, "SKYHOP.DEF: line " + std::to_string(read.first_bad_line) +
                              " did not read; its items keep their start values");
    }
    compact_band_table(service.settings);
    for (int b = 1; b <= service.settings.band_count; ++b) {
        BandEntry& e = service.settings.bands[static_cast<std::size_t>(b)];
        e.wavelength_m = 300.0f / e.freq_mhz;
        e.home_vertical = !e.home_pol.empty() && (e.home_pol[0] == 'V' || e.home_pol[0] == 'v');
        e.dx_vertical = !e.dx_pol.empty() && (e.dx_pol[0] == 'V' || e.dx_pol[0] == 'v');
    }
}

// SKYHOP.ATL, PREFIX.ATL and ALIAS.ATL, for DX stations given as calls.
void load_atlas(Service& service, const std::string& folder) {
    for (const auto& [name, ranges] : {std::pair{"SKYHOP.ATL", false}, std::pair{"PREFIX.ATL", true}}) {
        const std::string path = found(service, folder, name);
        if (path.empty()) continue;
        platform::SeqReader file;
        if (!platform::seq_open(file, path)) {
            note(service, std::string(name) + ": " + file.error);
            continue;
        }
        if (ranges)
            read_range_records(file, service.atlas);
        else
            read_atlas_records(file, service.atlas);
    }
    if (const std::string path = found(service, folder, "ALIAS.ATL"); !path.empty()) {
        platform::SeqReader file;
        if (platform::seq_open(file, path))
            read_alias_records(file, service.atlas);
        else
            note(service, std::string("ALIAS.ATL: ") + file.error);
    }
}

// SUNSPOT.TBL, whose month a request without a sunspot number takes.
void load_sunspots(Service& service, const std::string& folder) {
    if (const std::string path = found(service, folder, platform::SUNSPOT_TABLE_NAME); !path.empty()) {
        platform::SunspotLoad load = platform::load_sunspot_table(path);
        if (!load.fault.empty())
            note(service, std::string(platform::SUNSPOT_TABLE_NAME) + ": " + load.fault +
                              "; a request without a sunspot number gets SKYHOP.DEF's");
        else
            service.sunspots = std::move(load.table);
    }
}

// SEA-MAP.DAT, else every bounce on land.
void load_sea_mask(Service& service, const std::string& folder) {
    if (const std::string path = found(service, folder, "SEA-MAP.DAT"); !path.empty()) {
        std::string bytes, why;
        if (!platform::read_regular_file(path, MAX_SEA_MASK_BYTES, bytes, why)) {
            note(service, "SEA-MAP.DAT: " + why + "; every bounce reads land");
        } else {
            const std::span<const std::uint8_t> image(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                                      bytes.size());
            if (!parse_sea_mask(image, service.sea_mask, why))
                note(service, "SEA-MAP.DAT: damaged (" + why + "); every bounce reads land");
        }
    }
}

// WORLD.ALL, its coastlines and borders as segments, and the HamClock background maps drawn from them.
void load_world(Service& service, const std::string& folder) {
    if (const std::string path = found(service, folder, "WORLD.ALL"); !path.empty()) {
        platform::RecordFile& world = service.world;
        if (!platform::record_open(world, path, WORLD_FILE_MAX_BYTES)) {
            note(service, "WORLD.ALL: " + world.error + "; the maps have no coastlines");
            world = {};
            return;
        }
        // Traced as the program's own map traces it, from the Greenwich meridian, each feature
        // class heard as its colour: coastlines, islands and lakes (1, 5, 6) and borders (2).
        Display classes;
        for (int c = 0; c < static_cast<int>(classes.colour_table.size()); ++c)
            classes.colour_table[static_cast<std::size_t>(c)] = static_cast<int16>(c);
        trace_world_records(world, classes, 0, [&](int feature_class, const real* xs, const real* ys, int n, long) {
            if (feature_class != 1 && feature_class != 2 && feature_class != 5 && feature_class != 6) return;
            for (int i = 2; i <= n; ++i) {
                // A stroke's step across the map's edge is no line on the map.
                if (!(std::fabs(xs[i] - xs[i - 1]) <= 0.3f * 360 && std::fabs(ys[i] - ys[i - 1]) <= 0.3f * 180))
                    continue;
                service.world_segments.push_back({xs[i - 1], ys[i - 1], xs[i], ys[i]});
            }
        });
        service.background = std::make_shared<const BackgroundMaps>(service.world_segments);
    }
}

}  // namespace

void load_service(Service& service, const std::string& folder) {
    use_compute_threads(service, platform::usable_cpus());
    load_settings(service, folder);
    load_atlas(service, folder);
    load_sunspots(service, folder);
    load_sea_mask(service, folder);
    load_world(service, folder);
}

namespace {

// The options, read by the platform's parser: each flag matched whole (a prefix such as
// "--listenX" once took the next argument as its value), and a flag that takes a value refused when
// given twice rather than the last one winning silently. --allow-host alone may come again. Made
// where it is read, so the table (whose names point at their texts) is no object of the library.
constexpr std::array<platform::OptionRule, 10> option_rules() {
    return {{
        {"--listen", true, true},
        {"--public", false, true},
        {"--allow-host", true, false},
        {"--threads", true, true},
        {"--compute-threads", true, true},
        {"--max-connections", true, true},
        {"--noise", true, true},
        {"--ccir", true, true},
        {"--help", false, false},
        {"-h", false, false},
    }};
}

// What the command line asks for.
struct ServeChoices {
    ServerOptions options;
    bool is_public = false;
    std::vector<std::string> allowed_names;
    NoiseSite noise_site = NoiseSite::residential;
    std::string ccir_dir;
    unsigned compute_threads = 0;
};

// One option read into the choices: nothing to go on, or the exit status (0 after --help, 2 with
// the usage after a bad value).
std::optional<int> take_option(const platform::Option& option, ServeChoices& c) {
    if (option.fault != platform::OptionFault::NONE)
        // "--threadsX=2" is no option of the table, whatever its value.
        return usage_error(option.flag + ": " +
                           platform::option_fault_text(option.row < 0 ? platform::OptionFault::UNKNOWN : option.fault,
                                                       "unknown option"));
    const std::string& arg = option.flag;
    const std::string& value = option.value;
    std::string why;
    int n = 0;
    if (arg == "--help" || arg == "-h") {
        std::fputs(USAGE, stdout);
        return 0;
    } else if (arg == "--public") {
        c.is_public = true;
    } else if (arg == "--allow-host") {
        std::string name = value;
        for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        if (name.empty() || name.size() > 253 ||
            name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789.-[]:") != std::string::npos)
            return usage_error("--allow-host: not a host name: \"" + value + "\"");
        c.allowed_names.push_back(name);
    } else if (arg == "--listen") {
        if (!parse_listen_address(value, c.options.host, c.options.port, why)) return usage_error("--listen: " + why);
    } else if (arg == "--threads") {
        if (!count_option(value, 1, 256, n)) return usage_error("--threads: must be 1 to 256, got \"" + value + "\"");
        c.options.threads = static_cast<unsigned>(n);
    } else if (arg == "--compute-threads") {
        if (!count_option(value, 1, 256, n))
            return usage_error("--compute-threads: must be 1 to 256, got \"" + value + "\"");
        c.compute_threads = static_cast<unsigned>(n);
    } else if (arg == "--max-connections") {
        if (!count_option(value, 1, 10000, n))
            return usage_error("--max-connections: must be 1 to 10000, got \"" + value + "\"");
        c.options.max_connections = n;
    } else if (arg == "--ccir") {
        if (value.empty()) return usage_error("--ccir: needs a folder");
        c.ccir_dir = value;
    } else if (arg == "--noise") {
        if (!noise_site_from_name(value, c.noise_site))
            return usage_error("--noise: must be city, residential, rural or quiet-rural, got \"" + value + "\"");
    }
    return std::nullopt;
}

// Without --public only the names of the listening address are answered (a browser sends the
// page's own name as Host, so a page of another site that resolves to 127.0.0.1 is refused).
void allow_own_hosts(ServeChoices& c) {
    ServerOptions& options = c.options;
    options.allowed_hosts = {"127.0.0.1", "localhost", "[::1]"};
    const std::string own = options.host.find(':') != std::string::npos ? "[" + options.host + "]" : options.host;
    if (std::find(options.allowed_hosts.begin(), options.allowed_hosts.end(), own) == options.allowed_hosts.end())
        options.allowed_hosts.push_back(own);
    options.allowed_hosts.insert(options.allowed_hosts.end(), c.allowed_names.begin(), c.allowed_names.end());
}

}  // namespace

int run_serve(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 2; i < argc; ++i) args.emplace_back(argv[i]);
    return run_serve_options(args);
}

int run_serve_options(const std::vector<std::string>& args) {
    ServeChoices choices;
    choices.options.threads = std::min(4U, std::max(1U, std::thread::hardware_concurrency()));
    choices.compute_threads = platform::usable_cpus();
    for (const platform::Option& option : platform::read_options(args, option_rules()))
        if (const std::optional<int> status = take_option(option, choices)) return *status;
    ServerOptions& options = choices.options;
    if (!choices.is_public && !is_loopback_address(options.host)) {
        std::fprintf(stderr, "skyhop serve: %s can be reached from other machines; give --public to answer there\n",
                     options.host.c_str());
        return 2;
    }
    if (!choices.is_public) allow_own_hosts(choices);

    // A client that closes early must not end the program on the next write; the ending signals
    // are taken by this thread alone (sigwait), so every thread started below (the compute pool's
    // too) blocks them.
    ::signal(SIGPIPE, SIG_IGN);
    sigset_t ending;
    sigemptyset(&ending);
    sigaddset(&ending, SIGTERM);
    sigaddset(&ending, SIGINT);
    pthread_sigmask(SIG_BLOCK, &ending, nullptr);

    Service service;
    load_service(service);
    use_compute_threads(service, choices.compute_threads);
    use_ccir_maps(service, choices.ccir_dir);
    service.noise_site = choices.noise_site;
    if (!service.data_notes.empty()) std::fputs(service.data_notes.c_str(), stderr);
    ResponseCache cache;

    Server server;
    std::string why;
    if (!server.start(
            options, [&](const Request& request) { return route_request(service, request, cache); }, why)) {
        std::fprintf(stderr, "skyhop serve: cannot listen on %s\n", why.c_str());
        return 2;
    }
    std::printf("skyhop serve: listening on %s\n", listen_url(options.host, server.port()).c_str());
    std::fflush(stdout);
    int signal_number = 0;
    while (sigwait(&ending, &signal_number) != 0) {
    }
    server.stop();
    return 0;
}

}  // namespace serve
