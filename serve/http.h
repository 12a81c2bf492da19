// The server's requests and replies as plain values: what the connection code parses off the wire
// and what the endpoints hand back. Nothing here touches a socket.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace serve {

using Fields = std::vector<std::pair<std::string, std::string>>;

struct Request {
    std::string method;     // "GET", "HEAD", ...
    std::string target;     // as sent: path and query
    std::string path;       // percent-decoded, without the query
    Fields query;           // percent-decoded ('+' is a blank), in the order sent
    Fields headers;         // names lower-cased, values trimmed
    int version_minor = 0;  // HTTP/1.x
    std::string body;
};

// The first value of a query parameter or header (header names lower-case), or null.
const std::string* query_value(const Request& request, std::string_view name);
const std::string* header_value(const Request& request, std::string_view lower_name);

struct Response {
    int status = 200;
    std::string content_type = "text/plain; charset=ISO-8859-1";
    Fields headers;  // beyond Content-Type, Content-Length and Connection, which the server writes
    std::string body;
};

// A one-line plain-text reply for a refused request: "400 Bad Request: <why>".
Response error_response(int status, std::string_view why);

// ---- the wire ------------------------------------------------------------------------------------

// What a request may hold. A HamClock query is under 300 bytes and its request under 1 KiB; the
// limits only have to keep a hostile client from making the server hold or scan much more.
struct RequestLimits {
    std::size_t max_request_line = std::size_t{8} * 1024;   // beyond: 414
    std::size_t max_query = std::size_t{4} * 1024;          // the part after '?': beyond, 414
    std::size_t max_header_bytes = std::size_t{16} * 1024;  // all header lines together: beyond, 431
    int max_header_lines = 64;                              // beyond: 431
};

// The reason phrase of a status code ("Not Found"); "Error" for a code the server never sends.
const char* reason_phrase(int status);

// Where the request head ends in the bytes read so far: the offset just past its blank line (CR LF
// CR LF, or a bare LF LF from a hand-typed request), else 0 while it is still incomplete.
std::size_t head_end(std::string_view bytes);

// Whether the bytes read so far, with no head end yet, are already past what a request may hold;
// then `status` and `why` say which limit (414 for the request line, 431 for the headers).
bool head_too_long(std::string_view bytes, const RequestLimits& limits, int& status, std::string& why);

// Parses a whole request head (up to and including its blank line). False with the status to
// answer (400, 405, 413, 414, 431, 505) and one line saying why; `request` is then partly filled.
bool parse_request_head(std::string_view head, const RequestLimits& limits, Request& request, int& status,
                        std::string& why);

// Percent-decoding of a path (plus_is_blank false) or of a query part (true). False for a '%' not
// followed by two hex digits, and for a decoded NUL, which no file name or number holds.
bool percent_decode(std::string_view text, bool plus_is_blank, std::string& decoded);

// The bytes sent for a reply: always "HTTP/1.0 <code> <reason>", Content-Type, Content-Length,
// Connection: close, then the reply's own headers and (unless head_only) the body.
std::string response_bytes(const Response& response, bool head_only);

}  // namespace serve
