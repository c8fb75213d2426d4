#include "tests/support/test_run.h"

#include "tests/support/scratch_home.h"

#include <QApplication>

#include <gmock/gmock.h>

namespace {

/// Gives every test an empty settings store, also when several run in one process.
class WipeBetweenTests : public testing::EmptyTestEventListener
{
public:
    explicit WipeBetweenTests(ScratchHome& home)
        : home_(home)
    {
    }

    void OnTestEnd(const testing::TestInfo&) override { home_.wipe(); }

private:
    ScratchHome& home_;
};

} // namespace

int runAllTests(int argc, char** argv, ScratchHome& home)
{
    testing::InitGoogleMock(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new WipeBetweenTests(home));
    const QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
