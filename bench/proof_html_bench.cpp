// A price proof's HTML laid out in its widget: a short proof, then tables nested to a depth. Qt's rich-text
// layout grows about twice per level of nesting; the widget keeps a proof to the cost of its length.

#include "bench/bench_main.h"
#include "ui/scan/ticket_details_html_text.h"

#include <QApplication>
#include <QString>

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

} // namespace
} // namespace quorvel

int main(int argc, char** argv) {
    return quorvel::bench::BenchProgram<QApplication>(argc, argv).run();
}
