#pragma once

#include "formatter/base/TypeBridge.h"

#include <string>

namespace formatter {
namespace base {
namespace type_bridge {

/// The bridges for the three content types of the system: int, unsigned int and std::string.
template <typename T>
class ConcreteTypeBridge;

/// Decimal text; reading skips leading blanks, takes an optional sign and digits, and fails
/// without a digit or outside the 32-bit signed range.
template <>
class ConcreteTypeBridge<int> : public TypeBridge<int> {
public:
    Text concrete_to_serialized(const int& value, bool& error) const override;
    int serialized_to_concrete(const Text& text, bool& error) const override;
};

/// Decimal text; reading takes an unsigned 64-bit number (a minus sign negates it modulo 2^64)
/// and keeps its low 32 bits; fails without a digit or beyond the 64-bit range.
template <>
class ConcreteTypeBridge<unsigned int> : public TypeBridge<unsigned int> {
public:
    Text concrete_to_serialized(const unsigned int& value, bool& error) const override;
    unsigned int serialized_to_concrete(const Text& text, bool& error) const override;
};

/// Byte-for-byte copy both ways; never fails.
template <>
class ConcreteTypeBridge<std::string> : public TypeBridge<std::string> {
public:
    Text concrete_to_serialized(const std::string& value, bool& error) const override;
    std::string serialized_to_concrete(const Text& text, bool& error) const override;
};

} // namespace type_bridge
} // namespace base
} // namespace formatter
