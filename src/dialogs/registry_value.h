// One text value of the registry stand-in (the key's default value for an
// empty name): REG_SZ, or REG_EXPAND_SZ with its %NAME% parts expanded.
#pragma once

#include <cstdint>
#include <string>

namespace dialogs {

bool RegistryText(std::uint32_t root, const std::string& key, const std::string& name, std::string& data);

}  // namespace dialogs
