// The price proof's HTML comes from the server: it is rebuilt from the few tags a proof needs, and a text
// beyond the length or the nesting a proof may have is shown as plain text, at a cost that follows its
// length.
#include "tests/support/pasted_picture.h"
#include "ui/scan/html_text_widget.h"
#include "ui/scan/proof_html.h"
#include "ui/scan/safe_html_document.h"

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

// A picture pasted into a proof by an HTML editor, with its data: the proof's words are shown, none of the
// data, and the proof keeps its look.
TEST(ProofHtml, APastedPictureLeavesTheProofsWordsAndNoneOfItsData) {
    const QString data = test::pastedPictureData(300'000);
    const QString proof =
        "<p><b>Student card</b> or <i>proof of age</i></p><p><img src=\"data:image/png;base64," + data +
        "\" alt=\"card\"></p><p>to show at the gate</p>";
    EXPECT_EQ(ProofHtml::plainText(proof).toStdString(),
              "Student card or proof of age\n\nto show at the gate");
    HtmlTextWidget widget;
    widget.resize(300, 50);
    widget.setHtml(proof, {});
    const QString shown = widget.plainText();
    EXPECT_TRUE(shown.contains(QStringLiteral("Student card or proof of age")))
        << shown.left(200).toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("to show at the gate")));
    EXPECT_FALSE(shown.contains(data.left(32)));
    EXPECT_FALSE(shown.contains(QStringLiteral("base64")));
    EXPECT_LT(shown.size(), 100);
    EXPECT_FALSE(widget.showsPlainText());
    EXPECT_EQ(widget.document()->refusedResources(), 0);
}

// What stands in for a proof beyond the limits is cut at the length laid out, and says so.
TEST(ProofHtml, EveryPlainTextFallbackIsCutAtTheLengthLaidOut) {
    const QString data = test::pastedPictureData(300'000);
    const QString cases[] = {
        // Its data cut short by the sender: the tag never ends.
        "<p>Card</p><img src=\"data:image/png;base64," + data,
        QStringLiteral("a < b ").repeated(50'000),
        QStringLiteral("<x>").repeated(100'000) + "end",
        nested("<div>", "</div>", ProofHtml::maxDepth + 1, data),
    };
    for (const QString& proof : cases) {
        SCOPED_TRACE(proof.left(40).toStdString());
        const QString plain = ProofHtml::plainText(proof);
        EXPECT_LE(plain.size(), ProofHtml::maxPlainLength + 1);
        EXPECT_TRUE(plain.endsWith(QChar(0x2026)));
        HtmlTextWidget widget;
        widget.resize(300, 50);
        widget.setHtml(proof, {});
        EXPECT_TRUE(widget.showsPlainText());
        EXPECT_LE(widget.plainText().size(), ProofHtml::maxPlainLength + 1);
    }
}

// Nested tables held the window for seconds at 18 levels and crashed it at 5,000: the first is shown
// without its tables, the second, past the tags a proof may have, as the plain text read before them.
TEST(ProofHtml, NestedTablesAreLaidOutWithoutTheirTablesOrAsPlainText) {
    struct Case {
        int depth;
        bool plain;
        QString shown;
    };
    for (const auto& c : {Case{18, false, "deep"}, Case{5000, true, "\u2026"}}) {
        SCOPED_TRACE(c.depth);
        HtmlTextWidget widget;
        widget.resize(300, 50);
        widget.setHtml(nested("<table><tr><td>", "</td></tr></table>", c.depth, "deep"), {});
        EXPECT_GT(widget.heightForWidth(300), 0);
        EXPECT_TRUE(widget.document()->rootFrame()->childFrames().isEmpty());
        EXPECT_EQ(widget.plainText().toStdString(), c.shown.toStdString());
        EXPECT_EQ(widget.showsPlainText(), c.plain);
    }
}

} // namespace
} // namespace quorvel
