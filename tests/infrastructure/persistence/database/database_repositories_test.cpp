#include "database_test_fixture.h"

#include "core/domain/repository/repository_interfaces.h"
#include "infrastructure/persistence/database/repository/database_repositories.h"
#include "tests/support/await.h"

#include <algorithm>

namespace quorvel {
namespace {

class DatabaseRepositoriesTest : public test::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        database::registerDatabaseRepositories(locator, databaseObject);
    }

    template <class Interface> std::shared_ptr<Interface> repository() {
        return locator.get<Interface>("database");
    }

    std::int64_t rowCount(const std::string& table) {
        return databaseObject->connection().execAndGet("SELECT COUNT(*) FROM " + table).getInt64();
    }

    std::shared_ptr<MyDatabase> databaseObject = std::make_shared<MyDatabase>(tempPath());
    ServiceLocator locator;
};

BarcodeAudit stamp(const std::string& id, std::int64_t status, std::int64_t type = barcode_audit_type::marked,
                   const std::string& option = "") {
    return BarcodeAudit::fromJson(Json{{"id", id},
                                       {"ticket", "T1"},
                                       {"device", "d1"},
                                       {"barcode", "QV-" + id},
                                       {"type", type},
                                       {"status", status},
                                       {"compostedAt", "2026-07-01T18:00:00Z"},
                                       {"surveyOption", option}});
}

Ticket ticket(const std::string& id, const std::string& barcode) {
    return Ticket::fromJson(
        Json{{"id", id},
             {"showIri", "S1"},
             {"status", 0},
             {"purchasedAt", "2026-04-01T12:00:00Z"},
             {"holder", Json{{"id", "U-" + id}, {"firstname", "Bob"}, {"lastname", "Smith"}}},
             {"barcodes",
              {Json{{"id", "b-" + id},
                    {"value", barcode},
                    {"type", 1},
                    {"status", 0},
                    {"createdAt", "2026-05-01T09:00:00Z"}}}}});
}

// Sorted: stamps of one time come in any order.
std::vector<std::string> ids(const std::vector<BarcodeAudit>& stamps) {
    std::vector<std::string> list;
    for (const auto& s : stamps) {
        list.push_back(s.id);
    }
    std::sort(list.begin(), list.end());
    return list;
}

// insert and insertRaw fail at the call, before anything happens; delete fails through its result.
template <class Interface, class T>
void expectUnsupportedWritesFail(const std::shared_ptr<Interface>& repository, const T& entity) {
    EXPECT_THROW((void)repository->insert(entity), NotImplementedError);
    EXPECT_THROW((void)repository->insertRaw(entity), NotImplementedError);
    auto removal = repository->remove(entity);
    try {
        test::await(std::move(removal));
        ADD_FAILURE() << "delete succeeded";
    } catch (const NotImplementedError& error) {
        EXPECT_STREQ(error.what(), "Not implemented: delete");
    }
}

