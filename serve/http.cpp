// The request and reply values' small helpers, and the strict reading of a request head: every
// limit and malformed form is refused with its own status, so a client hears why.
#include "serve/http.h"

#include <algorithm>
#include <cctype>

namespace serve {

namespace {
const std::string* first_value(const Fields& fields, std::string_view name) {
    for (const auto& [key, value] : fields)
        if (key == name) return &value;
    return nullptr;
}

bool refuse(int code, std::string text, int& status, std::string& why) {
    status = code;
    why = std::move(text);
    return false;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The token characters of a method or header name.
bool token_char(char c) {
    if (std::isalnum(static_cast<unsigned char>(c))) return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// One line of the head without its end (CR LF or LF); the rest moves past it.
std::string_view next_line(std::string_view& rest) {
    const std::size_t lf = rest.find('\n');
    std::string_view line = rest.substr(0, lf);
    rest.remove_prefix(lf == std::string_view::npos ? rest.size() : lf + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

bool parse_query(std::string_view query, Fields& fields) {
    while (!query.empty()) {
        const std::size_t amp = query.find('&');
        const std::string_view part = query.substr(0, amp);
        query.remove_prefix(amp == std::string_view::npos ? query.size() : amp + 1);
        if (part.empty()) continue;
        const std::size_t eq = part.find('=');
        std::string name, value;
        if (!percent_decode(part.substr(0, eq), true, name)) return false;
        if (eq != std::string_view::npos && !percent_decode(part.substr(eq + 1), true, value)) return false;
        fields.emplace_back(std::move(name), std::move(value));
    }
    return true;
}
}  // namespace

const std::string* query_value(const Request& request, std::string_view name) {
    return first_value(request.query, name);
}

const std::string* header_value(const Request& request, std::string_view lower_name) {
    return first_value(request.headers, lower_name);
}

const char* reason_phrase(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 304:
            return "Not Modified";
        case 400:
            return "Bad Request";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 408:
            return "Request Timeout";
        case 413:
            return "Payload Too Large";
        case 414:
            return "URI Too Long";
        case 421:
            return "Misdirected Request";
        case 429:
            return "Too Many Requests";
        case 431:
            return "Request Header Fields Too Large";
        case 500:
            return "Internal Server Error";
        case 503:
            return "Service Unavailable";
        case 505:
            return "HTTP Version Not Supported";
        default:
            return "Error";
    }
}

Response error_response(int status, std::string_view why) {
    Response response;
    response.status = status;
    response.body = std::to_string(status) + " " + reason_phrase(status) + ": " + std::string(why) + "\n";
    return response;
}

bool percent_decode(std::string_view text, bool plus_is_blank, std::string& decoded) {
    decoded.clear();
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%') {
            const int high = i + 1 < text.size() ? hex_digit(text[i + 1]) : -1;
            const int low = i + 2 < text.size() ? hex_digit(text[i + 2]) : -1;
            if (high < 0 || low < 0) return false;
            c = static_cast<char>(high * 16 + low);
            if (c == '\0') return false;
            i += 2;
        } else if (c == '+' && plus_is_blank) {
            c = ' ';
        }
        decoded.push_back(c);
    }
    return true;
}

std::size_t head_end(std::string_view bytes) {
    // A head ends at the first empty line; lines end in LF, optionally after CR.
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\n') continue;
        const std::size_t length = i - line_start;
        if (length == 0 || (length == 1 && bytes[line_start] == '\r')) {
            if (line_start > 0) return i + 1;
        }
        line_start = i + 1;
    }
    return 0;
}

bool head_too_long(std::string_view bytes, const RequestLimits& limits, int& status, std::string& why) {
    const std::size_t lf = bytes.find('\n');
    if (lf == std::string_view::npos) {
        if (bytes.size() > limits.max_request_line) {
            refuse(414, "request line longer than " + std::to_string(limits.max_request_line) + " bytes", status, why);
            return true;
        }
        return false;
    }
    if (lf > limits.max_request_line + 1) {
        refuse(414, "request line longer than " + std::to_string(limits.max_request_line) + " bytes", status, why);
        return true;
    }
    const std::size_t header_bytes = bytes.size() - lf - 1;
    if (header_bytes > limits.max_header_bytes + 2) {
        refuse(431, "headers longer than " + std::to_string(limits.max_header_bytes) + " bytes", status, why);
        return true;
    }
    const auto lines = std::count(bytes.begin() + static_cast<std::ptrdiff_t>(lf) + 1, bytes.end(), '\n');
    if (lines > limits.max_header_lines) {
        refuse(431, "more than " + std::to_string(limits.max_header_lines) + " header lines", status, why);
        return true;
    }
    return false;
}

namespace {

// The request line, METHOD SP target SP HTTP/1.x: the method, the version, and the target split
// into its decoded path and query.
bool parse_request_line(std::string_view line, const RequestLimits& limits, Request& request, int& status,
                        std::string& why) {
    // METHOD SP target SP HTTP/1.x, single blanks, as the grammar has it.
    const std::size_t sp1 = line.find(' ');
    const std::size_t sp2 = sp1 == std::string_view::npos ? sp1 : line.find(' ', sp1 + 1);
    if (sp1 == std::string_view::npos || sp2 == std::string_view::npos || line.find(' ', sp2 + 1) != line.npos)
        return refuse(400, "malformed request line", status, why);
    const std::string_view method = line.substr(0, sp1);
    const std::string_view target = line.substr(sp1 + 1, sp2 - sp1 - 1);
    const std::string_view version = line.substr(sp2 + 1);
    if (method.empty() || !std::all_of(method.begin(), method.end(), token_char))
        return refuse(400, "malformed method", status, why);
    if (version.size() != 8 || version.substr(0, 5) != "HTTP/" ||
        !std::isdigit(static_cast<unsigned char>(version[5])) || version[6] != '.' ||
        !std::isdigit(static_cast<unsigned char>(version[7])))
        return refuse(400, "malformed HTTP version", status, why);
    if (version[5] != '1') return refuse(505, "only HTTP/1.0 and HTTP/1.1 are answered", status, why);
    request.version_minor = version[7] - '0';
    request.method = std::string(method);
    request.target = std::string(target);

    if (target.empty() || target.front() != '/') return refuse(400, "the target must be a path", status, why);
    for (const char c : target)
        if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7F)
            return refuse(400, "control or non-ASCII bytes in the target", status, why);
    std::string_view path = target, query;
    if (const std::size_t q = target.find('?'); q != std::string_view::npos) {
        path = target.substr(0, q);
        query = target.substr(q + 1);
    }
    if (const std::size_t hash = query.find('#'); hash != std::string_view::npos) query = query.substr(0, hash);
    if (const std::size_t hash = path.find('#'); hash != std::string_view::npos) path = path.substr(0, hash);
    if (query.size() > limits.max_query)
        return refuse(414, "query longer than " + std::to_string(limits.max_query) + " bytes", status, why);
    if (!percent_decode(path, false, request.path)) return refuse(400, "bad percent-encoding in the path", status, why);
    if (!parse_query(query, request.query)) return refuse(400, "bad percent-encoding in the query", status, why);
    return true;
}

// The header lines after the request line, up to the blank line, their names lower-cased.
bool parse_header_lines(std::string_view rest, const RequestLimits& limits, Request& request, int& status,
                        std::string& why) {
    std::size_t header_bytes = 0;
    int header_lines = 0;
    while (!rest.empty()) {
        const std::size_t before = rest.size();
        const std::string_view header = next_line(rest);
        if (header.empty()) break;  // the blank line
        header_bytes += before - rest.size();
        if (++header_lines > limits.max_header_lines)
            return refuse(431, "more than " + std::to_string(limits.max_header_lines) + " header lines", status, why);
        if (header_bytes > limits.max_header_bytes)
            return refuse(431, "headers longer than " + std::to_string(limits.max_header_bytes) + " bytes", status,
                          why);
        // A folded line (starting with a blank) is obsolete and refused, as a name without a colon.
        const std::size_t colon = header.find(':');
        if (colon == 0 || colon == std::string_view::npos) return refuse(400, "malformed header line", status, why);
        const std::string_view name = header.substr(0, colon);
        if (!std::all_of(name.begin(), name.end(), token_char))
            return refuse(400, "malformed header name", status, why);
        const std::string_view value = trimmed(header.substr(colon + 1));
        for (const char c : value)
            if (c == '\0' || c == '\r') return refuse(400, "control bytes in a header value", status, why);
        std::string lower_name(name);
        for (char& c : lower_name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        request.headers.emplace_back(std::move(lower_name), std::string(value));
    }
    return true;
}

// A request with a body is refused whole: no endpoint takes one, and reading it would let a
// client hold a worker while it sends. Only GET and HEAD are answered.
bool check_no_body(const Request& request, int& status, std::string& why) {
    if (const std::string* te = header_value(request, "transfer-encoding"))
        return refuse(413, "a request body is not accepted (Transfer-Encoding: " + *te + ")", status, why);
    if (const std::string* length = header_value(request, "content-length")) {
        if (length->empty() ||
            !std::all_of(length->begin(), length->end(), [](char c) { return c >= '0' && c <= '9'; }))
            return refuse(400, "malformed Content-Length", status, why);
        if (length->find_first_not_of('0') != std::string::npos)
            return refuse(413, "a request body is not accepted", status, why);
    }
    if (request.method != "GET" && request.method != "HEAD")
        return refuse(405, "only GET and HEAD are answered", status, why);
    return true;
}

}  // namespace

bool parse_request_head(std::string_view head, const RequestLimits& limits, Request& request, int& status,
                        std::string& why) {
    std::string_view rest = head;
    const std::string_view line = next_line(rest);
    if (line.size() > limits.max_request_line)
        return refuse(414, "request line longer than " + std::to_string(limits.max_request_line) + " bytes", status,
                      why);
    return parse_request_line(line, limits, request, status, why) &&
           parse_header_lines(rest, limits, request, status, why) && check_no_body(request, status, why);
}

std::string response_bytes(const Response& response, bool head_only) {
    std::string out;
    out.reserve(256 + (head_only ? 0 : response.body.size()));
    out += "HTTP/1.0 ";
    out += std::to_string(response.status);
    out += ' ';
    out += reason_phrase(response.status);
    out += "\r\nContent-Type: ";
    out += response.content_type;
    out += "\r\nContent-Length: ";
    out += std::to_string(response.body.size());
    out += "\r\nConnection: close\r\n";
    for (const auto& [name, value] : response.headers) {
        out += name;
        out += ": ";
        out += value;
        out += "\r\n";
    }
    out += "\r\n";
    if (!head_only) out += response.body;
    return out;
}

}  // namespace serve
