#pragma once
// Names a parameterised case after the name field of its table row.
#include <gtest/gtest.h>

#include <string>

namespace disks_test {

struct CaseName {
    template <typename Row>
    std::string operator()(const testing::TestParamInfo<Row>& row) const {
        return row.param.name;
    }
};

}  // namespace disks_test
