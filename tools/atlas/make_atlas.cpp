// Builds the DX atlas files from cty.dat (Debian's hamradio-files) and the two facts tables beside
// this file. SKYHOP.ATL: every DXCC entity's primary prefix in cty.dat order, each followed by the
// extra prefixes of extra-prefixes.txt that belong to it. PREFIX.ATL: the call-sign series of
// series.txt in table order, each with its entity's position. ALIAS.ATL: cty.dat's alias prefixes
// and exact calls (written "=CALL") of every DXCC entity, where they lead somewhere other than the
// two files above would, with the entity's position and name, or the position of alias-areas.txt.
// Same inputs, same bytes out.
//
//   make_atlas CTY.DAT SERIES.TXT EXTRAS.TXT ALIAS-AREAS.TXT OUTPUT_DIR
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

// An alias prefix or exact call of an entity, as cty.dat lists it after the entity's header.
struct Alias {
    std::string key;  // upper-cased; "=CALL" for an exact call
    std::size_t entity = 0;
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
// The overrides an alias may carry, (CQ zone) [ITU zone] <lat/lon> {continent} ~UTC offset~, are
// cut off: the atlas keeps where a call is, and cty.dat's positions are the entity's.
std::string alias_key(const std::string& item) {
    const auto end = item.find_first_of("([<{~");
    return upper(trim(item.substr(0, end)));
}

std::vector<Entity> read_cty(const std::string& path, std::vector<Alias>* aliases = nullptr) {
    std::vector<Entity> entities;
    std::istringstream in(read_file(path));
    std::string line;
    bool dxcc = false;  // the alias lines being read belong to a DXCC entity
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        if (std::isspace(static_cast<unsigned char>(line[0]))) {
            if (!dxcc || aliases == nullptr) continue;
            std::istringstream items(line);
            std::string item;
            while (std::getline(items, item, ',')) {
                const auto semicolon = item.find(';');
                if (semicolon != std::string::npos) item.erase(semicolon);
                const std::string key = alias_key(item);
                if (!key.empty() && key != "=") aliases->push_back({key, entities.size() - 1});
            }
            continue;
        }
        std::vector<std::string> fields;
        std::string field;
        std::istringstream parts(line);
        while (std::getline(parts, field, ':')) fields.push_back(trim(field));
        if (fields.size() < 8) fail("short cty.dat header: " + line);
        if (fields[7].empty()) fail("cty.dat header without a prefix: " + line);
        dxcc = fields[7][0] != '*';
        if (!dxcc) continue;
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
    if (argc != 6) fail("usage: make_atlas CTY.DAT SERIES.TXT EXTRAS.TXT ALIAS-AREAS.TXT OUTPUT_DIR");
    std::vector<Alias> aliases;
    const std::vector<Entity> entities = read_cty(argv[1], &aliases);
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
    // Every SKYHOP.ATL prefix with the entity it stands for, for the aliases' test below.
    std::map<std::string, std::size_t> atlas_entity;
    for (std::size_t i = 0; i < entities.size(); ++i) {
        const Entity& e = entities[i];
        atlas += record(e.prefix, e.lat_deg, e.lon_west_deg, e.name);
        atlas_entity.emplace(e.prefix, i);
        ++atlas_records;
        for (const Extra& x : extras_after[e.prefix]) {
            atlas_entity.emplace(x.prefix, i);
            const double lat = x.lat == "=" ? e.lat_deg : hemisphere_degrees(x.lat, 'N', 'S');
            const double lon = x.lon == "=" ? e.lon_west_deg : hemisphere_degrees(x.lon, 'W', 'E');
            atlas += record(x.prefix, lat, lon, x.name);
            ++atlas_records;
        }
    }

    std::string ranges;
    std::size_t range_records = 0;
    std::vector<std::pair<std::pair<std::string, std::string>, std::size_t>> range_entity;
    for (const auto& row : read_table(argv[2], 4)) {
        if (row[0].size() != 2 || row[1].size() != 2)
            fail("range ends must be two characters: " + row[0] + " " + row[1]);
        if (upper(row[0]) > upper(row[1])) fail("range " + row[0] + "--" + row[1] + " runs backwards");
        const Entity& e = find_entity(index, entities, row[2]);
        ranges += record(upper(row[0]) + "--" + upper(row[1]), e.lat_deg, e.lon_west_deg, row[3]);
        range_entity.push_back({{upper(row[0]), upper(row[1])}, index.at(e.prefix)});
        ++range_records;
    }

    // The entity the two files above give a call by the longest SKYHOP.ATL prefix leading it, else by
    // the first range holding its series; entities.size() when neither does.
    const auto entity_today = [&](const std::string& call) {
        for (std::size_t length = call.size(); length > 0; --length) {
            const auto it = atlas_entity.find(call.substr(0, length));
            if (it != atlas_entity.end()) return it->second;
        }
        const std::string series = call.substr(0, 2);
        for (const auto& [ends, entity] : range_entity)
            if (ends.first <= series && series <= ends.second) return entity;
        return entities.size();
    };

    // Call areas cty.dat has no position for, each at its main city.
    std::map<std::string, Extra> areas;
    for (const auto& row : read_table(argv[4], 5)) {
        Extra x{upper(row[0]), upper(row[1]), row[2], row[3], row[4]};
        find_entity(index, entities, x.after);
        if (!areas.emplace(x.prefix, x).second) fail("alias area " + x.prefix + " is listed twice");
    }

    // An alias is kept where it leads to another entity than the two files do (UA0 to Asiatic
    // Russia, not European; =3Y0J to Bouvet, not Norway), or to an area of alias-areas.txt; the
    // rest would only give the entity's centre where the files give a call area. The first of
    // equal keys is kept, in cty.dat order.
    std::string alias_text;
    std::size_t alias_records = 0;
    std::map<std::string, bool> alias_seen;
    for (const Alias& a : aliases) {
        if (!alias_seen.emplace(a.key, true).second) continue;
        const Entity& e = entities[a.entity];
        const auto area = areas.find(a.key);
        if (area != areas.end()) {
            if (upper(area->second.after) != e.prefix)
                fail("alias area " + a.key + " belongs to " + e.prefix + " in cty.dat, not " + area->second.after);
            alias_text += record(a.key, hemisphere_degrees(area->second.lat, 'N', 'S'),
                                 hemisphere_degrees(area->second.lon, 'W', 'E'), area->second.name);
            ++alias_records;
            continue;
        }
        const std::string call = a.key[0] == '=' ? a.key.substr(1) : a.key;
        if (entity_today(call) == a.entity) continue;
        alias_text += record(a.key, e.lat_deg, e.lon_west_deg, e.name);
        ++alias_records;
    }
    for (const auto& [key, area] : areas)
        if (!alias_seen.count(key)) fail("alias area " + key + " is no alias in cty.dat");

    if (atlas_records > TABLE_CAPACITY) fail("SKYHOP.ATL would hold more than 500 records");
    if (range_records > TABLE_CAPACITY) fail("PREFIX.ATL would hold more than 500 records");
    const std::filesystem::path out_dir = argv[5];
    write_file(out_dir / "SKYHOP.ATL", atlas);
    write_file(out_dir / "PREFIX.ATL", ranges);
    write_file(out_dir / "ALIAS.ATL", alias_text);
    std::cout << "SKYHOP.ATL: " << atlas_records << " records, PREFIX.ATL: " << range_records
              << " records, ALIAS.ATL: " << alias_records << " records\n";
    return 0;
}
