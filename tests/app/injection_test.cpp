#include "app/injection.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(InjectionTest, Builds) {
    SUCCEED();
}

} // namespace
} // namespace quorvel
