// The router and its reply cache: each request goes to the HamClock endpoints, the JSON API and the
// page in turn, and a reply an endpoint marks shareable (Cache-Control: public) is kept in a bounded
// LRU under the rounded request, since the dashboards ask the same questions every hour.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <list>
#include <mutex>
#include <string>
#include <unordered_map>

#include "serve/http.h"
#include "serve/service.h"

namespace serve {

struct CacheLimits {
    std::size_t max_entries = 1024;
    std::size_t max_bytes = std::size_t{128} << 20;  // a 4x map pair compresses to well under 1 MB
};

// The cache key of a request: its path and its query parameters sorted by name (each name's values
// kept in the order sent, the first being the one the endpoints read), each part written so that no
// decoded '&', '=' or '%' reads as a separator, and each plain decimal number as the double the
// endpoints read it as. Whether a request is answered or refused, and what it is answered, depends
// only on the values the endpoints read, and two requests share a key only when every value reads
// alike: so a key's validity never depends on what was asked before (a request is checked before
// its answer is kept, and a refusal is never kept). The endpoints get the request itself.
std::string cache_key(const Request& request);

class ResponseCache {
  public:
    explicit ResponseCache(CacheLimits limits = {}) : limits_(limits) {}
    // The cached reply under key, else compute()'s, kept when it is a shareable 200. Requests for a
    // key already being computed wait for that one answer instead of computing it again, and take
    // it only when it is shareable (a refusal or a failure is computed again for each request).
    // `hit` says whether the reply came from the cache (or from another request's computation).
    Response get_or_compute(const std::string& key, const std::function<Response()>& compute, bool& hit);
    std::size_t entries() const;
    std::size_t bytes() const;

  private:
    struct Entry {
        std::string key;
        Response response;
        std::size_t bytes = 0;
    };
    void insert_locked(const std::string& key, const Response& response);

    CacheLimits limits_;
    mutable std::mutex mutex_;
    std::list<Entry> lru_;  // most recently used first
    std::unordered_map<std::string, std::list<Entry>::iterator> index_;
    std::unordered_map<std::string, std::shared_future<Response>> in_flight_;
    std::size_t bytes_ = 0;
};

// Whether a reply may be kept and shared: a 200 whose Cache-Control says public.
bool shareable(const Response& response);

// One request through the endpoints (and the cache): 404 with a line when none serves the path.
Response route_request(const Service& service, const Request& request, ResponseCache& cache);

}  // namespace serve
