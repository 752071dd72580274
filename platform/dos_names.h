#pragma once
// The key a name is found by on a CD image: components upper case (ASCII
// only), '/' between them, without the ";1" version and the trailing dot of
// plain ISO 9660 names. "." is dropped and ".." never climbs above the root.
#include <string>
#include <string_view>

namespace platform {

std::string cdNameKey(std::string_view path);

}  // namespace platform
