#include "core/domain/repository/repository_interfaces.h"
#include "core/domain/repository/synchronization_repository_interface.h"

#include <QCoroTask>

#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

// A layer that offers only findOne.
class OneUserRepository : public UserRepositoryInterface {
public:
    QCoro::Task<std::optional<User>> findOne(std::string) override {
        User user;
        user.login = "agent";
        co_return user;
    }
};

TEST(RepositoryInterface, OperationsALayerDoesNotOfferFailAtTheCall) {
    OneUserRepository repository;
    UserRepositoryInterface& anyLayer = repository;
    EXPECT_THROW(anyLayer.insert(User{}), NotImplementedError);
    EXPECT_THROW(anyLayer.find(), NotImplementedError);
    EXPECT_THROW(anyLayer.deleteAll(), NotImplementedError);
    try {
        anyLayer.remove(User{});
    } catch (const NotImplementedError& error) {
        EXPECT_STREQ(error.what(), "Not implemented: delete");
    }
    const auto user = QCoro::waitFor(anyLayer.findOne(""));
    ASSERT_TRUE(user);
    EXPECT_EQ(user->login, "agent");
}

} // namespace
} // namespace quorvel::test
