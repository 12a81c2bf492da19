// The web page through page_route: served at / whole, with the element ids the browser test and
// users' own scripts read, and nothing fetched from outside the server.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "serve/service.h"

namespace {

serve::Request get(const std::string& path) {
    serve::Request r;
    r.method = "GET";
    r.target = r.path = path;
    return r;
}

TEST(Page, ServedAtTheRootWithItsElements) {
    const auto service = std::make_unique<serve::Service>();
    for (const char* path : {"/", "/index.html"}) {
        const auto page = serve::page_route(*service, get(path));
        ASSERT_TRUE(page.has_value()) << path;
        EXPECT_EQ(page->status, 200);
        EXPECT_EQ(page->content_type, "text/html; charset=utf-8");
        for (const char* id :
             {"dx", "mode", "power", "month", "ssn", "path", "utc", "band", "map", "grid", "muf", "status", "summary"})
            EXPECT_NE(page->body.find(std::string("id=\"") + id + "\""), std::string::npos) << id;
        // A shack may have no internet: every address the page names is the server's own (the SVG
        // namespace is a name, never fetched).
        // No src= or href= to a protocol-relative address ("//host/..."), which the checks for
        // http:// and https:// below would miss.
        const std::string& body = page->body;
        for (const char* attribute : {"src", "href"}) {
            for (std::size_t at = body.find(attribute); at != std::string::npos; at = body.find(attribute, at + 1)) {
                std::size_t i = at + std::char_traits<char>::length(attribute);
                while (i < body.size() && body[i] == ' ') ++i;
                if (i >= body.size() || body[i] != '=') continue;
                ++i;
                while (i < body.size() && (body[i] == ' ' || body[i] == '"' || body[i] == '\'')) ++i;
                EXPECT_NE(body.compare(i, 2, "//"), 0) << body.substr(at, 40);
            }
        }
        std::string rest = page->body;
        for (std::size_t at; (at = rest.find("http://www.w3.org/2000/svg")) != std::string::npos;) rest.erase(at, 26);
        EXPECT_EQ(rest.find("http://"), std::string::npos);
        EXPECT_EQ(rest.find("https://"), std::string::npos);
    }
    EXPECT_FALSE(serve::page_route(*service, get("/api/health")).has_value());
    // The map's legend is the page's own text, in the picture's colours.
    const std::string body = serve::page_route(*service, get("/"))->body;
    EXPECT_EQ(body.find("@MAP_LEGEND@"), std::string::npos);
    EXPECT_NE(body.find("{rgb: \"#"), std::string::npos);
}

// A browser asks for /favicon.ico (a 404 in every tab's log before): the program's icon answers
// there and at /favicon.svg, which the page names.
TEST(Page, ServesTheProgramsIconAsItsFavicon) {
    const auto service = std::make_unique<serve::Service>();
    std::ifstream file(std::string(SKYHOP_SOURCE_DIR) + "/share/skyhop.svg", std::ios::binary);
    const std::string icon((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(icon.empty());
    for (const char* path : {"/favicon.ico", "/favicon.svg"}) {
        const auto reply = serve::page_route(*service, get(path));
        ASSERT_TRUE(reply.has_value()) << path;
        EXPECT_EQ(reply->status, 200);
        EXPECT_EQ(reply->content_type, "image/svg+xml");
        EXPECT_EQ(reply->body, icon) << path << ": the same picture as share/skyhop.svg";
    }
    EXPECT_NE(serve::page_route(*service, get("/"))->body.find("href=\"/favicon.svg\""), std::string::npos);
}

}  // namespace
