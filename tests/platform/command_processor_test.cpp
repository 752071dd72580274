// The command processor of the DOS shell: COMSPEC, else the user's shell,
// else /bin/sh.
#include "platform/command_processor.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "fixture/scoped_env.h"

namespace {

using testfixture::ScopedEnv;

struct ProcessorCase {
    const char* name;
    // An unset variable (nullopt) and an empty one ("") are separate inputs here, and they lead to
    // different results below.
    std::optional<std::string> comspec, shell;
    std::optional<std::string> processor;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ProcessorCase.
void PrintTo(const ProcessorCase& c, std::ostream* os) { *os << c.name; }

class CommandProcessor : public ::testing::TestWithParam<ProcessorCase> {};

TEST_P(CommandProcessor, IsComspecElseTheUsersShellElseBinSh) {
    const ProcessorCase c = GetParam();
    // Both variables are fixed in each case, so the environment of whoever runs the tests cannot
    // decide the result.
    ScopedEnv comspec("COMSPEC", c.comspec);
    ScopedEnv shell("SHELL", c.shell);
    EXPECT_EQ(platform::commandProcessor(), c.processor);
}

// The two empty values differ: an empty SHELL falls through to /bin/sh, while an empty COMSPEC
// ends the search with no processor, although SHELL names one.
INSTANTIATE_TEST_SUITE_P(
    Environments, CommandProcessor,
    ::testing::Values(ProcessorCase{"ComspecWins", "/opt/dos/command", "/bin/zsh", "/opt/dos/command"},
                      ProcessorCase{"UsersShellWithoutComspec", std::nullopt, "/bin/zsh", "/bin/zsh"},
                      ProcessorCase{"BinShWithNeither", std::nullopt, std::nullopt, "/bin/sh"},
                      ProcessorCase{"BinShForAnEmptyShell", std::nullopt, "", "/bin/sh"},
                      ProcessorCase{"NoneForAnEmptyComspec", "", "/bin/zsh", std::nullopt}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
