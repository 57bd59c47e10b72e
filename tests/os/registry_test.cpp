/*
 * Checks an in-memory registry that is filled through `registry::` calls and read through
 * functions shaped like the Windows ones. Reading goes by handle: open a key, query type and size,
 * query the data, close. Stored values and open handles belong to the whole process, so the first
 * test clears what others left, and the last one shows that clearing ends open handles too.
 */
#include "platform/os/registry.h"

#include <gtest/gtest.h>

namespace {

using namespace os;

// Reads a value the way the registry readers do: type and size first, then
// the data into a buffer of that size.
struct Read {
    long status;
    std::uint32_t type;
    std::string data;
};
// Returns the first status that is not success. A key that was opened is closed even when the
// value is missing; a failed open leaves nothing to close.
Read ReadValue(RegKey root, const std::string& path, const std::string& name) {
    RegKey key = 0;
    long rc = RegOpenKeyExA(root, path, 0, reg::QueryValue, &key);
    if (rc != reg::Success) return {rc, 0, {}};
    std::uint32_t type = 0, size = 0;
    rc = RegQueryValueExA(key, name, nullptr, &type, nullptr, &size);
    std::string data;
    if (rc == reg::Success) {
        data.assign(size, '\0');
        // `size` goes in as the room in the buffer and comes back as the bytes written, which the
        // string is then cut to.
        rc = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<std::uint8_t*>(data.data()), &size);
        data.resize(size);
    }
    EXPECT_EQ(RegCloseKey(key), reg::Success);
    return {rc, type, data};
}

const char* kCurrentVersion = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";

TEST(Registry, EmptyByDefault) {
    registry::Clear();  // what earlier tests of this process stored
    EXPECT_EQ(ReadValue(HkeyLocalMachine, kCurrentVersion, "ProductName").status, reg::NotFound);
    EXPECT_EQ(ReadValue(HkeyCurrentUser, "Software\\Microsoft\\Internet Explorer\\Main", "Start Page").status,
              reg::NotFound);
}

TEST(Registry, TypesAndSizes) {
    registry::SetString(HkeyLocalMachine, kCurrentVersion, "ProductName", "Windows 7 Professional");
    registry::SetString(HkeyLocalMachine, kCurrentVersion, "Empty", "");
    // `SetValue` stores the bytes as given, so this value has size 0, while `SetString` adds a NUL
    // and makes the empty string above one byte long.
    registry::SetValue(HkeyLocalMachine, kCurrentVersion, "Zero size", reg::String, "");
    registry::SetDword(HkeyLocalMachine, kCurrentVersion, "One", 1);
    registry::SetDword(HkeyLocalMachine, kCurrentVersion, "All bits", 4294967295u);
    // The length is given because a string built from the literal alone would stop before the NUL.
    registry::SetValue(HkeyLocalMachine, kCurrentVersion, "Path", reg::ExpandString, std::string("%x%\0", 4));

    Read s = ReadValue(HkeyLocalMachine, kCurrentVersion, "ProductName");
    EXPECT_EQ(s.status, reg::Success);
    EXPECT_EQ(s.type, reg::String);
    EXPECT_EQ(s.data, std::string("Windows 7 Professional\0", 23));  // size includes the NUL

    EXPECT_EQ(ReadValue(HkeyLocalMachine, kCurrentVersion, "Empty").data, std::string(1, '\0'));
    Read zero = ReadValue(HkeyLocalMachine, kCurrentVersion, "Zero size");
    EXPECT_EQ(zero.status, reg::Success);
    EXPECT_EQ(zero.data.size(), 0u);

    Read one = ReadValue(HkeyLocalMachine, kCurrentVersion, "One");
    EXPECT_EQ(one.type, reg::Dword);
    // The number is stored with its lowest byte first.
    EXPECT_EQ(one.data, std::string("\1\0\0\0", 4));
    EXPECT_EQ(ReadValue(HkeyLocalMachine, kCurrentVersion, "All bits").data, std::string(4, '\xff'));
    EXPECT_EQ(ReadValue(HkeyLocalMachine, kCurrentVersion, "Path").type, reg::ExpandString);

    // Names and paths ignore case; the hives are apart.
    EXPECT_EQ(ReadValue(HkeyLocalMachine, "software\\microsoft\\windows nt\\currentversion\\", "productname").status,
              reg::Success);
    EXPECT_EQ(ReadValue(HkeyCurrentUser, kCurrentVersion, "ProductName").status, reg::NotFound);
    EXPECT_EQ(ReadValue(HkeyLocalMachine, kCurrentVersion, "Missing").status, reg::NotFound);
}

TEST(Registry, KeysAndHandles) {
    registry::SetString(HkeyCurrentUser, "Software\\A\\B", "V", "x");
    RegKey a = 0, b = 0;
    ASSERT_EQ(RegOpenKeyExA(HkeyCurrentUser, "Software\\A", 0, reg::QueryValue, &a), reg::Success);  // a parent
    ASSERT_EQ(RegOpenKeyExA(a, "b", 0, reg::QueryValue, &b), reg::Success);                         // relative
    std::uint32_t type = 0, size = 0;
    EXPECT_EQ(RegQueryValueExA(b, "V", nullptr, &type, nullptr, &size), reg::Success);
    EXPECT_EQ(size, 2u);
    // A buffer too small reports the size needed.
    std::uint8_t small[1];
    // Claims room for one byte, while "x" and its NUL need two.
    size = 1;
    EXPECT_EQ(RegQueryValueExA(b, "V", nullptr, &type, small, &size), reg::MoreData);
    EXPECT_EQ(size, 2u);
    // "V" belongs to the subkey B, and a query does not look below its own key.
    EXPECT_EQ(RegQueryValueExA(a, "V", nullptr, &type, nullptr, &size), reg::NotFound);

    RegKey c = 0;
    EXPECT_EQ(RegOpenKeyExA(HkeyCurrentUser, "Software\\A\\C", 0, reg::QueryValue, &c), reg::NotFound);
    // Parents match by whole path parts, so the beginning of "Software" is no key.
    EXPECT_EQ(RegOpenKeyExA(HkeyCurrentUser, "Softw", 0, reg::QueryValue, &c), reg::NotFound);

    EXPECT_EQ(RegCloseKey(b), reg::Success);
    EXPECT_EQ(RegCloseKey(b), reg::InvalidHandle);
    EXPECT_EQ(RegQueryValueExA(b, "V", nullptr, &type, nullptr, &size), reg::InvalidHandle);
    EXPECT_EQ(RegOpenKeyExA(12345, "x", 0, reg::QueryValue, &c), reg::InvalidHandle);

    registry::Clear();
    EXPECT_EQ(RegOpenKeyExA(HkeyCurrentUser, "Software\\A\\B", 0, reg::QueryValue, &c), reg::NotFound);
    // `a` was still open when the registry was cleared, and its handle went with the contents.
    EXPECT_EQ(RegQueryValueExA(a, "V", nullptr, &type, nullptr, &size), reg::InvalidHandle);
}

}  // namespace
