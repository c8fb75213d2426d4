#include "tests/fuzz/fuzz_target.h"

#include <gtest/gtest.h>

namespace {

// A seed that its parser refuses leaves the fuzzer stuck at the first check.
TEST(FuzzTargets, AcceptTheirSeedsAndRefuseAnEmptyInput)
{
    for (const FuzzTarget& target : fuzzTargets()) {
        SCOPED_TRACE(target.name);
        for (const QByteArray& seed : target.seeds())
            EXPECT_TRUE(target.run(seed)) << seed.toStdString();
        EXPECT_FALSE(target.run({}));
    }
}

} // namespace
