// A dynamically typed value (null, bool, integer, real, string, array, dictionary): what a property
// list reads into. Dictionaries are ordered by key so walks over them are repeatable.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class Value;
using ValueVector = std::vector<Value>;
using ValueMap = std::map<std::string, Value>;

class Value {
public:
    enum class Type { NONE, BOOLEAN, INTEGER, REAL, STRING, VECTOR, MAP };

    Value() = default;
    Value(bool v) : m_type(Type::BOOLEAN), m_int(v ? 1 : 0) {}
    Value(int v) : m_type(Type::INTEGER), m_int(v) {}
    Value(int64_t v) : m_type(Type::INTEGER), m_int(v) {}
    Value(double v) : m_type(Type::REAL), m_real(v) {}
    Value(float v) : m_type(Type::REAL), m_real(v) {}
    Value(const char* v) : m_type(Type::STRING), m_string(v) {}
    Value(std::string v) : m_type(Type::STRING), m_string(std::move(v)) {}
    Value(ValueVector v);
    Value(ValueMap v);

    Value(const Value& o);
    Value(Value&& o) noexcept = default;
    Value& operator=(const Value& o);
    Value& operator=(Value&& o) noexcept = default;
    ~Value();

    Type getType() const { return m_type; }
    bool isNull() const { return m_type == Type::NONE; }
    bool isNumber() const { return m_type == Type::INTEGER || m_type == Type::REAL || m_type == Type::BOOLEAN; }

    // Conversions are lenient the way property-list readers expect: numbers convert to each other,
    // strings are parsed as numbers ("12.5", "true"), anything else gives 0 / false / "".
    bool asBool() const;
    int asInt() const;
    int64_t asInt64() const;
    float asFloat() const;
    double asDouble() const;
    std::string asString() const;
    // An empty container for values of another type.
    const ValueVector& asValueVector() const;
    const ValueMap& asValueMap() const;
    ValueVector& asValueVector();
    ValueMap& asValueMap();

    // Dictionary lookup; a null value for a missing key or a non-dictionary.
    const Value& operator[](const std::string& key) const;
    bool hasKey(const std::string& key) const;

    bool operator==(const Value& o) const;
    bool operator!=(const Value& o) const { return !(*this == o); }

    static const Value Null;

private:
    Type m_type = Type::NONE;
    int64_t m_int = 0;
    double m_real = 0.0;
    std::string m_string;
    std::unique_ptr<ValueVector> m_vector;
    std::unique_ptr<ValueMap> m_map;
};

} // namespace eng
