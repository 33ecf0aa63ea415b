// A price proof's HTML laid out in its widget: a short proof, then tables nested to a depth. Qt's rich-text
// layout grows about twice per level of nesting; the widget keeps a proof to the cost of its length.
// Then a proof with a picture pasted into it as a data: address, as HTML editors do: the top details' proof
// line a scan builds for it, from the line's creation to its paint.

#include "bench/bench_main.h"
#include "bench/bench_run.h"
#include "tests/support/pasted_picture.h"
#include "ui/scan/html_text_widget.h"
#include "ui/scan/proof_html.h"
#include "ui/scan/scan_ticket_top_detail_widget.h"
#include "ui/scan/ticket_top_details_rules.h"

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QVBoxLayout>
#include <QWidget>

#include <benchmark/benchmark.h>

namespace quorvel {
namespace {

QString nestedTables(int depth) {
    QString html;
    for (int level = 0; level < depth; ++level) {
        html += QStringLiteral("<table><tr><td>");
    }
    html += QStringLiteral("deep");
    for (int level = 0; level < depth; ++level) {
        html += QStringLiteral("</td></tr></table>");
    }
    return html;
}

// Argument: the depth of the nested tables; 0 for a proof as a venue writes one.
void proofLayout(benchmark::State& state) {
    const int depth = int(state.range(0));
    const QString html = depth == 0
                             ? QStringLiteral("<p><b>Student card</b> or <i>proof of age</i> to show</p>")
                             : nestedTables(depth);
    HtmlTextWidget widget;
    widget.resize(400, 100);
    for (auto _ : state) {
        widget.setHtml(html, {});
        benchmark::DoNotOptimize(widget.heightForWidth(400));
    }
}
BENCHMARK(proofLayout)->Arg(0)->Arg(6)->Arg(18)->Arg(5000)->Unit(benchmark::kMillisecond);

QString proofWithPicture(int base64Characters) {
    return QStringLiteral("<p><b>Student card</b> or <i>proof of age</i> to show</p><p><img "
                          "src=\"data:image/png;base64,%1\" alt=\"card\" width=\"120\"></p>")
        .arg(test::pastedPictureData(base64Characters));
}

// Argument: 0 for a proof with a picture of 300,000 characters of data; 1 for the same cut short by its
// sender, whose picture never ends (its fallback at its bound). Each iteration builds the proof line as a
// scan of that price does, lays it out in the panel's width and paints it.
void proofWithPictureLineToPaint(benchmark::State& state) {
    TopDetailLine line;
    line.title = proofWithPicture(300'000);
    if (state.range(0) == 1) {
        line.title.truncate(line.title.indexOf(QStringLiteral("\" alt=")));
    }
    line.iconAsset = QStringLiteral("assets/icones/proof_scan_01.ico");
    line.allowsMarkup = true;
    QWidget panel;
    panel.resize(600, 400);
    auto* column = new QVBoxLayout(&panel);
    panel.show();
    QImage canvas(panel.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        auto* proof = new ScanTicketTopDetailWidget(nullptr, line, QColor(0xFF, 0x98, 0x00), {}, &panel);
        column->addWidget(proof);
        proof->show();
        column->activate();
        QPainter painter(&canvas);
        panel.render(&painter);
        painter.end();
        benchmark::DoNotOptimize(canvas.bits());
        state.PauseTiming();
        delete proof;
        state.ResumeTiming();
    }
}
BENCHMARK(proofWithPictureLineToPaint)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(quorvel::bench::iterationsOr(20));

// The worst texts a proof may be, as long as what is read of it: a tag per three characters, a "<" that
// starts no tag, a "<" whose tag never ends within the stretch first looked at, a picture's data cut short
// by its sender. Each iteration lays one out as the widget shows it.
void proofBeyondTheLimits(benchmark::State& state) {
    const int length = ProofHtml::maxSourceLength;
    QString html;
    switch (state.range(0)) {
    case 0:
        html = QStringLiteral("<x>").repeated(length / 3);
        break;
    case 1:
        html = QStringLiteral("a < b ").repeated(length / 6);
        break;
    case 2:
        html = QStringLiteral("<a ").repeated(length / 3);
        break;
    default:
        html =
            QStringLiteral("<p>Card</p><img src=\"data:image/png;base64,") + test::pastedPictureData(length);
        break;
    }
    HtmlTextWidget widget;
    widget.resize(400, 100);
    for (auto _ : state) {
        widget.setHtml(html, {});
        benchmark::DoNotOptimize(widget.heightForWidth(400));
    }
}
BENCHMARK(proofBeyondTheLimits)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quorvel

int main(int argc, char** argv) {
    return quorvel::bench::BenchProgram<QApplication>(argc, argv).run();
}
