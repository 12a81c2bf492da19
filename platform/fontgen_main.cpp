// Build-time tool: turns the console PSF fonts (gzip-compressed PSF1 or PSF2, 8 pixels wide) into a
// C++ source with one glyph table per cell height, indexed by Latin-1 code through the font's own
// Unicode table. Usage: skyhop_fontgen OUT.cpp FONT8.psf.gz FONT14.psf.gz FONT16.psf.gz
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

bool read_gz(const char* name, std::vector<std::uint8_t>& bytes) {
    gzFile f = gzopen(name, "rb");
    if (f == nullptr) return false;
    std::uint8_t buf[4096];
    int n;
    while ((n = gzread(f, buf, sizeof buf)) > 0) bytes.insert(bytes.end(), buf, buf + n);
    gzclose(f);
    return n == 0;
}

struct Font {
    int height = 0;
    std::vector<std::vector<std::uint8_t>> glyphs;
    std::map<unsigned, int> by_code_point;
};

unsigned u32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<unsigned>(b[at + 3]) << 24);
}

// A code point keeps the first glyph that names it; the tables list some code points twice.
void map_code_point(Font& font, unsigned cp, int g) {
    if (!font.by_code_point.count(cp)) font.by_code_point[cp] = g;
}

// Unicode table: 16-bit entries per glyph, 0xFFFE starts a sequence, 0xFFFF ends
void read_psf1_unicode(const std::vector<std::uint8_t>& b, std::size_t at, int count, Font& font) {
    int g = 0;
    bool in_sequence = false;
    for (; at + 1 < b.size() && g < count; at += 2) {
        const unsigned v = b[at] | (b[at + 1] << 8);
        if (v == 0xFFFF) {
            ++g;
            in_sequence = false;
        } else if (v == 0xFFFE)
            in_sequence = true;
        else if (!in_sequence)
            map_code_point(font, v, g);
    }
}

bool parse_psf1(const std::vector<std::uint8_t>& b, Font& font, std::string& error) {
    const int count = (b[2] & 1) ? 512 : 256;
    font.height = b[3];
    std::size_t at = 4;
    if (b.size() < at + static_cast<std::size_t>(count) * font.height) return error = "short PSF1 file", false;
    for (int g = 0; g < count; ++g, at += font.height)
        font.glyphs.emplace_back(b.begin() + at, b.begin() + at + font.height);
    if (b[2] & 2) read_psf1_unicode(b, at, count, font);
    return true;
}

// One UTF-8 character from at, which is left past it; a character cut short by the file's end
// keeps the bits that were there.
unsigned read_utf8(const std::vector<std::uint8_t>& b, std::size_t& at) {
    const std::uint8_t c = b[at];
    unsigned cp = 0;
    int extra = 0;
    if (c < 0x80)
        cp = c;
    else if ((c & 0xE0) == 0xC0) {
        cp = c & 0x1F;
        extra = 1;
    } else if ((c & 0xF0) == 0xE0) {
        cp = c & 0x0F;
        extra = 2;
    } else {
        cp = c & 0x07;
        extra = 3;
    }
    ++at;
    for (int i = 0; i < extra && at < b.size(); ++i, ++at) cp = (cp << 6) | (b[at] & 0x3F);
    return cp;
}

// UTF-8 table: 0xFF ends a glyph's entry, 0xFE starts a sequence
void read_psf2_unicode(const std::vector<std::uint8_t>& b, std::size_t at, unsigned count, Font& font) {
    unsigned g = 0;
    bool in_sequence = false;
    while (at < b.size() && g < count) {
        const std::uint8_t c = b[at];
        if (c == 0xFF) {
            ++g;
            in_sequence = false;
            ++at;
            continue;
        }
        if (c == 0xFE) {
            in_sequence = true;
            ++at;
            continue;
        }
        const unsigned cp = read_utf8(b, at);
        if (!in_sequence) map_code_point(font, cp, static_cast<int>(g));
    }
}

