// skyhop-fetch URL MAX_BYTES: one HTTP(S) GET, its body on standard output, or one line on standard
// error saying why not (status 1). platform/download.cpp runs it for download_to_memory.
//
// It is a program of its own because skyhop-predict links whole (-static) for a quick start, and
// libcurl with its TLS, HTTP/2 and name-service libraries is only usable as a shared library; this
// program links it, so skyhop-predict and the rest of SKYHOP never do.
//
// The rules: only http:// and https://, at most MAX_REDIRECTS redirects, and none from https to
// http; the peer's certificate and host name verified (never switched off); a connect and a total
// timeout; the body held to MAX_BYTES; any status other than 200 is a failure.
#include <curl/curl.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr long CONNECT_TIMEOUT_S = 20;
constexpr long TOTAL_TIMEOUT_S = 180;
constexpr long MAX_REDIRECTS = 3;

struct Body {
    std::string bytes;
    std::size_t max_bytes = 0;
    bool too_large = false;
};

std::size_t keep_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto* body = static_cast<Body*>(user);
    const std::size_t n = size * count;
    if (body->bytes.size() + n > body->max_bytes) {
        body->too_large = true;
        return 0;  // curl ends the transfer with CURLE_WRITE_ERROR
    }
    body->bytes.append(data, n);
    return n;
}

bool starts_with(const std::string& text, const char* head) { return text.rfind(head, 0) == 0; }

// The one line for a failed transfer, worded for an operator: what happened, then curl's detail.
std::string failure_text(CURLcode code, CURL* curl, const Body& body, const char* detail) {
    long os_errno = 0;
    curl_easy_getinfo(curl, CURLINFO_OS_ERRNO, &os_errno);
    const std::string more = detail[0] ? std::string(" (") + detail + ")" : "";
    switch (code) {
        case CURLE_COULDNT_CONNECT:
            if (os_errno == ECONNREFUSED) return "connection refused";  // the address is printed beside it
            return "could not connect" + more;
        case CURLE_OPERATION_TIMEDOUT:
            return "timed out" + more;
        case CURLE_COULDNT_RESOLVE_HOST:
            return "host not found" + more;
        case CURLE_PEER_FAILED_VERIFICATION:
            return "the server's certificate was not accepted" + more;
        case CURLE_TOO_MANY_REDIRECTS:
            return "more than " + std::to_string(MAX_REDIRECTS) + " redirects" + more;
        case CURLE_UNSUPPORTED_PROTOCOL:
            return "redirected to a refused address (only http and https; never from https to http)" + more;
        case CURLE_FILESIZE_EXCEEDED:
            return "larger than " + std::to_string(body.max_bytes) + " bytes";
        case CURLE_WRITE_ERROR:
            if (body.too_large) return "larger than " + std::to_string(body.max_bytes) + " bytes";
            break;
        default:
            break;
    }
    return std::string(curl_easy_strerror(code)) + more;
}

int fail(const std::string& why) {
    std::fprintf(stderr, "%s\n", why.c_str());
    return 1;
}

int fetch(const std::string& url, std::size_t max_bytes) {
    const bool https = starts_with(url, "https://");
    if (!https && !starts_with(url, "http://")) return fail("only http:// and https:// addresses are fetched");
    CURL* curl = curl_easy_init();
    if (!curl) return fail("the HTTP library could not start");
    Body body;
    body.max_bytes = max_bytes;
    char detail[CURL_ERROR_SIZE] = "";
    // Every rule must take: an older libcurl that does not know an option would otherwise fetch
    // without it (no protocol limit, say), so a refused option ends the fetch.
    bool rules_taken = true;
    auto rule = [&](CURLcode taken) { rules_taken = rules_taken && taken == CURLE_OK; };
    rule(curl_easy_setopt(curl, CURLOPT_URL, url.c_str()));
    rule(curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, detail));
    rule(curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https"));
    // A redirect keeps to https once there: an https origin is never followed to plain http.
    rule(curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, https ? "https" : "http,https"));
    rule(curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L));
    rule(curl_easy_setopt(curl, CURLOPT_MAXREDIRS, MAX_REDIRECTS));
    rule(curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L));
    rule(curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L));
    rule(curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, CONNECT_TIMEOUT_S));
    rule(curl_easy_setopt(curl, CURLOPT_TIMEOUT, TOTAL_TIMEOUT_S));
    rule(curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L));
    rule(curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(max_bytes)));
    rule(curl_easy_setopt(curl, CURLOPT_USERAGENT, "skyhop/" SKYHOP_VERSION));
    rule(curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, keep_body));
    rule(curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body));
    if (!rules_taken) {
        curl_easy_cleanup(curl);
        return fail(std::string("this libcurl (") + curl_version() +
                    ") lacks an option the fetch needs; 7.85.0 or later");
    }
    const CURLcode code = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    std::string why;
    if (code != CURLE_OK)
        why = failure_text(code, curl, body, detail);
    else if (status != 200)
        why = "HTTP status " + std::to_string(status);
    curl_easy_cleanup(curl);
    if (!why.empty()) return fail(why);
    if (std::fwrite(body.bytes.data(), 1, body.bytes.size(), stdout) != body.bytes.size() || std::fflush(stdout) != 0)
        return fail(std::string("cannot pass the body on: ") + std::strerror(errno));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return fail("usage: skyhop-fetch URL MAX_BYTES");
    char* end = nullptr;
    errno = 0;
    const unsigned long long max_bytes = std::strtoull(argv[2], &end, 10);
    if (errno != 0 || end == argv[2] || *end != '\0' || max_bytes == 0 || max_bytes > (1ULL << 30))
        return fail("MAX_BYTES: a number of bytes, 1 to 1073741824");
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return fail("the HTTP library could not start");
    const int status = fetch(argv[1], static_cast<std::size_t>(max_bytes));
    curl_global_cleanup();
    return status;
}
