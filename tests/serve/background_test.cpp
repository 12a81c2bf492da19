// HamClock's background maps as the client reads them: the file names it asks for, a zlib stream
// holding a 16-bit top-down BMP whose header passes the client's checks, seas and lands where they
// are, the night map at half brightness, the sizes it zooms to, and why the other styles are not
// served.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "serve/background.h"
#include "serve/command.h"
#include "serve/hamclock.h"
#include "serve/routes.h"
#include "shipped_service.h"

namespace {

using serve_test::parsed_request;
using serve_test::shipped_service;

// Each call starts with an empty ResponseCache, so no reply can be one that an earlier call left
// there. The service is the shared one, so maps it has already drawn carry over from test to test.
serve::Response answer(const std::string& target, const std::string& method = "GET") {
    serve::ResponseCache cache;
    return serve::route_request(shipped_service(), parsed_request(target, method), cache);
}

// Copies four bytes in the host's own order, which gives the BMP's little-endian value on a
// little-endian host. There is no bounds check: at + 4 must not pass the end of b.
std::uint32_t le32(const std::string& b, std::size_t at) {
    std::uint32_t v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

// What the client's BMP reader checks before it shows a map: "BM", the file size against the pixel
// offset and the padded rows, planes 1, 16 bits, compression 0 or 3, the width and a negative
// (top-down) height of the zoomed map.
void expect_client_accepts(const std::string& bmp, int width, int height, const std::string& label) {
    // Guards the fixed-offset reads below, which reach byte 33. A failed ASSERT leaves only this
    // helper, so the calling test goes on.
    ASSERT_GE(bmp.size(), 54U) << label;
    EXPECT_EQ(bmp.substr(0, 2), "BM") << label;
    const std::uint32_t pix_start = le32(bmp, 10);
    // The cast to int brings back the sign of a top-down height: 0xFFFFFEB6 reads as -330.
    const int w = static_cast<int>(le32(bmp, 18)), h = static_cast<int>(le32(bmp, 22));
    const int bpp = static_cast<unsigned char>(bmp[28]) | (static_cast<unsigned char>(bmp[29]) << 8);
    // Rounds the row's bits up to whole 32-bit words: 660 pixels give (10560 + 31) / 32 = 330
    // words, or 1320 bytes. That is exactly 660 * 2, so the padding check below expects 0; an odd
    // width would need two more bytes.
    const int row = 4 * ((bpp * w + 31) / 32);
    EXPECT_EQ(le32(bmp, 14), 108U) << label;  // BITMAPV4HEADER
    EXPECT_EQ(w, width) << label;
    EXPECT_EQ(-h, height) << label;
    EXPECT_EQ(bpp, 16) << label;
    EXPECT_EQ(row - w * 2, 0) << label;  // no row padding
    EXPECT_EQ(le32(bmp, 2), pix_start + static_cast<std::uint32_t>(row) * static_cast<std::uint32_t>(height)) << label;
    EXPECT_EQ(bmp.size(), le32(bmp, 2)) << label;
    const std::uint32_t compression = le32(bmp, 30);
    EXPECT_TRUE(compression == 0 || compression == 3) << label;
}

std::string inflated(const std::string& z) {
    // Zeroing leaves the allocator hooks and next_in null, which inflateInit reads to choose its
    // default allocator.
    z_stream s{};
    EXPECT_EQ(inflateInit(&s), Z_OK);
    std::string out;
    char chunk[1 << 16];
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(z.data()));
    s.avail_in = static_cast<uInt>(z.size());
    int rc = Z_OK;
    // Z_OK means there is more to do. A stream cut short ends in Z_BUF_ERROR once no progress is
    // possible, so the loop cannot spin, and the check after it fails.
    while (rc == Z_OK) {
        s.next_out = reinterpret_cast<Bytef*>(chunk);
        s.avail_out = sizeof chunk;
        rc = inflate(&s, Z_NO_FLUSH);
        out.append(chunk, sizeof chunk - s.avail_out);
    }
    EXPECT_EQ(rc, Z_STREAM_END);
    inflateEnd(&s);
    return out;
}

// Column 0 is 180 W and row 0 the north edge. At 660 x 330, latitude 23 and longitude 10 fall on x
// = 348, y = 122, which is (122 * 660 + 348) * 2 = 161736 bytes past the pixel offset. Latitude
// must stay above -90 and longitude below 180, or the index leaves the map.
std::uint16_t pixel_at(const std::string& bmp, int width, int height, double lat, double lon_east) {
    const int x = static_cast<int>((lon_east + 180.0) / 360.0 * width);
    const int y = static_cast<int>((90.0 - lat) / 180.0 * height);
    const std::size_t at =
        le32(bmp, 10) +
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 2;
    // Without the unsigned casts a byte of 0x80 or more could sign-extend and set the high bits of
    // the result.
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bmp[at]) |
                                      (static_cast<unsigned char>(bmp[at + 1]) << 8));
}

