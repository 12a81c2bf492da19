// skyhop-predict's area and 24-hour forms: the area prediction as CSV and JSON, and the band x hour
// grid. Like the one-path forms, one list of columns drives the CSV header, the JSON keys and the
// values.
#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <mutex>
#include <ostream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "core/json.h"
#include "engine/coverage.h"
#include "predict/predict_forms.h"

namespace predict_forms {

namespace {

// One cell of the area with the centre it was predicted for.
struct AreaRow {
    real lat = 0, lon = 0;
    const AreaCell* cell = nullptr;
};

struct AreaColumn {
    const char* name;
    bool whole;
    real (*value)(const AreaRow&);
};
constexpr AreaColumn AREA_COLUMNS[] = {
    {"lat", false, [](const AreaRow& r) { return r.lat; }},
    {"lon", false, [](const AreaRow& r) { return r.lon; }},
    {"range_km", false, [](const AreaRow& r) { return r.cell->range_km; }},
    {"azimuth_deg", false, [](const AreaRow& r) { return r.cell->azimuth_deg; }},
    {"hops", true, [](const AreaRow& r) { return static_cast<real>(r.cell->hops); }},
    {"muf", false, [](const AreaRow& r) { return r.cell->muf; }},
    {"luf", false, [](const AreaRow& r) { return r.cell->luf; }},
    {"e_cutoff", false, [](const AreaRow& r) { return r.cell->e_cutoff; }},
};
// A band's columns, named with the band's number from 1 as the one-path CSV names them.
struct AreaBandColumn {
    const char* name;
    bool whole;
    real (*value)(const AreaCell&, int band);
};
constexpr AreaBandColumn AREA_BAND_COLUMNS[] = {
    {"prcv", false, [](const AreaCell& c, int b) { return c.prcv_db[static_cast<std::size_t>(b)]; }},
    {"open", true, [](const AreaCell& c, int b) { return c.open(b) ? real(1) : real(0); }},
};

void append_value(std::string& text, bool whole, real value) {
    char digits[FIXED_TEXT_MAX];
    text.append(digits,
                static_cast<std::size_t>((whole ? put_whole(digits, value) : put_fixed(digits, value, 4)) - digits));
}

// A cell's band reliability at the cell's own MUF and LUF, printed with two decimals.
real reliability(const AreaReliability& rel, const AreaCell& cell, int band) {
    const auto b = static_cast<std::size_t>(band);
    return band_reliability(rel.freq_mhz[b], cell.muf, cell.luf, cell.prcv_db[b], rel.mode, rel.noise).reliability;
}

void append_rel(std::string& text, const AreaReliability& rel, const AreaCell& cell, int band) {
    append_fixed(text, reliability(rel, cell, band), 0, 2);
}

// A JSON member of a column: whole columns as integers, the rest with 4 decimals.
void json_value(JsonObject& object, const char* name, bool whole, real value) {
    if (whole)
        object.whole(name, std::lround(value));
    else
        object.number(name, value, 4);
}

// The area's text in blocks of rows, formatted on `threads` workers and written in order, each
// block as soon as it and those before it are done: on 15 cores the text of a 1-degree map took
// as long as its prediction when one thread formatted it. format(first_row, end_row, text)
// appends the rows' text. The calling thread writes, and formats a block itself whenever the next
// one to write is not done, so a system that refuses every thread still gets its output.
template <typename Format>
void write_rows(std::ostream& out, int rows, unsigned threads, Format format) {
    if (threads <= 1 || rows <= 1) {
        std::string text;
        for (int row = 0; row < rows; ++row) {
            text.clear();
            format(row, row + 1, text);
            out << text;
        }
        return;
    }
    // Four blocks a thread: a slow block (the polar rows are shorter paths) does not idle the rest.
    const int per_block = std::max(1, rows / static_cast<int>(threads * 4));
    const auto count = static_cast<std::size_t>((rows + per_block - 1) / per_block);
    struct Shared {
        std::mutex lock;
        std::condition_variable done_one;
        std::size_t next = 0;  // the next block to format
        std::vector<std::string> texts;
        std::vector<char> done;
        std::exception_ptr fault;
    } shared;
    shared.texts.resize(count);
    shared.done.assign(count, 0);
    // Formats the next block not yet taken; false when every block is taken.
    auto format_one = [&]() {
        std::size_t block = 0;
        {
            const std::lock_guard<std::mutex> hold(shared.lock);
            if (shared.next >= count) return false;
            block = shared.next++;
        }
        std::string text;
        try {
            const int first = static_cast<int>(block) * per_block;
            format(first, std::min(rows, first + per_block), text);
        } catch (...) {
            const std::lock_guard<std::mutex> hold(shared.lock);
            if (!shared.fault) shared.fault = std::current_exception();
        }
        const std::lock_guard<std::mutex> hold(shared.lock);
        shared.texts[block] = std::move(text);
        shared.done[block] = 1;
        shared.done_one.notify_all();
        return true;
    };
    std::vector<std::thread> workers;
    for (unsigned t = 1; t < threads && t < count; ++t) {
        try {
            workers.emplace_back([&format_one] {
                while (format_one()) {
                }
            });
        } catch (const std::system_error&) {
            break;  // out of threads: the calling thread does the rest
        }
    }
    for (std::size_t block = 0; block < count; ++block) {
        std::unique_lock<std::mutex> hold(shared.lock);
        while (!shared.done[block]) {
            if (shared.next < count) {
                hold.unlock();
                format_one();
                hold.lock();
            } else {
                shared.done_one.wait(hold);
            }
        }
        const std::string text = std::move(shared.texts[block]);
        hold.unlock();
        if (!shared.fault) out << text;
    }
    for (std::thread& w : workers) w.join();
    if (shared.fault) std::rethrow_exception(shared.fault);
}

// The class characters of the grid, closed to strong.
constexpr char CLASS_MARK[4] = {'.', '-', '+', '#'};

}  // namespace

void print_area_csv(std::ostream& out, const AreaResult& area, const AreaReliability* rel, unsigned threads) {
    const char* sep = "";
    for (const AreaColumn& c : AREA_COLUMNS) {
        out << sep << c.name;
        sep = ",";
    }
    for (int b = 1; b <= area.band_count; ++b)
        for (const AreaBandColumn& c : AREA_BAND_COLUMNS) out << ',' << c.name << b;
    if (rel != nullptr)
        for (int b = 1; b <= area.band_count; ++b) out << ",rel" << b;
    out << '\n';
    const auto columns = static_cast<std::size_t>(area.grid.columns);
    write_rows(out, area.grid.rows, threads, [&](int first, int end, std::string& text) {
        text.reserve(static_cast<std::size_t>(end - first) * columns *
                     (72 + 24 * static_cast<std::size_t>(area.band_count)));
        for (int row = first; row < end; ++row)
            for (int column = 0; column < area.grid.columns; ++column) {
                const AreaRow r{area.grid.lat_deg(row), area.grid.lon_east_deg(column), &area.at(row, column)};
                bool first_value = true;
                for (const AreaColumn& c : AREA_COLUMNS) {
                    if (!first_value) text += ',';
                    first_value = false;
                    append_value(text, c.whole, c.value(r));
                }
                for (int b = 0; b < area.band_count; ++b)
                    for (const AreaBandColumn& c : AREA_BAND_COLUMNS) {
                        text += ',';
                        append_value(text, c.whole, c.value(*r.cell, b));
                    }
                if (rel != nullptr)
                    for (int b = 0; b < area.band_count; ++b) {
                        text += ',';
                        append_rel(text, *rel, *r.cell, b);
                    }
                text += '\n';
            }
    });
}

void print_area_json(std::ostream& out, const std::string& inputs_json, const AreaResult& area,
                     const AreaReliability* rel, unsigned threads) {
    out << "{\n  \"inputs\": " << inputs_json << ",\n  \"grid\": "
        << JsonObject(JSON_SPACED)
               .number("step_deg", area.grid.step_deg, 4)
               .whole("rows", area.grid.rows)
               .whole("columns", area.grid.columns)
               .number("utc", area.utc, 4)
               .flag("long_path", area.long_path)
               .done()
        << ",\n  \"cells\": [";
    const auto columns = static_cast<std::size_t>(area.grid.columns);
    write_rows(out, area.grid.rows, threads, [&](int first, int end, std::string& text) {
        text.reserve(static_cast<std::size_t>(end - first) * columns *
                     (150 + 60 * static_cast<std::size_t>(area.band_count)));
        // A cell's object and its bands' objects, reused from cell to cell.
        JsonObject cell(JSON_SPACED), band(JSON_SPACED);
        for (int row = first; row < end; ++row)
            for (int column = 0; column < area.grid.columns; ++column) {
                const AreaRow r{area.grid.lat_deg(row), area.grid.lon_east_deg(column), &area.at(row, column)};
                cell.reset();
                for (const AreaColumn& c : AREA_COLUMNS) json_value(cell, c.name, c.whole, c.value(r));
                std::string& bands = cell.name("bands") += '[';
                for (int b = 0; b < area.band_count; ++b) {
                    band.reset();
                    for (const AreaBandColumn& c : AREA_BAND_COLUMNS)
                        json_value(band, c.name, c.whole, c.value(*r.cell, b));
                    if (rel != nullptr) band.number("rel", reliability(*rel, *r.cell, b), 2);
                    if (b) bands += ", ";
                    band.append_to(bands);
                }
                bands += ']';
                text += row == 0 && column == 0 ? "\n    " : ",\n    ";
                cell.append_to(text);
            }
    });
    out << "\n  ]\n}\n";
}

void print_band_hour_grid(std::ostream& out, const DayPlotRequest& day) {
    // A row's label: "14.20 MHz 20m" in 16 columns; each hour a 3-column cell, right-aligned.
    auto label = [](std::string text) {
        text.resize(16, ' ');
        return text;
    };
    auto trimmed = [&out](std::string line) {
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out << line << '\n';
    };
    std::string line = label("UTC");
    for (int h = 0; h < 24; ++h) line += (h < 10 ? " 0" : " ") + std::to_string(h);
    trimmed(line);
    for (const DayPlotBand& band : day.bands) {
        line = label(fixed(band.freq_mhz, 6, 2) + " MHz " + metre_band_label(band.freq_mhz));
        for (const SignalClass c : band.hours) (line += "  ") += CLASS_MARK[static_cast<int>(c)];
        trimmed(line);
    }
    const std::pair<const char*, const std::array<real, 25>*> curves[] = {{"MUF MHz", &day.muf}, {"LUF MHz", &day.luf}};
    for (const auto& [name, values] : curves) {
        line = label(name);
        for (int h = 0; h < 24; ++h) line += fixed((*values)[static_cast<std::size_t>(h)], 3, 0);
        trimmed(line);
    }
    const ClassLegend legend = class_legend(day.rule);
    out << "\nClasses by " << legend.rule << ":\n";
    if (day.rule.by_reliability) {
        out << ". closed: " << legend.spans[0] << "   - weak: " << legend.spans[1] << "   + fair: " << legend.spans[2]
            << "   # strong: " << legend.spans[3] << '\n';
        return;
    }
    out << ". closed: not open (Prcv -20 dB or less, or outside 0.8 x LUF .. 1.2 x MUF)\n"
        << "- weak: Prcv " << legend.spans[1] << "   + fair: " << legend.spans[2] << "   # strong: " << legend.spans[3]
        << " (dB above 0.5 uV in 50 ohms)\n";
}

}  // namespace predict_forms
