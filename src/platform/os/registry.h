// The system registry as the program reads it: open a key, ask a value's type
// and size, read its data, close the key. Behind the calls is a small typed
// store that is empty by default, so every key is missing and every read
// gives its "not found" status; tests (or the program, for values it wants to
// offer) fill it.
#pragma once

#include <cstdint>
#include <string>

namespace os {

using RegKey = std::uint32_t;

// The root keys.
inline constexpr RegKey HkeyClassesRoot = 0x80000000u;
inline constexpr RegKey HkeyCurrentUser = 0x80000001u;
inline constexpr RegKey HkeyLocalMachine = 0x80000002u;

namespace reg {
// Value types.
inline constexpr std::uint32_t String = 1;
inline constexpr std::uint32_t ExpandString = 2;
inline constexpr std::uint32_t Binary = 3;
inline constexpr std::uint32_t Dword = 4;
inline constexpr std::uint32_t MultiString = 7;
// Access right the program asks for.
inline constexpr std::uint32_t QueryValue = 1;
// Status codes.
inline constexpr long Success = 0;
inline constexpr long NotFound = 2;
inline constexpr long InvalidHandle = 6;
inline constexpr long InvalidParameter = 87;
inline constexpr long MoreData = 234;
}  // namespace reg

// Opens `subKey` ("A\B\C", matched without regard to case) below an open key
// or a root key. reg::NotFound when no such key exists.
long RegOpenKeyExA(RegKey parent, const std::string& subKey, std::uint32_t options, std::uint32_t access,
                   RegKey* result);

// Reads one value ("" is the key's default value). With `data` null it only
// reports the type and the size in bytes; with a buffer of `*dataSize` bytes
// it copies the data, or returns reg::MoreData with the size needed. A string
// value's data includes its terminating NUL.
long RegQueryValueExA(RegKey key, const std::string& valueName, std::uint32_t* reserved, std::uint32_t* type,
                      std::uint8_t* data, std::uint32_t* dataSize);

long RegCloseKey(RegKey key);

// The store behind the calls.
namespace registry {
// Stores raw data of any type (creating the key and its parents).
void SetValue(RegKey root, const std::string& keyPath, const std::string& name, std::uint32_t type,
              const std::string& data);
// A string value, stored with its terminating NUL.
void SetString(RegKey root, const std::string& keyPath, const std::string& name, const std::string& text);
// A 32-bit number, stored little-endian.
void SetDword(RegKey root, const std::string& keyPath, const std::string& name, std::uint32_t value);
// Empties the store and closes every open key.
void Clear();
}  // namespace registry

}  // namespace os