// Sea where the day map's blue is.
bool blue(std::uint16_t p) {
    const int r = p >> 11, g = (p >> 5) & 63, b = p & 31;
    // Red and blue have 5 bits and green 6, so doubling puts them on green's scale. Blue must lead
    // red by more than 4 steps: with red 10 and green 20, blue 15 passes (30 > 28) and 14 does
    // not.
    return b * 2 > r * 2 + 8 && b * 2 > g;
}

TEST(BackgroundMaps, TheCountriesPairAtEachZoomPassesTheClientsChecksWithSeasAndLandsInPlace) {
    // Both answers appear in the table, so a map of one colour fails.
    const struct {
        double lat, lon_east;
        bool sea;
        const char* where;
    } places[] = {
        {0, -30, true, "mid-Atlantic"},
        {-40, -120, true, "south Pacific"},
        {-30, 80, true, "Indian Ocean"},
        {35, 18, true, "Mediterranean"},
        {42, 50.5, true, "Caspian"},
        {23, 10, false, "Sahara"},
        {-25, 134, false, "central Australia"},
        {55, 90, false, "Siberia"},
        {40, -100, false, "Kansas"},
        {-10, -55, false, "Amazon"},
        {-85, 0, false, "Antarctica"},
    };
    for (int zoom = 1; zoom <= 4; ++zoom) {
        const int width = 660 * zoom, height = 330 * zoom;
        const std::string size = std::to_string(width) + "x" + std::to_string(height);
        const serve::Response day = answer("/ham/HamClock/maps/map-D-" + size + "-Countries.bmp.z");
        const serve::Response night = answer("/ham/HamClock/maps/map-N-" + size + "-Countries.bmp.z");
        // Stops here on an error reply, whose text would not inflate.
        ASSERT_EQ(day.status, 200) << size << ": " << day.body;
        ASSERT_EQ(night.status, 200) << size << ": " << night.body;
        EXPECT_EQ(day.content_type, "application/octet-stream");
        const std::string d = inflated(day.body), n = inflated(night.body);
        expect_client_accepts(d, width, height, "day " + size);
        expect_client_accepts(n, width, height, "night " + size);
        // Only the day map is sampled: blue() has a fixed margin that halving can undo, as red 10
        // and blue 15 become 5 and 7.
        for (const auto& place : places)
            EXPECT_EQ(blue(pixel_at(d, width, height, place.lat, place.lon_east)), place.sea)
                << place.where << " at " << size;
        // The night map is the day map at half brightness, pixel for pixel.
        ASSERT_EQ(d.size(), n.size());
        // Ends at the first mismatch, so a wrong map gives one failure instead of one per pixel.
        bool halved = true;
        for (std::size_t i = le32(d, 10); i + 1 < d.size() && halved; i += 2) {
            const auto p = static_cast<std::uint16_t>(static_cast<unsigned char>(d[i]) |
                                                      (static_cast<unsigned char>(d[i + 1]) << 8));
            const auto q = static_cast<std::uint16_t>(static_cast<unsigned char>(n[i]) |
                                                      (static_cast<unsigned char>(n[i + 1]) << 8));
            // The shift drops each channel's lowest bit into the top of the next one; the mask
            // clears those bits, 10 and 4, along with 15. White 0xFFFF becomes 0x7BEF, that is 15,
            // 31, 15.
            halved = q == ((p >> 1) & 0x7BEF);
        }
        EXPECT_TRUE(halved) << size;
    }
}