TEST_F(DatabaseRepositoriesTest, EachLookupUnderDatabaseBuildsANewRepositoryOnTheOneDatabase) {
    EXPECT_THROW(locator.get<TicketRepositoryInterface>(), ServiceNotFound);
    const auto writer = repository<BarcodeAuditRepositoryInterface>();
    const auto reader = repository<BarcodeAuditRepositoryInterface>();
    EXPECT_NE(writer, reader);
    test::await(writer->insertOrUpdateAll({stamp("1", 0), stamp("2", 1)}));
    EXPECT_EQ(ids(test::await(reader->find(FindArgs{Json{{"ticket_id", "T1"}}}))),
              (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(ids(test::await(reader->findNotSynchronized())), (std::vector<std::string>{"1"}));

    EXPECT_NE(repository<TicketRepositoryInterface>(), repository<TicketRepositoryInterface>());
    EXPECT_NE(repository<BarcodeRepositoryInterface>(), nullptr);
    EXPECT_NE(repository<PartnerRepositoryInterface>(), nullptr);
}

TEST_F(DatabaseRepositoriesTest, OperationsTheDatabaseDoesNotOfferFailWithoutWriting) {
    expectUnsupportedWritesFail(repository<TicketRepositoryInterface>(), ticket("T1", "QV-1"));
    expectUnsupportedWritesFail(repository<BarcodeRepositoryInterface>(), Barcode{});
    expectUnsupportedWritesFail(repository<BarcodeAuditRepositoryInterface>(), stamp("1", 0));
    expectUnsupportedWritesFail(repository<PartnerRepositoryInterface>(), Partner{});
    EXPECT_EQ(rowCount("tickets"), 0);
    EXPECT_EQ(rowCount("barcode_audits"), 0);
    EXPECT_THROW((void)repository<PartnerRepositoryInterface>()->find(), NotImplementedError);
}

TEST_F(DatabaseRepositoriesTest, ADeleteAllFollowedAtOnceByAWriteEndsWithTheWrittenRows) {
    const auto stamps = repository<BarcodeAuditRepositoryInterface>();
    test::await(stamps->insertOrUpdateAll({stamp("old", 1), stamp("waiting", 0)}));
    auto wipe = stamps->deleteAll();
    auto write = stamps->insertOrUpdateAll({stamp("new", 2)});
    test::await(std::move(wipe));
    test::await(std::move(write));
    EXPECT_EQ(ids(test::await(stamps->find(FindArgs{Json{{"ticket_id", "T1"}}}))),
              (std::vector<std::string>{"new", "waiting"}));

    const auto tickets = repository<TicketRepositoryInterface>();
    test::await(tickets->insertOrUpdateAll({ticket("T1", "QV-1")}));
    auto ticketWipe = tickets->deleteAll();
    auto ticketWrite = tickets->insertOrUpdateAll({ticket("T2", "QV-2")});
    test::await(std::move(ticketWipe));
    test::await(std::move(ticketWrite));
    EXPECT_EQ(rowCount("tickets"), 1);
    EXPECT_TRUE(test::await(tickets->findOne("T2")));
}

TEST_F(DatabaseRepositoriesTest, TicketAndBarcodeRepositoriesForwardTheArgumentsTheirQueriesUse) {
    const auto tickets = repository<TicketRepositoryInterface>();
    test::await(tickets->insertOrUpdateAll({ticket("T1", "QV-1"), ticket("T2", "QV-2")}));
    const auto found = test::await(tickets->find(FindArgs{Json{{"barcode", "QV-2"}}}));
    ASSERT_EQ(found.size(), 1U);
    EXPECT_EQ(found[0].id, "T2");
    const auto one = test::await(tickets->findOne("T1"));
    ASSERT_TRUE(one && one->holder);
    EXPECT_EQ(one->holder->firstname, "Bob");
    EXPECT_FALSE(test::await(tickets->findOne("T9")));
    EXPECT_EQ(test::await(tickets->totalItems(Json{{"type", "total"}})),
              databaseObject->totalItemsTickets(Json{{"type", "total"}}));
    EXPECT_EQ(
        test::await(tickets->searchMultiple(Json{{"fields", {"firstname", "lastname"}}}, 1, "Bob")).size(),
        2U);
    EXPECT_THROW(test::await(tickets->find()), std::invalid_argument); // the query's own error, unchanged

    const auto barcodes = repository<BarcodeRepositoryInterface>();
    EXPECT_EQ(test::await(barcodes->find(FindArgs{Json{{"barcodeLike", "QV-"}}, 1, 5})).size(), 1U);
    EXPECT_EQ(test::await(barcodes->find(FindArgs{Json{{"barcode", "QV-2"}}, std::nullopt, 5})).size(), 1U);
}

TEST_F(DatabaseRepositoriesTest, TheSurveyLogIgnoresItsLimitAndPartnersOutliveTheirDeleteAll) {
    const auto stamps = repository<BarcodeAuditRepositoryInterface>();
    std::vector<BarcodeAudit> answers;
    for (int i = 0; i < 52; ++i) {
        answers.push_back(stamp(std::to_string(i), 1, barcode_audit_type::surveyAnswer, "O1"));
    }
    test::await(stamps->insertOrUpdateAll(answers));
    EXPECT_EQ(test::await(stamps->findWithSurveys(10)).size(), 50U);

    const auto partners = repository<PartnerRepositoryInterface>();
    test::await(partners->insertOrUpdateAll({Partner::fromJson(Json{{"id", "PA"}, {"name", "Box office"}})}));
    test::await(partners->deleteAll());
    EXPECT_EQ(rowCount("partners"), 1);
}

} // namespace
} // namespace quorvel
