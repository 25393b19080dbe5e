// Inside a host the host owns the X error handler; the framework installs one only for a
// standalone app, so this binary installs a forgiving one before any window opens.
#include "support/HostXErrors.h"

#include <gtest/gtest.h>

namespace
{

struct HostXErrorHandler : ::testing::Environment
{
    void SetUp() override { quellora::testing::tolerateXErrorsLikeAHost(); }
};

[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new HostXErrorHandler);

} // namespace
