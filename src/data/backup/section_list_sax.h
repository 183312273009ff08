#pragma once

// The parser's event readers that take one list at the top level of a JSON section apart from
// the rest: one builds the section without the list, the other hands the list's objects on one
// at a time. So a section's long list (a catalogue's products) is never held whole: the rest is
// a small object, and each row is built, used and dropped before the next.

#include "core/json_value_builder.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace tarlex::backup::reader_detail {

using SaxJson = nlohmann::ordered_json;
// Builds what is kept in time near its size, however many keys an object has.
using SaxDom = JsonValueBuilder;

// Builds the section's object without the value of `key` at its top level, checking all of it
// as the parser does and its nesting against `maxDepth`. The value is skipped as it is read, so
// that it costs nothing.
class WithoutTopLevelList {
public:
    WithoutTopLevelList(SaxJson& out, std::string key, std::size_t maxDepth)
        : m_dom(out)
        , m_key(std::move(key))
        , m_maxDepth(maxDepth)
    {
    }

    // Whether the text was one object, and how often the key stood at its top level.
    bool object() const { return m_object; }
    int skippedValues() const { return m_skippedValues; }

    bool null() { return scalar() || m_dom.null(); }
    bool boolean(bool value) { return scalar() || m_dom.boolean(value); }
    bool number_integer(SaxJson::number_integer_t value) { return scalar() || m_dom.number_integer(value); }
    bool number_unsigned(SaxJson::number_unsigned_t value) { return scalar() || m_dom.number_unsigned(value); }
    bool number_float(SaxJson::number_float_t value, const SaxJson::string_t& text)
    {
        return scalar() || m_dom.number_float(value, text);
    }
    bool string(SaxJson::string_t& value) { return scalar() || m_dom.string(value); }
    bool binary(SaxJson::binary_t& value) { return scalar() || m_dom.binary(value); }
    bool start_object(std::size_t size)
    {
        if (!m_started)
            m_object = true;
        if (!open())
            return false;
        return skipping() || m_dom.start_object(size);
    }
    bool key(SaxJson::string_t& value)
    {
        if (m_skipDepth > 0)
            return true;
        if (m_depth == 1 && value == m_key) {
            m_skipNext = true;
            ++m_skippedValues;
            return true;
        }
        return m_dom.key(value);
    }
    bool end_object() { return close() || m_dom.end_object(); }
    bool start_array(std::size_t size)
    {
        if (!open())
            return false;
        return skipping() || m_dom.start_array(size);
    }
    bool end_array() { return close() || m_dom.end_array(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

private:
    // True when the scalar is the skipped value or inside it.
    bool scalar()
    {
        m_started = true;
        if (m_skipNext) {
            m_skipNext = false;
            return true;
        }
        return m_skipDepth > 0;
    }
    bool open()
    {
        m_started = true;
        ++m_depth;
        if (m_skipNext) {
            m_skipNext = false;
            m_skipDepth = 1;
        } else if (m_skipDepth > 0) {
            ++m_skipDepth;
        }
        return m_depth <= m_maxDepth;
    }
    // True when the container closed was the skipped value or inside it.
    bool close()
    {
        --m_depth;
        if (m_skipDepth > 0) {
            --m_skipDepth;
            return true;
        }
        return false;
    }
    bool skipping() const { return m_skipDepth > 0; }

    SaxDom m_dom;
    std::string m_key;
    std::size_t m_maxDepth;
    std::size_t m_depth = 0;
    std::size_t m_skipDepth = 0; // containers open inside the skipped value
    bool m_skipNext = false;
    bool m_started = false;
    bool m_object = false;
    int m_skippedValues = 0;
};

// Hands each object of the list under `key` at the section's top level to `each`, built alone,
// in the list's order; anything else of the section is only checked. `each` returning false
// stops the parse (`stopped()` tells that from a fault of the text).
class TopLevelListRows {
public:
    using Each = std::function<bool(SaxJson&& row)>;

    TopLevelListRows(std::string key, std::size_t maxDepth, Each each)
        : m_key(std::move(key))
        , m_maxDepth(maxDepth)
        , m_each(std::move(each))
    {
    }

    bool stopped() const { return m_stopped; }

    bool null() { return m_dom ? m_dom->null() : value(); }
    bool boolean(bool v) { return m_dom ? m_dom->boolean(v) : value(); }
    bool number_integer(SaxJson::number_integer_t v) { return m_dom ? m_dom->number_integer(v) : value(); }
    bool number_unsigned(SaxJson::number_unsigned_t v) { return m_dom ? m_dom->number_unsigned(v) : value(); }
    bool number_float(SaxJson::number_float_t v, const SaxJson::string_t& text)
    {
        return m_dom ? m_dom->number_float(v, text) : value();
    }
    bool string(SaxJson::string_t& v) { return m_dom ? m_dom->string(v) : value(); }
    bool binary(SaxJson::binary_t& v) { return m_dom ? m_dom->binary(v) : value(); }
    bool start_object(std::size_t size)
    {
        if (++m_depth > m_maxDepth)
            return false;
        if (m_dom)
            return m_dom->start_object(size);
        if (m_inList && m_depth == 3) {
            m_row = SaxJson();
            m_dom.emplace(m_row);
            return m_dom->start_object(size);
        }
        m_afterKey = false;
        return true;
    }
    bool key(SaxJson::string_t& v)
    {
        if (m_dom)
            return m_dom->key(v);
        if (m_depth == 1)
            m_afterKey = v == m_key;
        return true;
    }
    bool end_object()
    {
        --m_depth;
        if (!m_dom)
            return true;
        if (!m_dom->end_object())
            return false;
        if (m_depth > 2)
            return true;
        // The row is complete.
        m_dom.reset();
        if (!m_each(std::move(m_row))) {
            m_stopped = true;
            return false;
        }
        m_row = SaxJson();
        return true;
    }
    bool start_array(std::size_t size)
    {
        if (++m_depth > m_maxDepth)
            return false;
        if (m_dom)
            return m_dom->start_array(size);
        if (m_depth == 2 && m_afterKey)
            m_inList = true;
        m_afterKey = false;
        return true;
    }
    bool end_array()
    {
        --m_depth;
        if (m_dom)
            return m_dom->end_array();
        if (m_depth == 1)
            m_inList = false;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

private:
    bool value()
    {
        m_afterKey = false;
        return true;
    }

    std::string m_key;
    std::size_t m_maxDepth;
    Each m_each;
    std::size_t m_depth = 0;
    bool m_afterKey = false;
    bool m_inList = false;
    bool m_stopped = false;
    SaxJson m_row;
    std::optional<SaxDom> m_dom;
};

} // namespace tarlex::backup::reader_detail
