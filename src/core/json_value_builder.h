#pragma once

// Builds the value of a JSON text from the parser's events, as nlohmann's own builder does, in
// time near the text's size. nlohmann::ordered_json keeps an object's members in a vector and
// searches it for every key it inserts, so its own builder reads an object of n keys in n²
// steps: a flat object of a megabyte (75,000 keys) takes seconds, one of tens of megabytes
// minutes. Here each open object keeps its members apart, with an index of its keys once it has
// more than a few, and becomes an ordered_json when it closes.
//
// The value is the same as nlohmann's builder gives, member for member: keys in the order they
// first appear, and a key written twice keeps its first place and its last value.

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tarlex {

class JsonValueBuilder {
public:
    using Json = nlohmann::ordered_json;

    // `out` receives the whole value once its outermost array or object closes (a lone scalar
    // at once); after a parse that failed it holds nothing the caller may use.
    explicit JsonValueBuilder(Json& out)
        : m_out(out)
    {
    }

    bool null() { return put(Json(nullptr)); }
    bool boolean(bool value) { return put(Json(value)); }
    bool number_integer(Json::number_integer_t value) { return put(Json(value)); }
    bool number_unsigned(Json::number_unsigned_t value) { return put(Json(value)); }
    bool number_float(Json::number_float_t value, const Json::string_t&) { return put(Json(value)); }
    bool string(Json::string_t& value) { return put(Json(std::move(value))); }
    bool binary(Json::binary_t& value) { return put(Json(std::move(value))); }
    bool start_object(std::size_t);
    bool key(Json::string_t& value);
    bool end_object();
    bool start_array(std::size_t);
    bool end_array();
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

private:
    using Member = std::pair<std::string, Json>;

    // An array or object still open, with the member the next value goes to.
    struct Open {
        bool object = false;
        Json array {};
        std::vector<Member> members {};
        std::unordered_map<std::string, std::size_t> index {};
        std::size_t next = 0;
    };

    bool put(Json&& value);
    Open& open(bool object);

    Json& m_out;
    // Only the levels open now are in use; the vector keeps the ones it had so that their
    // storage serves the next object at that level.
    std::vector<Open> m_open;
    std::size_t m_depth = 0;
};

} // namespace tarlex
