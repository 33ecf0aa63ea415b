/*
 * Keeps surveys in the process's database and reads them one at a time by id; this class adds no
 * search of its own.
 */
#pragma once

#include "core/domain/model/survey.h"
#include "core/domain/repository/repository_interfaces.h"
#include "infrastructure/persistence/database/repository/abstract_repository.h"

namespace quorvel::db {

class SurveyRepository final : public db::AbstractRepository<Survey, SurveyRepositoryInterface> {
public:
    using AbstractRepository::AbstractRepository;

    QCoro::Task<std::optional<Survey>> findOne(std::string id) override {
        co_return myDatabase().findSurveyById(id);
    }
    QCoro::Task<void> insertOrUpdateAll(std::vector<Survey> surveys) override {
        // Declared ahead of the write so that the write falls inside its scope, which closes on
        // return or on an exception.
        const MyDatabase::ServerCopyWrites serverCopies(myDatabase());
        myDatabase().insertOrUpdateAllSurveys(surveys);
        co_return;
    }
    QCoro::Task<void> deleteAll() override {
        myDatabase().deleteAllSurveys();
        co_return;
    }
};

} // namespace quorvel::db