bool parse_psf2(const std::vector<std::uint8_t>& b, Font& font, std::string& error) {
    const unsigned header = u32(b, 8), flags = u32(b, 12), count = u32(b, 16), size = u32(b, 20);
    font.height = static_cast<int>(u32(b, 24));
    const unsigned width = u32(b, 28);
    if (width != 8 || size != static_cast<unsigned>(font.height))
        return error = "PSF2 font is not 8 pixels wide", false;
    std::size_t at = header;
    if (b.size() < at + static_cast<std::size_t>(count) * size) return error = "short PSF2 file", false;
    for (unsigned g = 0; g < count; ++g, at += size) font.glyphs.emplace_back(b.begin() + at, b.begin() + at + size);
    if (flags & 1) read_psf2_unicode(b, at, count, font);
    return true;
}

bool parse_psf(const std::vector<std::uint8_t>& b, Font& font, std::string& error) {
    if (b.size() >= 4 && b[0] == 0x36 && b[1] == 0x04) return parse_psf1(b, font, error);
    if (b.size() >= 32 && u32(b, 0) == 0x864AB572u) return parse_psf2(b, font, error);
    return error = "not a PSF font", false;
}

// The glyph for a Latin-1 code: the font's own glyph for that code point; control codes and code
// points the font lacks show as blank cells.
int glyph_index(const Font& font, unsigned code) {
    if (font.by_code_point.empty()) return code < font.glyphs.size() ? static_cast<int>(code) : -1;
    if (code < 32 || (code >= 0x7F && code < 0xA0)) return -1;
    auto it = font.by_code_point.find(code);
    return it == font.by_code_point.end() ? -1 : it->second;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s OUT.cpp FONT8 FONT14 FONT16\n", argv[0]);
        return 2;
    }
    const int heights[3] = {8, 14, 16};
    const char* names[3] = {"FONT_8", "FONT_14", "FONT_16"};
    std::string out =
        "// Generated at build time from the console PSF fonts; do not edit.\n"
        "#include <cstdint>\n\nnamespace platform::detail {\n";
    for (int f = 0; f < 3; ++f) {
        std::vector<std::uint8_t> bytes;
        if (!read_gz(argv[2 + f], bytes)) {
            std::fprintf(stderr, "skyhop_fontgen: cannot read %s\n", argv[2 + f]);
            return 1;
        }
        Font font;
        std::string error;
        if (!parse_psf(bytes, font, error)) {
            std::fprintf(stderr, "skyhop_fontgen: %s: %s\n", argv[2 + f], error.c_str());
            return 1;
        }
        if (font.height != heights[f]) {
            std::fprintf(stderr, "skyhop_fontgen: %s is %d pixels high, %d wanted\n", argv[2 + f], font.height,
                         heights[f]);
            return 1;
        }
        out += "extern const std::uint8_t " + std::string(names[f]) + "[256][" + std::to_string(heights[f]) + "];\n";
        out += "const std::uint8_t " + std::string(names[f]) + "[256][" + std::to_string(heights[f]) + "] = {\n";
        for (unsigned code = 0; code < 256; ++code) {
            const int g = glyph_index(font, code);
            out += "  {";
            for (int r = 0; r < heights[f]; ++r) {
                const unsigned v = g < 0 ? 0 : font.glyphs[g][r];
                out += std::to_string(v) + (r + 1 < heights[f] ? "," : "");
            }
            out += "},\n";
        }
        out += "};\n";
    }
    out += "}  // namespace platform::detail\n";
    const std::string tmp = std::string(argv[1]) + ".tmp";
    {
        std::ofstream o(tmp, std::ios::binary);
        o << out;
        if (!o) {
            std::fprintf(stderr, "skyhop_fontgen: cannot write %s\n", tmp.c_str());
            return 1;
        }
    }
    return std::rename(tmp.c_str(), argv[1]) == 0 ? 0 : 1;
}
