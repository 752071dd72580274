#pragma once
// The rows of the kit's own classes, in the order of CLASS (kit/classes/class_rows.cpp).
#include <span>

#include "kit/classes/class_table.h"

namespace kit {

std::span<const ClassRow> kitClassRows();

}  // namespace kit
