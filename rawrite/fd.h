#pragma once
// The writer's name for an owned file descriptor.
#include "platform/owned_fd.h"

namespace rawrite {

using Fd = platform::OwnedFd;

}  // namespace rawrite
