// A small strict JSON reader for the API's tests: a reply that is not well-formed JSON (a trailing
// comma, a nan, an unescaped quote) fails to read, and a read reply is walked by key and index.
#pragma once

#include <cctype>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace json_test {

struct Value {
    enum class Kind { null, boolean, number, string, array, object } kind = Kind::null;
    bool flag = false;
    double number = 0;
    std::string text;
    std::vector<Value> items;
    std::map<std::string, Value> fields;

    bool has(const std::string& key) const { return kind == Kind::object && fields.count(key) != 0; }
    // A missing key or index reads as null, so a test's chain of lookups fails on its expectation.
    const Value& operator[](const std::string& key) const {
        static const Value none;
        const auto it = fields.find(key);
        return it == fields.end() ? none : it->second;
    }
    const Value& operator[](std::size_t index) const {
        static const Value none;
        return index < items.size() ? items[index] : none;
    }
    std::size_t size() const { return kind == Kind::object ? fields.size() : items.size(); }
};

class Reader {
  public:
    explicit Reader(std::string_view text) : t_(text) {}
    bool read(Value& v) {
        if (!value(v)) return false;
        blanks();
        return i_ == t_.size();
    }

  private:
    std::string_view t_;
    std::size_t i_ = 0;

    void blanks() {
        while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\n' || t_[i_] == '\r' || t_[i_] == '\t')) ++i_;
    }
    bool literal(std::string_view word) {
        if (t_.substr(i_, word.size()) != word) return false;
        i_ += word.size();
        return true;
    }
    bool string(std::string& out) {
        if (i_ >= t_.size() || t_[i_] != '"') return false;
        ++i_;
        while (i_ < t_.size() && t_[i_] != '"') {
            const auto c = static_cast<unsigned char>(t_[i_]);
            if (c < 0x20) return false;
            if (c == '\\') {
                if (++i_ >= t_.size()) return false;
                const char e = t_[i_];
                if (e == 'u') {
                    if (i_ + 4 >= t_.size()) return false;
                    out += '?';
                    i_ += 4;
                } else if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos) {
                    return false;
                } else {
                    out += e == 'n' ? '\n' : e;
                }
            } else {
                out += static_cast<char>(c);
            }
            ++i_;
        }
        if (i_ >= t_.size()) return false;
        ++i_;
        return true;
    }
    bool number(double& out) {
        const std::size_t start = i_;
        if (i_ < t_.size() && t_[i_] == '-') ++i_;
        const std::size_t digits = i_;
        while (i_ < t_.size() && std::isdigit(static_cast<unsigned char>(t_[i_]))) ++i_;
        if (i_ == digits) return false;
        if (i_ < t_.size() && t_[i_] == '.') {
            ++i_;
            const std::size_t fraction = i_;
            while (i_ < t_.size() && std::isdigit(static_cast<unsigned char>(t_[i_]))) ++i_;
            if (i_ == fraction) return false;
        }
        out = std::strtod(std::string(t_.substr(start, i_ - start)).c_str(), nullptr);
        return true;
    }
    bool object(Value& v) {
        v.kind = Value::Kind::object;
        ++i_;
        blanks();
        if (i_ < t_.size() && t_[i_] == '}') return ++i_, true;
        for (;;) {
            blanks();
            std::string key;
            if (!string(key)) return false;
            blanks();
            if (i_ >= t_.size() || t_[i_++] != ':') return false;
            if (!value(v.fields[key])) return false;
            blanks();
            if (i_ >= t_.size()) return false;
            if (t_[i_] == '}') return ++i_, true;
            if (t_[i_++] != ',') return false;
        }
    }
    bool array(Value& v) {
        v.kind = Value::Kind::array;
        ++i_;
        blanks();
        if (i_ < t_.size() && t_[i_] == ']') return ++i_, true;
        for (;;) {
            v.items.emplace_back();
            if (!value(v.items.back())) return false;
            blanks();
            if (i_ >= t_.size()) return false;
            if (t_[i_] == ']') return ++i_, true;
            if (t_[i_++] != ',') return false;
        }
    }
    bool value(Value& v) {
        blanks();
        if (i_ >= t_.size()) return false;
        const char c = t_[i_];
        if (c == '{') return object(v);
        if (c == '[') return array(v);
        if (c == '"') {
            v.kind = Value::Kind::string;
            return string(v.text);
        }
        if (literal("true")) return v.kind = Value::Kind::boolean, v.flag = true, true;
        if (literal("false")) return v.kind = Value::Kind::boolean, true;
        if (literal("null")) return true;
        v.kind = Value::Kind::number;
        return number(v.number);
    }
};

inline bool parse(std::string_view text, Value& v) { return Reader(text).read(v); }

}  // namespace json_test
