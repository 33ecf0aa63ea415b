// The survey log's reload after each answer, on a device that holds a million stamps.
#include "bench/bench_main.h"
#include "core/domain/enum/barcode_audit_type.h"
#include "core/domain/model/barcode_audit.h"
#include "infrastructure/persistence/database/my_database.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <SQLiteCpp/SQLiteCpp.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <random>

namespace {

using quorvel::MyDatabase;

// A million stamps of a season, one answer in every 300 or so; answers carry an option of a stored survey.
class SurveyLogVenue {
public:
    static SurveyLogVenue& instance() {
        static SurveyLogVenue venue;
        return venue;
    }

    MyDatabase& database() { return *_database; }

private:
    SurveyLogVenue() {
        const char* given = std::getenv("QUORVEL_BENCH_STAMPS");
        const std::int64_t stamps = given ? std::atoll(given) : 1'000'000;
        _database = std::make_unique<MyDatabase>(_folder.path());
        auto& db = _database->connection();
        db.exec("INSERT INTO surveys (id, title, multi_select) VALUES ('SV', 'Free entry?', 0)");
        db.exec("INSERT INTO survey_options (id, survey_id, value) VALUES ('O1', 'SV', 'Child')");
        SQLite::Transaction transaction(db);
        SQLite::Statement insert(db,
                                 "INSERT INTO barcode_audits (id, ticket_id, zone_rule_id, barcode, type, "
                                 "composted_at, device_id, status, survey_option_id) "
                                 "VALUES (?, ?, 'R1', ?, ?, ?, 'd1', 1, ?)");
        std::mt19937 random(7);
        std::int64_t answers = 0;
        const std::int64_t start = 1'780'000'000;
        // A small venue still holds the log's 50 answers.
        const std::int64_t answerEvery = std::clamp<std::int64_t>(stamps / 100, 1, 300);
        for (std::int64_t i = 0; i < stamps; ++i) {
            const bool answer = random() % answerEvery == 0;
            // Entries after a survey carry the option too: the log must not list them.
            const bool withOption = answer || random() % 50 == 0;
            answers += answer ? 1 : 0;
            const std::string id = "/api/barcode_audits/" + std::to_string(i);
            insert.bind(1, id);
            insert.bind(2, answer ? std::string() : "T" + std::to_string(i % 200'000));
            insert.bind(3, "QV-" + std::to_string(i));
            insert.bind(4, answer ? quorvel::BarcodeAuditType::surveyAnswer
                                  : (withOption ? quorvel::BarcodeAuditType::markedManual
                                                : quorvel::BarcodeAuditType::marked));
            insert.bind(5, start + i * 3);
            insert.bind(6, withOption ? "O1" : "");
            insert.exec();
            insert.reset();
        }
        transaction.commit();
        // The search index is attached read-only: only the main file is analysed.
        db.exec("ANALYZE main");
        std::cerr << stamps << " stamps, " << answers << " answers in " << _folder.path().toStdString()
                  << "\n";
    }

    QTemporaryDir _folder;
    std::unique_ptr<MyDatabase> _database;
};

void BM_SurveyLogReload(benchmark::State& state) {
    auto& database = SurveyLogVenue::instance().database();
    for (auto _ : state) {
        auto rows = database.findBarcodeAuditsWithSurveys();
        if (rows.size() != 50) {
            state.SkipWithError("the log did not read its 50 answers");
            break;
        }
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_SurveyLogReload)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv) {
    return quorvel::bench::BenchProgram<QCoreApplication>(argc, argv).run();
}
