// Value: the dynamically typed value of property lists.
#include "engine/core/Value.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace eng {

// Keeps one value under a type tag and converts it when read. m_type decides which field counts:
// booleans share m_int with integers, and containers sit behind owning pointers. asInt narrows
// asInt64 and asFloat narrows asDouble, so the type rules live in the wider getters. A failed
// lookup or a wrong type gives a default or a shared empty object, not an error.
const Value Value::Null;

namespace {
const ValueVector kEmptyVector;
const ValueMap kEmptyMap;
// Shared by all values: the non-const container getters return these on a type mismatch. Writes to
// them do not reach the value, and the next mismatch clears them, so hold no reference across
// calls.
ValueVector g_scratchVector;
ValueMap g_scratchMap;

bool parseNumber(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    // A leading number is enough: "12px" gives 12, while "px" fails.
    return end != s.c_str();
}

// Conversions saturate: a number outside the target's range gives its nearest end, a NaN gives 0.
// Callers that must tell such values apart check asDouble() against their own range first.
int64_t saturatedInt64(double d) {
    if (std::isnan(d)) return 0;
    // As a double this constant rounds up to 2^63, so >= catches each value too large for the
    // cast.
    if (d >= 9223372036854775807.0) return INT64_MAX;
    if (d <= -9223372036854775808.0) return INT64_MIN;
    return static_cast<int64_t>(d);
}
} // namespace

Value::Value(ValueVector v) : m_type(Type::VECTOR), m_vector(std::make_unique<ValueVector>(std::move(v))) {}
Value::Value(ValueMap v) : m_type(Type::MAP), m_map(std::make_unique<ValueMap>(std::move(v))) {}

Value::Value(const Value& o) : m_type(o.m_type), m_int(o.m_int), m_real(o.m_real), m_string(o.m_string) {
    // Containers are copied deeply, so the two values share nothing afterwards.
    if (o.m_vector) m_vector = std::make_unique<ValueVector>(*o.m_vector);
    if (o.m_map) m_map = std::make_unique<ValueMap>(*o.m_map);
}

Value& Value::operator=(const Value& o) {
    if (this != &o) {
        // The copy is made first because o may lie inside this value's own container, as in v =
        // v["child"], and would be destroyed by the assignment. A copy that throws also leaves
        // this value unchanged.
        Value copy(o);
        *this = std::move(copy);
    }
    return *this;
}

Value::~Value() = default;

bool Value::asBool() const {
    switch (m_type) {
    case Type::BOOLEAN:
    case Type::INTEGER: return m_int != 0;
    case Type::REAL: return m_real != 0.0;
    case Type::STRING: {
        if (m_string == "true" || m_string == "TRUE" || m_string == "yes" || m_string == "YES") return true;
        double d = 0;
        // Other strings count by their number: "0.5" is true, "0" and "no" are false.
        return parseNumber(m_string, d) && d != 0.0;
    }
    default: return false;
    }
}

int Value::asInt() const {
    const int64_t v = asInt64();
    // Clamps rather than wraps: 3000000000 gives INT_MAX.
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
}

int64_t Value::asInt64() const {
    switch (m_type) {
    case Type::BOOLEAN:
    case Type::INTEGER: return m_int;
    case Type::REAL: return saturatedInt64(m_real);
    case Type::STRING: {
        // Only this spelling counts as 1 here; "yes" is true for asBool but gives 0 as a number.
        if (m_string == "true") return 1;
        double d = 0;
        return parseNumber(m_string, d) ? saturatedInt64(d) : 0;
    }
    default: return 0;
    }
}

float Value::asFloat() const {
    const double d = asDouble();
    // Tested first because clamp would let a NaN through. Clamping then keeps the cast in range:
    // 1e300 gives FLT_MAX.
    if (std::isnan(d)) return 0.0f;
    return static_cast<float>(std::clamp(d, double(-FLT_MAX), double(FLT_MAX)));
}

double Value::asDouble() const {
    switch (m_type) {
    case Type::BOOLEAN:
    case Type::INTEGER: return static_cast<double>(m_int);
    case Type::REAL: return m_real;
    case Type::STRING: {
        if (m_string == "true") return 1.0;
        double d = 0;
        return parseNumber(m_string, d) ? d : 0.0;
    }
    default: return 0.0;
    }
}

std::string Value::asString() const {
    switch (m_type) {
    case Type::STRING: return m_string;
    case Type::BOOLEAN: return m_int ? "true" : "false";
    case Type::INTEGER: return std::to_string(m_int);
    case Type::REAL: {
        char buf[64];
        // Nine significant digits are enough to restore any float, though not every double; 0.1f
        // prints as 0.100000001.
        std::snprintf(buf, sizeof buf, "%.9g", m_real);
        return buf;
    }
    default: return {};
    }
}

const ValueVector& Value::asValueVector() const { return m_vector ? *m_vector : kEmptyVector; }
const ValueMap& Value::asValueMap() const { return m_map ? *m_map : kEmptyMap; }

ValueVector& Value::asValueVector() {
    if (m_type == Type::VECTOR && m_vector) return *m_vector;
    g_scratchVector.clear();
    return g_scratchVector;
}

ValueMap& Value::asValueMap() {
    if (m_type == Type::MAP && m_map) return *m_map;
    g_scratchMap.clear();
    return g_scratchMap;
}

const Value& Value::operator[](const std::string& key) const {
    // Null has no map either, so chained lookups such as v["a"]["b"] are fine when "a" is missing.
    if (!m_map) return Null;
    auto it = m_map->find(key);
    return it == m_map->end() ? Null : it->second;
}

bool Value::hasKey(const std::string& key) const { return m_map && m_map->count(key) != 0; }

bool Value::operator==(const Value& o) const {
    // No conversion takes place: integer 1 differs from real 1.0 and from true.
    if (m_type != o.m_type) return false;
    switch (m_type) {
    case Type::NONE: return true;
    case Type::BOOLEAN:
    case Type::INTEGER: return m_int == o.m_int;
    case Type::REAL: return m_real == o.m_real;
    case Type::STRING: return m_string == o.m_string;
    // Compares element by element, coming back to this operator for nested values.
    case Type::VECTOR: return asValueVector() == o.asValueVector();
    case Type::MAP: return asValueMap() == o.asValueMap();
    }
    return false;
}

} // namespace eng
