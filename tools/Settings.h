#pragma once

#include <string>

// The settings store that stands in for the registry. Each root lives in an INI
// file: HKEY_CURRENT_USER in the user's own ($XDG_CONFIG_HOME/morvex32/registry.ini),
// the machine-wide roots in the system's (/etc/xdg/morvex32/registry.ini), under a
// group named after the root. A key path's backslashes separate groups, and the
// value name is the key within the last group.
namespace morvex {

// Root abbreviations, compared exactly: "HCR", "HCU", "HLM", "HU", "HCC"; anything
// else reads under HKEY_CURRENT_USER. Empty on a missing key or value, or a list.
std::string ReadRegString(const std::string& root, const std::string& keyPath,
                          const std::string& valueName);

// Stores an integer value under HKEY_CURRENT_USER; false when the store cannot be
// written.
bool WriteRegInteger(const std::string& keyPath, const std::string& valueName, int value);

} // namespace morvex
