// Builds the DX atlas files from cty.dat (Debian's hamradio-files) and the two facts tables beside
// this file. SKYHOP.ATL: every DXCC entity's primary prefix in cty.dat order, each followed by the
// extra prefixes of extra-prefixes.txt that belong to it. PREFIX.ATL: the call-sign series of
// series.txt in table order, each with its entity's position. Same inputs, same bytes out.
//
//   make_atlas CTY.DAT SERIES.TXT EXTRAS.TXT OUTPUT_DIR
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The program reads at most this many records of each file; more would be silently lost.
constexpr std::size_t TABLE_CAPACITY = 500;

struct Entity {
    std::string prefix;       // upper-cased primary prefix
    std::string name;         // comma-free
    double lat_deg = 0;       // north positive
    double lon_west_deg = 0;  // west positive, as cty.dat and the atlas files hold it
};

struct Extra {
    std::string prefix, after;
    std::string lat, lon;  // "=" or degrees with a hemisphere letter
    std::string name;
};

[[noreturn]] void fail(const std::string& what) {
    std::cerr << "make_atlas: " << what << "\n";
    std::exit(1);
}

std::string trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return "";
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// A comma ends a text item in the atlas files ("Juan de Nova, Europa" would become a name and a
// stray record), and a double quote would open a quoted item, so both are replaced.
std::string atlas_text(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ',') {
            out += " &";
            if (i + 1 < text.size() && text[i + 1] != ' ') out += ' ';
        } else if (text[i] == '"') {
            out += '\'';
        } else {
            out += text[i];
        }
    }
    return trim(out);
}

double parse_number(const std::string& text, const std::string& where) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0') fail("not a number: \"" + text + "\" in " + where);
    return value;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) fail("cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// cty.dat: a header line "name: cq: itu: cont: lat: lon: utc: prefix:" per entity, followed by
// indented alias lines. A prefix starting with '*' is a WAE-only entity, not a DXCC one.
std::vector<Entity> read_cty(const std::string& path) {
    std::vector<Entity> entities;
    std::istringstream in(read_file(path));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || std::isspace(static_cast<unsigned char>(line[0]))) continue;
        std::vector<std::string> fields;
        std::string field;
        std::istringstream parts(line);
        while (std::getline(parts, field, ':')) fields.push_back(trim(field));
        if (fields.size() < 8) fail("short cty.dat header: " + line);
        if (fields[7].empty()) fail("cty.dat header without a prefix: " + line);
        if (fields[7][0] == '*') continue;
        Entity e;
        e.prefix = upper(fields[7]);
        e.name = atlas_text(fields[0]);
        e.lat_deg = parse_number(fields[4], "cty.dat latitude of " + fields[0]);
        e.lon_west_deg = parse_number(fields[5], "cty.dat longitude of " + fields[0]);
        entities.push_back(e);
    }
    if (entities.empty()) fail("no entities in " + path);
    return entities;
}

// Facts tables: blank lines and lines starting with '#' are comments; the last column (the name)
// runs to the end of the line.
std::vector<std::vector<std::string>> read_table(const std::string& path, std::size_t columns) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(read_file(path));
    std::string line;
    int line_number = 0;
    while (std::getline(in, line)) {
        ++line_number;
        line = trim(line);
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::vector<std::string> row(columns);
        for (std::size_t i = 0; i + 1 < columns; ++i) words >> row[i];
        std::getline(words, row[columns - 1]);
        row[columns - 1] = trim(row[columns - 1]);
        if (row[columns - 1].empty()) fail(path + ":" + std::to_string(line_number) + ": too few columns");
        rows.push_back(row);
    }
    return rows;
}

const Entity& find_entity(const std::map<std::string, std::size_t>& index, const std::vector<Entity>& entities,
                          const std::string& prefix) {
    const auto it = index.find(upper(prefix));
    if (it == index.end()) fail("no cty.dat entity with prefix " + prefix);
    return entities[it->second];
}

// "42.36N" is 42.36, "71.06W" is 71.06 (west positive), "35.28S" and "149.13E" negative.
double hemisphere_degrees(const std::string& text, char positive, char negative) {
    if (text.size() < 2) fail("bad position \"" + text + "\"");
    const char h = static_cast<char>(std::toupper(static_cast<unsigned char>(text.back())));
    const double value = parse_number(text.substr(0, text.size() - 1), "position " + text);
    if (h == positive) return value;
    if (h == negative) return -value;
    fail("position \"" + text + "\" needs " + positive + " or " + negative);
}

std::string record(const std::string& first, double lat_deg, double lon_west_deg, const std::string& name) {
    char numbers[64];
    std::snprintf(numbers, sizeof numbers, ",%.2f,%.2f,", lat_deg, lon_west_deg);
    // CR LF line ends, as every text file the program writes itself.
    return first + numbers + atlas_text(name) + "\r\n";
}

void write_file(const std::filesystem::path& path, const std::string& text) {
    const auto temporary = path.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!(out << text) || !out.flush()) fail("cannot write " + temporary);
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) fail("cannot rename " + temporary + ": " + error.message());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) fail("usage: make_atlas CTY.DAT SERIES.TXT EXTRAS.TXT OUTPUT_DIR");
    const std::vector<Entity> entities = read_cty(argv[1]);
    std::map<std::string, std::size_t> index;
    for (std::size_t i = 0; i < entities.size(); ++i) {
        if (!index.emplace(entities[i].prefix, i).second) fail("duplicate cty.dat prefix " + entities[i].prefix);
    }

    std::map<std::string, std::vector<Extra>> extras_after;
    for (const auto& row : read_table(argv[3], 5)) {
        Extra x{upper(row[0]), upper(row[1]), row[2], row[3], row[4]};
        find_entity(index, entities, x.after);
        if (index.count(x.prefix)) fail("extra prefix " + x.prefix + " is a cty.dat entity already");
        extras_after[x.after].push_back(x);
    }

    std::string atlas;
    std::size_t atlas_records = 0;
    for (const Entity& e : entities) {
        atlas += record(e.prefix, e.lat_deg, e.lon_west_deg, e.name);
        ++atlas_records;
        for (const Extra& x : extras_after[e.prefix]) {
            const double lat = x.lat == "=" ? e.lat_deg : hemisphere_degrees(x.lat, 'N', 'S');
            const double lon = x.lon == "=" ? e.lon_west_deg : hemisphere_degrees(x.lon, 'W', 'E');
            atlas += record(x.prefix, lat, lon, x.name);
            ++atlas_records;
        }
    }

    std::string ranges;
    std::size_t range_records = 0;
    for (const auto& row : read_table(argv[2], 4)) {
        if (row[0].size() != 2 || row[1].size() != 2)
            fail("range ends must be two characters: " + row[0] + " " + row[1]);
        if (upper(row[0]) > upper(row[1])) fail("range " + row[0] + "--" + row[1] + " runs backwards");
        const Entity& e = find_entity(index, entities, row[2]);
        ranges += record(upper(row[0]) + "--" + upper(row[1]), e.lat_deg, e.lon_west_deg, row[3]);
        ++range_records;
    }

    if (atlas_records > TABLE_CAPACITY) fail("SKYHOP.ATL would hold more than 500 records");
    if (range_records > TABLE_CAPACITY) fail("PREFIX.ATL would hold more than 500 records");
    const std::filesystem::path out_dir = argv[4];
    write_file(out_dir / "SKYHOP.ATL", atlas);
    write_file(out_dir / "PREFIX.ATL", ranges);
    std::cout << "SKYHOP.ATL: " << atlas_records << " records, PREFIX.ATL: " << range_records << " records\n";
    return 0;
}
