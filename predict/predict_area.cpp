// skyhop-predict's area and 24-hour forms: the area prediction as CSV and JSON, and the band x hour
// grid. Like the one-path forms, one list of columns drives the CSV header, the JSON keys and the
// values.
#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>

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
const AreaColumn AREA_COLUMNS[] = {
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
const AreaBandColumn AREA_BAND_COLUMNS[] = {
    {"prcv", false, [](const AreaCell& c, int b) { return c.prcv_db[static_cast<std::size_t>(b)]; }},
    {"open", true, [](const AreaCell& c, int b) { return c.open(b) ? real(1) : real(0); }},
};

void append_value(std::string& text, bool whole, real value) {
    if (whole)
        text += std::to_string(std::lround(value));
    else
        append_fixed4(text, value);
}

template <typename Visit>
void each_cell(const AreaResult& area, Visit visit) {
    for (int row = 0; row < area.grid.rows; ++row)
        for (int column = 0; column < area.grid.columns; ++column)
            visit(AreaRow{area.grid.lat_deg(row), area.grid.lon_east_deg(column), &area.at(row, column)});
}

// A cell's band reliability at the cell's own MUF and LUF, printed with two decimals.
void append_rel(std::string& text, const AreaReliability& rel, const AreaCell& cell, int band) {
    const auto b = static_cast<std::size_t>(band);
    append_fixed(
        text, band_reliability(rel.freq_mhz[b], cell.muf, cell.luf, cell.prcv_db[b], rel.mode, rel.noise).reliability,
        0, 2);
}

// The class characters of the grid, closed to strong.
constexpr char CLASS_MARK[4] = {'.', '-', '+', '#'};

}  // namespace

void print_area_csv(std::ostream& out, const AreaResult& area, const AreaReliability* rel) {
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
    std::string line;
    each_cell(area, [&](const AreaRow& r) {
        line.clear();
        for (const AreaColumn& c : AREA_COLUMNS) {
            if (!line.empty()) line += ',';
            append_value(line, c.whole, c.value(r));
        }
        for (int b = 0; b < area.band_count; ++b)
            for (const AreaBandColumn& c : AREA_BAND_COLUMNS) {
                line += ',';
                append_value(line, c.whole, c.value(*r.cell, b));
            }
        if (rel != nullptr)
            for (int b = 0; b < area.band_count; ++b) {
                line += ',';
                append_rel(line, *rel, *r.cell, b);
            }
        line += '\n';
        out << line;
    });
}

void print_area_json(std::ostream& out, const std::string& inputs_json, const AreaResult& area,
                     const AreaReliability* rel) {
    out << "{\n  \"inputs\": " << inputs_json << ",\n  \"grid\": {\"step_deg\": " << fixed4(area.grid.step_deg)
        << ", \"rows\": " << area.grid.rows << ", \"columns\": " << area.grid.columns
        << ", \"utc\": " << fixed4(area.utc) << ", \"long_path\": " << (area.long_path ? "true" : "false")
        << "},\n  \"cells\": [";
    bool first = true;
    std::string text;  // one cell's object, written once
    each_cell(area, [&](const AreaRow& r) {
        text = first ? "\n    {" : ",\n    {";
        first = false;
        for (const AreaColumn& c : AREA_COLUMNS) {
            ((text += '"') += c.name) += "\": ";
            append_value(text, c.whole, c.value(r));
            text += ", ";
        }
        text += "\"bands\": [";
        for (int b = 0; b < area.band_count; ++b) {
            const char* sep = "";
            text += b ? ", {" : "{";
            for (const AreaBandColumn& c : AREA_BAND_COLUMNS) {
                (((text += sep) += '"') += c.name) += "\": ";
                append_value(text, c.whole, c.value(*r.cell, b));
                sep = ", ";
            }
            if (rel != nullptr) {
                text += ", \"rel\": ";
                append_rel(text, *rel, *r.cell, b);
            }
            text += '}';
        }
        text += "]}";
        out << text;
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
