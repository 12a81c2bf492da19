// The process-wide memo of results made from files.
#include "platform/process_memo.h"

#include <map>
#include <mutex>
#include <utility>

namespace platform {

namespace {

struct Memo {
    std::mutex guard;
    std::map<std::pair<std::string, std::string>, std::shared_ptr<const void>> values;
};

Memo& memo() {
    static Memo m;
    return m;
}

}  // namespace

std::shared_ptr<const void> process_memo(const std::string& kind, const std::string& key,
                                         const std::function<std::shared_ptr<const void>()>& make) {
    Memo& m = memo();
    // Held while making, so two threads asking for one folder at once read it once; making is a
    // file read, and the batch and the library ask before their workers start.
    const std::lock_guard<std::mutex> hold(m.guard);
    std::shared_ptr<const void>& value = m.values[{kind, key}];
    if (!value) value = make();
    return value;
}

}  // namespace platform
