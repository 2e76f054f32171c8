// A save of an item database file keeps the old file in backup/ of the
// working folder: the suite runs in a temporary folder of its own, so that
// no test leaves backups where it was started.
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class WorkingFolder final : public ::testing::Environment {
public:
    void SetUp() override {
        dir_ = std::make_unique<veltrik::test::TempDir>();
        dir_->EnterAsCurrentDirectory();
    }
    void TearDown() override { dir_.reset(); }

private:
    std::unique_ptr<veltrik::test::TempDir> dir_;
};

[[maybe_unused]] ::testing::Environment* const kWorkingFolder =
    ::testing::AddGlobalTestEnvironment(new WorkingFolder);

} // namespace
