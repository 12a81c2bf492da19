// The 24-hour table from Philadelphia to a call sign's country on 14.2 MHz (skyhop-predict's
// defaults: SSN 100, MAXIMUF 3.0, 100 W), through libskyhop.
#include <skyhop/skyhop.h>

#include <cstdio>

int main(int argc, char** argv) {
    try {
        const std::optional<skyhop::Station> dx = skyhop::locate(skyhop::load_atlas(), argc > 1 ? argv[1] : "DL1ABC");
        if (!dx) return std::fprintf(stderr, "predict_path: not in the atlas\n"), 2;
        skyhop::Query q;
        q.home_lat = 40, q.home_lon = -75;  // degrees north and EAST
        q.dx_lat = dx->lat, q.dx_lon = dx->lon;
        q.month = 6, q.day = 15;
        q.sea_mask = skyhop::load_sea_mask();
        std::printf("%s %s  %.0f km\n", dx->prefix.c_str(), dx->name.c_str(), skyhop::path(q).range_km);
        for (const skyhop::Result& r : skyhop::day(q))
            std::printf("%4.1f UTC  MUF %5.2f  LUF %5.2f  %6.1f dB%s\n", r.gmt, r.muf, r.luf, r.bands[0].prcv,
                        r.bands[0].open ? "" : " closed");
    } catch (const skyhop::Error& e) {
        std::fprintf(stderr, "predict_path: %s\n", e.what());
        return 2;
    }
}
