#include <gtest/gtest.h>

#include "script/command_table.hpp"
#include "script/machine_fixture.hpp"
#include "script/result_store.hpp"

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace qalen::test {
namespace {

using Dispatch = MachineFixture;

TEST_F(Dispatch, SystemThreadStartsAtSystemStartAndRunsUntilAHandlerYields) {
    ProgramBuilder p;
    p.assign(1000, "B1")
        .label("SYSTEM_START")
        .assign(1001, "B7")
        .assign(1002, "B8")
        .wait(1)
        .assign(1003, "B9");
    ASSERT_TRUE(load({p})) << errors.codes().size();
    frame();
    EXPECT_EQ(integer(1000), 0);
    EXPECT_EQ(integer(1001), 7);
    EXPECT_EQ(integer(1002), 8);
    EXPECT_EQ(integer(1003), 0);
    frame();
    EXPECT_EQ(integer(1003), 9);
    EXPECT_TRUE(errors.errors.empty());
}

}  // namespace
}  // namespace qalen::test
