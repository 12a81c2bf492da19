// What every endpoint of the server reads: the data files and the operator's settings, loaded once
// at the start and never changed while the server runs, so any number of requests read them at once.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "atlas/atlas.h"
#include "core/state.h"
#include "engine/area.h"
#include "engine/reliability.h"
#include "engine/sea_lookup.h"
#include "platform/files.h"
#include "platform/sunspot_file.h"
#include "platform/utc_clock.h"
#include "serve/http.h"

namespace serve {

class BackgroundMaps;
class ComputePool;
class Gate;

// The page served at /, its map legend filled in from the colour steps (serve/page.cpp).
std::string page_html();

struct Service {
    Atlas atlas;             // SKYHOP.ATL and PREFIX.ATL, for DX stations given as calls
    SeaMask sea_mask;        // SEA-MAP.DAT, all land when it could not be read
    Settings settings;       // SKYHOP.DEF: the sunspot number a request without one gets, method, bands
    std::string data_notes;  // what loading said (files missing, lines skipped), for /api/health
    // The man-made noise at the operator's receiving site (skyhop serve --noise): the HamClock
    // endpoints, whose clients cannot say, use it; the JSON API takes it where a request names none.
    NoiseSite noise_site = NoiseSite::residential;
    // WORLD.ALL as read (empty when missing: the pictures then have no coastlines), and its
    // coastlines and borders as straight segments {lon0, lat0, lon1, lat1}, degrees, longitudes
    // EAST positive, for the HamClock maps.
    platform::RecordFile world;
    std::vector<std::array<real, 4>> world_segments;
    // SUNSPOT.TBL: the month's smoothed sunspot number a request without one gets, before
    // SKYHOP.DEF's (empty when missing or damaged: then SKYHOP.DEF's number, as data_notes says).
    SunspotTable sunspots;
    // Today's UTC date, for a request that names a month but no year (the system clock's; a test
    // sets its own).
    platform::UtcDate (*today)() = platform::utc_today;
    // HamClock's background maps drawn from those segments (null until the service is loaded).
    std::shared_ptr<const BackgroundMaps> background;
    // The moment a request without a month or a utc takes (the same system clock).
    platform::UtcMoment (*now)() = platform::utc_now;
    // The one pool the area predictions and the map pictures of every request run on (skyhop serve
    // --compute-threads; load_service makes one of usable_cpus() threads), and the gate the
    // HamClock map replies pass while each is made. Null: each area on threads of its own.
    std::shared_ptr<ComputePool> compute;
    std::shared_ptr<Gate> picture_gate;
    // The page at /, made once with the service (it depends on nothing the service loads).
    std::string page = page_html();
};

// The area prediction of a request, its rows shared out on the service's pool.
AreaResult service_area(const Service& service, const PathQuery& query, real step_deg);
// Calls task(0) .. task(count - 1) on the service's pool and waits (on this thread without one).
void service_run(const Service& service, int count, const std::function<void(int)>& task);

// The sunspot number of a request that gives none, for a month and a year (the client's, or the
// occurrence of the month nearest today when year is 0): the table's, else SKYHOP.DEF's.
SsnChoice unrequested_ssn(const Service& service, int year, int month);
// What a reply names the source: "request", "table" or "SKYHOP.DEF".
const char* ssn_source_name(SsnSource source);

// The endpoints, each answering the requests of its paths and leaving the rest (empty).
std::optional<Response> hamclock_route(const Service& service, const Request& request);  // /ham/HamClock/...
std::optional<Response> api_route(const Service& service, const Request& request);       // /api/...
std::optional<Response> page_route(const Service& service, const Request& request);      // / and its files

}  // namespace serve
