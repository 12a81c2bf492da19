// WORLD.ALL's stroke rules, apart from any drawing: records become strokes on the home-centred map
// (breaks at long steps, edge crossings one degree past the frame), each handed to a sink. Kept in
// a file of its own so that a program drawing the strokes elsewhere (skyhop-predict's pictures)
// takes these rules without the map build's screen and console.
#include <array>
#include <cmath>

#include "core/constants.h"
#include "core/image_header.h"
#include "core/numeric.h"
#include "map/map.h"

namespace {

constexpr int POINT_CAPACITY = 1000;  // points 1..1000 of the stroke buffer
constexpr real JUMP_DEG = 20;         // a step this long is a break, not a line
constexpr real EDGE_ZONE_DEG = 170;   // a point this far out lies near a map edge
constexpr real EDGE_POINT_DEG = 181;  // one degree past the edge, so the frame cuts the stroke

int16 word_at(const std::uint8_t* bytes) { return static_cast<int16>(le_word_at(bytes)); }

int16 class_colour(const Display& state, int feature_class) {
    // Classes 1..7 have a colour per mode; a class above 7 (code 8000 or more) has none in the
    // table and is drawn in colour 7, White, so unknown features still show.
    if (feature_class >= 1 && feature_class <= 7) return state.colour_table[feature_class];
    return 7;
}

// The stroke being drawn since the last break. Entry 0 is never written and stays 0: the break
// rules compare with entry line_count, which is entry 0 while the buffer is empty.
struct StrokeBuffer {
    std::array<real, POINT_CAPACITY + 1> line_x{};
    std::array<real, POINT_CAPACITY + 1> line_lat{};
    int16 line_count = 0;
    int16 draw_colour = 0;
};

class StrokeTracer {
  public:
    explicit StrokeTracer(const StrokeSink& sink) : sink_(sink) {}

    void flush(long record) {
        sink_(buf_.draw_colour, buf_.line_x.data(), buf_.line_lat.data(), buf_.line_count, record);
    }

    void append(real x, real lat, long record) {
        if (buf_.line_count == POINT_CAPACITY) {
            // A feature longer than the buffer is drawn in pieces that share their end point, so
            // the line goes on without a gap.
            flush(record);
            buf_.line_x[1] = buf_.line_x[POINT_CAPACITY];
            buf_.line_lat[1] = buf_.line_lat[POINT_CAPACITY];
            buf_.line_count = 1;
        }
        ++buf_.line_count;
        buf_.line_x[buf_.line_count] = x;
        buf_.line_lat[buf_.line_count] = lat;
    }

    StrokeBuffer& buffer() { return buf_; }

  private:
    const StrokeSink& sink_;
    StrokeBuffer buf_;
};

}  // namespace

long trace_world_records(const platform::RecordFile& file, const Display& display, real home_lon,
                         const StrokeSink& sink) {
    // The count rounds like the original's integer conversion; a trailing partial record that the
    // rounding counts in cannot be read and is ignored.
    const long count = round_half_even(static_cast<double>(platform::record_file_length(file)) / 6.0);
    StrokeTracer tracer(sink);
    StrokeBuffer& b = tracer.buffer();
    b.draw_colour = class_colour(display, 1);
    b.line_count = 0;
    long r = 1;
    for (; r <= count; ++r) {
        std::uint8_t rec[6];
        if (!platform::record_read(file, r, rec)) break;
        const int16 code = word_at(rec);
        const real lat = static_cast<real>(word_at(rec + 2)) / 60.0f;
        const real x = lon_difference(static_cast<real>(word_at(rec + 4)) / 60.0f, home_lon);
        const real last_x = b.line_x[b.line_count];
        const real last_lat = b.line_lat[b.line_count];

        if (code >= 1000) {
            // A feature start is itself the first point of its feature.
            if (r > 1) tracer.flush(r);
            b.line_count = 0;
            b.draw_colour = class_colour(display, code / 1000);
        } else if (std::fabs(lat - last_lat) > JUMP_DEG ||
                   (std::fabs(x - last_x) > JUMP_DEG && std::fabs(last_x) < EDGE_ZONE_DEG)) {
            // A jump in latitude, or a long step away from the edges: a new stroke.
            tracer.flush(r);
            b.line_count = 0;
        } else if (std::fabs(x - last_x) > JUMP_DEG) {
            // Near an edge a long step is taken as a crossing: the stroke runs one degree past the
            // edge it was near and starts again one degree past the opposite one, both at the new
            // latitude. A genuine jump near the edge goes the same way; draw_polyline's guard then
            // drops the long segment from the far edge point, so the new stroke in effect starts
            // at the new point.
            const real s = sign_of(last_x);
            tracer.append(s * EDGE_POINT_DEG, lat, r);
            tracer.flush(r);
            b.line_count = 1;
            b.line_x[1] = -s * EDGE_POINT_DEG;
            b.line_lat[1] = lat;
        }
        tracer.append(x, lat, r);
    }
    if (b.line_count > 0) tracer.flush(r - 1);
    return r - 1;
}
