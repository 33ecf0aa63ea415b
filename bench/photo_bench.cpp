// A subscriber's photo of one pixel that carries megabytes of text, colour profile or metadata, most of them
// compressed into a few kilobytes, decoded as the result panel decodes it: the time of each decode, and the
// memory it took at its peak above what the process held before (peak_MB; the photo's own bytes excluded).
// Each stays within 64 MB and a second: the decoder is handed the pixels alone. Then JPEGs whose frame and
// scans hide behind fill bytes and empty segments: no walk may join them again for the decoder.

#include "bench/bench_main.h"
#include "bench/bench_run.h"
#include "tests/support/flat_jpeg.h"
#include "tests/support/metadata_photos.h"
#include "ui/scan/photo_source.h"

#include <QByteArray>
#include <QFile>
#include <QGuiApplication>
#include <QIODevice>
#include <QList>
#include <QSize>

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace quorvel {
namespace {

// The peak resident memory of the process, in kB.
std::int64_t peakResidentKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return -1;
}

// Brings the peak back to what the process holds now, once the memory that an earlier decode freed is given
// back: kept by the allocator, it would take the next decode's blocks unseen.
void resetPeakResident() {
    malloc_trim(0);
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly)) {
        refs.write("5");
    }
}

void decodeMetadataPhoto(benchmark::State& state, const QByteArray& bytes) {
    std::int64_t peakKb = 0;
    bool decoded = false;
    for (auto _ : state) {
        state.PauseTiming();
        resetPeakResident();
        const std::int64_t before = peakResidentKb();
        state.ResumeTiming();
        const photo_source::Decoding decoding = photo_source::decodeOrRefuse(bytes);
        benchmark::DoNotOptimize(decoding.image);
        state.PauseTiming();
        peakKb = std::max(peakKb, peakResidentKb() - before);
        decoded = decoding.image.has_value();
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = double(peakKb) / 1024.0;
    state.counters["file_kB"] = double(bytes.size()) / 1024.0;
    state.counters["decoded"] = decoded ? 1 : 0;
}

} // namespace
} // namespace quorvel

int main(int argc, char** argv) {
    quorvel::bench::BenchProgram<QGuiApplication> program(argc, argv);
    for (const quorvel::test::MetadataPhoto& photo : quorvel::test::metadataPhotos()) {
        benchmark::RegisterBenchmark(("decodeMetadataPhoto/" + photo.name).c_str(),
                                     quorvel::decodeMetadataPhoto, photo.bytes)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(quorvel::bench::iterationsOr(5));
    }
    const std::vector<std::pair<std::string, quorvel::test::FlatJpegShape>> hidden{
        {"1,000 scans", {QSize(4096, 3072), 1, false, true, 999}},
        {"colour, progressive: 6 bytes a pixel", {QSize(4096, 3072), 3, false, true}},
    };
    for (const auto& [name, shape] : hidden) {
        benchmark::RegisterBenchmark(
            ("decodeJpegBehindFillBytes/" + name).c_str(), quorvel::decodeMetadataPhoto,
            quorvel::test::withFrameAndScansBehindFillBytes(quorvel::test::flatJpeg(shape)))
            ->Unit(benchmark::kMillisecond)
            ->Iterations(quorvel::bench::iterationsOr(5));
    }
    return program.run();
}
