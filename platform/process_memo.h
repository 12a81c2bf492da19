// What a process works out once from its files and shares read-only after: the CCIR maps of a
// folder, read by every line of a batch and every query of the library. The memo is the one
// process-wide store of such results, kept here beside the clock and the files, so the layers above
// hold no mutable state of their own.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace platform {

// The value made for key by the first caller, made by make() once whatever the threads; later
// callers get the same value. kind separates the users of the store ("ccir", ...).
std::shared_ptr<const void> process_memo(const std::string& kind, const std::string& key,
                                         const std::function<std::shared_ptr<const void>()>& make);

// The typed form: the value is a T, made by make().
template <class T>
std::shared_ptr<const T> process_memo_of(const std::string& kind, const std::string& key,
                                         const std::function<std::shared_ptr<const T>()>& make) {
    return std::static_pointer_cast<const T>(
        process_memo(kind, key, [&make]() -> std::shared_ptr<const void> { return make(); }));
}

}  // namespace platform
