/*
 * Checks that repository operations a layer does not override throw NotImplementedError, naming
 * the operation, as soon as they are called. A repository with one working operation is used
 * through its interface, and its result is awaited at the end to show that this operation still
 * works.
 */
#include "core/domain/repository/repository_interfaces.h"
#include "core/domain/repository/synchronization_repository_interface.h"

#include <QCoroTask>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace quorvel::test {
namespace {

// A layer that offers only findOne.
class OneUserRepository : public UserRepositoryInterface {
public:
    // Ignores its argument and gives the same user each time, so the caller can recognise the
    // result.
    QCoro::Task<std::optional<User>> findOne(std::string) override {
        User user;
        user.login = "agent";
        co_return user;
    }
};

// The text of the NotImplementedError the call throws at once, or what it did instead.
std::string errorAtTheCall(const std::function<void()>& call) {
    // An exception inside a coroutine would be stored in its task and not arrive here, so "no
    // error" also reveals an operation that fails too late.
    try {
        call();
    } catch (const NotImplementedError& error) {
        return error.what();
    } catch (...) {
        return "another error";
    }
    return "no error";
}

TEST(RepositoryInterface, OperationsALayerDoesNotOfferFailAtTheCall) {
    OneUserRepository repository;
    // Calls go through the interface, as in code that does not know which layer it holds.
    UserRepositoryInterface& anyLayer = repository;
    struct Case {
        const char* error;
        std::function<void()> call;
    };
    // The message for remove says "delete", which is a C++ keyword and cannot be a method name.
    // The tasks are discarded because the throw must come before one is returned.
    const std::vector<Case> cases = {
        {"Not implemented: find", [&] { (void)anyLayer.find(); }},
        {"Not implemented: insert", [&] { (void)anyLayer.insert(User{}); }},
        {"Not implemented: insertRaw", [&] { (void)anyLayer.insertRaw(User{}); }},
        {"Not implemented: insertOrUpdateAll", [&] { (void)anyLayer.insertOrUpdateAll({}); }},
        {"Not implemented: delete", [&] { (void)anyLayer.remove(User{}); }},
        {"Not implemented: deleteAll", [&] { (void)anyLayer.deleteAll(); }},
        {"Not implemented: totalItems", [&] { (void)anyLayer.totalItems(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(errorAtTheCall(c.call), c.error);
    }
    // Runs the task to its end and unwraps the user, which the calls above never get to.
    const auto user = QCoro::waitFor(anyLayer.findOne(""));
    ASSERT_TRUE(user);
    EXPECT_EQ(user->login, "agent");
}

} // namespace
} // namespace quorvel::test
