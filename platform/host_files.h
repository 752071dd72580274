#pragma once
// Small files of the system read whole: sysfs attributes, /proc tables.
// Their size is not known before they are read.
#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// The whole contents; none when the file cannot be opened.
std::optional<std::string> readHostFile(const std::string& hostPath);
// The first line without its line end; none when the file cannot be opened
// or is empty.
std::optional<std::string> firstLineOfHostFile(const std::string& hostPath);
// The decimal number the first line begins with; none without one.
std::optional<std::uint64_t> numberInHostFile(const std::string& hostPath);

}  // namespace platform
