// Cost of turning server ticket documents into records and back: the download of a large venue pays it once
// per ticket.

#include "core/domain/json/record_json.h"
#include "core/domain/model/ticket.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>

namespace {

std::string fullTicketText() {
    std::ifstream file(QUORVEL_BENCH_CORPUS "/ticket_full.json");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

void ParseAndReadFullTicket(benchmark::State& state) {
    const std::string text = fullTicketText();
    for (auto _ : state) {
        auto ticket = quorvel::Ticket::fromJson(quorvel::json::parse(text));
        benchmark::DoNotOptimize(ticket);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(ParseAndReadFullTicket);

void WriteFullTicket(benchmark::State& state) {
    const auto ticket = quorvel::Ticket::fromJson(quorvel::json::parse(fullTicketText()));
    for (auto _ : state) {
        auto written = ticket.toJson();
        benchmark::DoNotOptimize(written);
    }
}
BENCHMARK(WriteFullTicket);

void ReadRowShapedTicket(benchmark::State& state) {
    // The database hands over a ticket map that is already normalised.
    const quorvel::Json row = quorvel::Ticket::fromJson(quorvel::json::parse(fullTicketText())).toJson();
    for (auto _ : state) {
        auto ticket = quorvel::Ticket::read(row);
        benchmark::DoNotOptimize(ticket);
    }
}
BENCHMARK(ReadRowShapedTicket);

} // namespace

BENCHMARK_MAIN();
