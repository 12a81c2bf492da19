// The router and the reply cache.
#include "serve/routes.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <utility>
#include <vector>

#include "core/text.h"

namespace serve {

namespace {

// Plain decimals only: strtod alone would also take "inf", "nan" and "0x1p3", which no client sends
// as a number and which must stay distinct texts in the key.
bool plain_decimal(const std::string& text, double& value) {
    if (!plain_decimal_form(text)) return false;
    value = std::strtod(text.c_str(), nullptr);
    return std::isfinite(value);
}

// A number written as the double every endpoint reads it as (each parses a plain decimal to the
// nearest double, then checks and uses that), so "14.1" and "14.10" share a key and no two numbers
// an endpoint tells apart do. Nothing is rounded further: a key once rounded "ssn=300.004" to
// "300.00", so after ssn=300 it was answered from the cache while alone it is refused (so were
// MONTH=0.99999999 and TXLAT=90.0000001). %.17g writes every double back exactly.
std::string canonical(const std::string& value) {
    double number = 0;
    if (!plain_decimal(value, number)) return value;
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", number);
    return text;
}

// A decoded name, value or path written back with its '%', '&', '=', '?' and control bytes
// percent-encoded, so no text can pass for a separator: "p=x%26path%3DLP" (one parameter p whose
// value holds "&path=LP") once made the key of "p=x&path=LP" and was answered from its cache entry.
std::string key_part(const std::string& text) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '%' || c == '&' || c == '=' || c == '?' || byte <= 0x20 || byte >= 0x7F) {
            out += '%';
            out += HEX[byte >> 4];
            out += HEX[byte & 0x0F];
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

std::string cache_key(const Request& request) {
    Fields parts;
    parts.reserve(request.query.size());
    for (const auto& [name, value] : request.query) parts.emplace_back(name, canonical(value));
    std::stable_sort(parts.begin(), parts.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string key = key_part(request.path);
    key += '?';
    for (const auto& [name, value] : parts) {
        key += key_part(name);
        key += '=';
        key += key_part(value);
        key += '&';
    }
    return key;
}

bool shareable(const Response& response) {
    if (response.status != 200) return false;
    for (const auto& [name, value] : response.headers)
        if (name == "Cache-Control") return value.find("public") != std::string::npos;
    return false;
}

std::size_t ResponseCache::entries() const {
    const std::lock_guard lock(mutex_);
    return lru_.size();
}

std::size_t ResponseCache::bytes() const {
    const std::lock_guard lock(mutex_);
    return bytes_;
}

void ResponseCache::insert_locked(const std::string& key, const Response& response) {
    std::size_t size = key.size() + response.body.size() + response.content_type.size() + sizeof(Entry);
    for (const auto& [name, value] : response.headers) size += name.size() + value.size();
    if (size > limits_.max_bytes || limits_.max_entries == 0) return;
    if (const auto old = index_.find(key); old != index_.end()) {
        bytes_ -= old->second->bytes;
        lru_.erase(old->second);
        index_.erase(old);
    }
    while (!lru_.empty() && (lru_.size() >= limits_.max_entries || bytes_ + size > limits_.max_bytes)) {
        bytes_ -= lru_.back().bytes;
        index_.erase(lru_.back().key);
        lru_.pop_back();
    }
    lru_.push_front(Entry{key, response, size});
    index_[key] = lru_.begin();
    bytes_ += size;
}

Response ResponseCache::get_or_compute(const std::string& key, const std::function<Response()>& compute, bool& hit) {
    std::unique_lock lock(mutex_);
    if (const auto found = index_.find(key); found != index_.end()) {
        lru_.splice(lru_.begin(), lru_, found->second);
        hit = true;
        return found->second->response;
    }
    if (const auto running = in_flight_.find(key); running != in_flight_.end()) {
        const std::shared_future<Response> answer = running->second;
        lock.unlock();
        // Only an answer that could be kept is shared: a refusal or a failure is the computing
        // request's own (its text may name what that request sent), so this one computes its own.
        bool shared = false;
        Response response;
        try {
            response = answer.get();
            shared = shareable(response);
        } catch (...) {
        }
        if (shared) {
            hit = true;
            return response;
        }
        hit = false;
        return compute();
    }
    std::promise<Response> promise;
    in_flight_.emplace(key, promise.get_future().share());
    lock.unlock();
    hit = false;
    Response response;
    try {
        response = compute();
    } catch (...) {
        promise.set_exception(std::current_exception());
        lock.lock();
        in_flight_.erase(key);
        throw;
    }
    promise.set_value(response);
    lock.lock();
    in_flight_.erase(key);
    if (shareable(response)) insert_locked(key, response);
    return response;
}

Response route_request(const Service& service, const Request& request, ResponseCache& cache) {
    bool hit = false;
    Response response = cache.get_or_compute(
        cache_key(request),
        [&]() -> Response {
            using Route = std::optional<Response> (*)(const Service&, const Request&);
            for (const Route route : {&hamclock_route, &api_route, &page_route})
                if (std::optional<Response> answer = route(service, request)) return std::move(*answer);
            return error_response(404, "nothing is served at " + request.path);
        },
        hit);
    if (shareable(response)) response.headers.emplace_back("X-Cache", hit ? "hit" : "miss");
    return response;
}

}  // namespace serve
