// What the server's routing tests share: the service over the shipped data folder, loaded once a
// test program, and a request as the server's own parser reads it from its head.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "serve/command.h"
#include "serve/http.h"
#include "serve/service.h"

namespace serve_test {

inline const serve::Service& shipped_service() {
    static const serve::Service service = [] {
        serve::Service s;
        serve::load_service(s, SKYHOP_SOURCE_DIR "/data");
        return s;
    }();
    return service;
}

// "METHOD target HTTP/1.0" with no header lines, parsed; a head the parser refuses fails the test.
inline serve::Request parsed_request(const std::string& target, const std::string& method = "GET") {
    serve::Request request;
    int status = 0;
    std::string why;
    EXPECT_TRUE(serve::parse_request_head(method + " " + target + " HTTP/1.0\r\n\r\n", {}, request, status, why))
        << target << ": " << why;
    return request;
}

}  // namespace serve_test
