// The price proof's HTML comes from the server: it is rebuilt from the few tags a proof needs, and a text
// beyond the length or the nesting a proof may have is shown as plain text, at a cost that follows its
// length.
#include "ui/scan/ticket_details_html_text.h"
#include "ui/scan/ticket_details_proof_html.h"
#include "ui/scan/ticket_details_safe_html_document.h"

#include <QTextFrame>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

QString nested(const QString& open, const QString& close, int depth, const QString& inside) {
    return open.repeated(depth) + inside + close.repeated(depth);
}

TEST(ProofHtml, KeepsTheTagsAProofNeedsAndTakesOutEverythingElse) {
    struct Case {
        QString html;
        std::optional<QString> reduced;
    };
    const Case cases[] = {
        {"<p><b>Student</b> card<br/>or <i>ID</i></p>", "<p><b>Student</b> card<br>or <i>ID</i></p>"},
        {"<img src=/tmp/fifo>Card <img src='file:///etc/passwd'/>", "Card "},
        {"<a href=\"https://example.org\">rules</a>", "rules"},
        {"<B STYLE=\"color:#d93131; font-weight:700\" onclick=\"x()\">Red</B>",
         "<b style=\"color:#d93131; font-weight:700\">Red</b>"},
        {"<span style=\"background:url(file:///tmp/x.png)\">x</span>", "<span>x</span>"},
        {"<font color=red size=7>x</font>", "<font color=\"red\">x</font>"},
        {"<script>alert(1)</script><style>p{}</style>ok<!-- <img src=x> -->", "ok"},
        {"a < b & c > d &amp; &#233; &bogus", "a &lt; b &amp; c &gt; d &amp; &#233; &amp;bogus"},
        {"<b>open <i>twice", "<b>open <i>twice</i></b>"},
        {"</b>stray</p>", "stray"},
        {"<ul>" + QStringLiteral("<li>item").repeated(ProofHtml::maxDepth + 2) + "</ul>",
         "<ul>" + QStringLiteral("<li>item</li>").repeated(ProofHtml::maxDepth + 2) + "</ul>"},
        {"<table><tr><td>cell</td></tr></table>", "cell"},
        {nested("<div>", "</div>", ProofHtml::maxDepth, "x"),
         nested("<div>", "</div>", ProofHtml::maxDepth, "x")},
        {nested("<div>", "</div>", ProofHtml::maxDepth + 1, "x"), std::nullopt},
        {QString(ProofHtml::maxLength + 1, QLatin1Char('a')), std::nullopt},
        {"<b title=\"never closed>x", "&lt;b title=\"never closed&gt;x"},
    };
    for (const auto& c : cases) {
        // "(refused)" stands for none: no reduced proof reads so.
        EXPECT_EQ(ProofHtml::reduced(c.html).value_or("(refused)").toStdString(),
                  c.reduced.value_or("(refused)").toStdString())
            << c.html.toStdString();
    }
    EXPECT_EQ(
        ProofHtml::plainText("<div><b>Student</b> &amp; card</div><div>x &lt;y&gt;</div>").toStdString(),
        "Student & card\nx <y>");
}

// Nested tables held the window for seconds at 18 levels and crashed it at 5,000: the first is shown
// without its tables, the second, past the length a proof may have, as plain text.
TEST(ProofHtml, NestedTablesAreLaidOutWithoutTheirTablesOrAsPlainText) {
    struct Case {
        int depth;
        bool plain;
    };
    for (const auto& c : {Case{18, false}, Case{5000, true}}) {
        SCOPED_TRACE(c.depth);
        HtmlTextWidget widget;
        widget.resize(300, 50);
        widget.setHtml(nested("<table><tr><td>", "</td></tr></table>", c.depth, "deep"), {});
        EXPECT_GT(widget.heightForWidth(300), 0);
        EXPECT_TRUE(widget.document()->rootFrame()->childFrames().isEmpty());
        EXPECT_EQ(widget.plainText().toStdString(), "deep");
        EXPECT_EQ(widget.showsPlainText(), c.plain);
    }
}

} // namespace
} // namespace quorvel