TEST(BackgroundMaps, DrawnOnceAndKept) {
    const serve::BackgroundMaps& maps = *shipped_service().background;
    // Compares addresses, since a second drawing with the same bytes would pass a comparison of
    // contents.
    EXPECT_EQ(maps.countries(2, false).get(), maps.countries(2, false).get());
    EXPECT_NE(maps.countries(2, false).get(), maps.countries(2, true).get());
    // A zoom outside 1 to 4 gives null, not the nearest size.
    EXPECT_EQ(maps.countries(0, false), nullptr);
    EXPECT_EQ(maps.countries(5, true), nullptr);
    // The reply's body is the kept file.
    EXPECT_EQ(answer("/ham/HamClock/maps/map-D-1320x660-Countries.bmp.z").body, *maps.countries(2, false));
}

TEST(BackgroundMaps, OtherFilesSayWhyTheyAreNotServed) {
    // 700x350 has the right shape but is no whole multiple of 660 x 330, and 3960x1980 is zoom 6.
    // "66Ox330" holds a letter O, and 99999999999 does not fit in 32 bits; both count as malformed
    // names, not as wrong sizes.
    const struct {
        const char* file;
        const char* says;
    } cases[] = {
        {"map-D-660x330-Terrain.bmp.z", "Terrain maps are not served"},
        {"map-N-1320x660-Terrain.bmp.z", "Terrain maps are not served"},
        {"map-D-660x330-DRAP-S.bmp.z", "need a live source"},
        {"map-D-660x330-MUF-RT.bmp.z", "need a live source"},
        {"map-D-700x350-Countries.bmp.z", "660 x 330 times 1 to 4"},
        {"map-D-3960x1980-Countries.bmp.z", "660 x 330 times 1 to 4"},
        {"map-X-660x330-Countries.bmp.z", "no such map file"},
        {"map-D-660x330-Countries.bmp", "no such map file"},
        {"map-D-66Ox330-Countries.bmp.z", "no such map file"},
        {"map-D-99999999999x330-Countries.bmp.z", "no such map file"},
        {"", "no such map file"},
    };
    for (const auto& c : cases) {
        const serve::Response r = answer(std::string("/ham/HamClock/maps/") + c.file);
        EXPECT_EQ(r.status, 404) << c.file;
        // Looks for a fragment, so the rest of the message can be reworded freely.
        EXPECT_NE(r.body.find(c.says), std::string::npos) << c.file << ": " << r.body;
    }
}

TEST(BackgroundMaps, WithoutWorldAllTheyAreRefusedNotBlack) {
    // answer() is tied to the shipped service, so this test parses and routes its request itself.
    serve::Service bare;  // nothing loaded: no WORLD.ALL, no maps
    serve::Request request;
    int status = 0;
    std::string why;
    ASSERT_TRUE(serve::parse_request_head("GET /ham/HamClock/maps/map-D-660x330-Countries.bmp.z HTTP/1.0\r\n\r\n", {},
                                          request, status, why));
    serve::ResponseCache cache;
    const serve::Response r = serve::route_request(bare, request, cache);
    EXPECT_EQ(r.status, 404);
    // The reply has to name the file that the maps depend on, so a 404 for some other reason does
    // not pass.
    EXPECT_NE(r.body.find("WORLD.ALL"), std::string::npos) << r.body;
}

}  // namespace
