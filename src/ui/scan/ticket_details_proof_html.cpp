/*
 * Turns untrusted markup into either a small, well-formed subset of HTML or plain text. Both
 * conversions run the same walk, which splits the input into tags and text runs, drops comments
 * and skipped elements, and passes the rest to two callbacks. The reducing callbacks keep a stack
 * of open elements and write balanced output, giving up when the input is too long or too deep.
 * The plain-text callbacks turn some tags into line breaks and decode entities, with no such
 * limits.
 */
#include "ui/scan/ticket_details_proof_html.h"

#include <QSet>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace quorvel {

namespace {

bool isAllowedTag(const QString& name) {
    static const QSet<QString> tags = {"b",  "strong", "i",   "em",   "u",  "s",  "small", "sub", "sup",
                                       "br", "p",      "div", "span", "ul", "ol", "li",    "font"};
    return tags.contains(name);
}

bool isVoidTag(const QString& name) {
    return name == QLatin1String("br");
}

// Elements whose content is no text of the proof.
bool isSkippedWithContent(const QString& name) {
    return name == QLatin1String("script") || name == QLatin1String("style") ||
           name == QLatin1String("head") || name == QLatin1String("title");
}

bool isAllowedAttribute(const QString& name) {
    // Every other attribute is dropped by reduced(), links, sources and event handlers included.
    return name == QLatin1String("style") || name == QLatin1String("color") || name == QLatin1String("align");
}

// Colours, sizes, weights and alignments: no address, so nothing to load and nothing to escape from.
bool isPlainStyleValue(const QString& value) {
    if (value.contains(QLatin1String("url"), Qt::CaseInsensitive) || value.size() > 200) {
        return false;
    }
    for (const QChar c : value) {
        // Quotes, slashes, backslashes and angle brackets all fail here: "color: #ff0000" passes,
        // "a/b" does not. An empty value passes.
        if (!(c.isLetterOrNumber() || QStringLiteral(" #:;.,%()-").contains(c))) {
            return false;
        }
    }
    return true;
}

struct Tag {
    QString name; // lower case
    bool closing = false;
    QList<std::pair<QString, QString>> attributes;
};

// A longer one is read as text: each "<" is then looked at over a bounded stretch, and a text full of them
// costs in proportion to its length.
constexpr qsizetype maxTagLength = 512;

// Reads the tag that starts at `at` (a "<"); none when the text has no tag there. `end` is past its ">".
std::optional<Tag> readTag(const QString& whole, qsizetype at, qsizetype& end) {
    // The view is cut at the far end only, so indexes into it are also indexes into the whole
    // text. With `at` at 100, a tag must end before index 612.
    const QStringView text = QStringView(whole).left(std::min(whole.size(), at + maxTagLength));
    qsizetype i = at + 1;
    Tag tag;
    if (i < text.size() && text[i] == QLatin1Char('/')) {
        tag.closing = true;
        ++i;
    }
    const qsizetype nameStart = i;
    while (i < text.size() && text[i].isLetterOrNumber()) {
        ++i;
    }
    // No name follows, as in "a < b", so the "<" is ordinary text.
    if (i == nameStart) {
        return std::nullopt;
    }
    tag.name = text.mid(nameStart, i - nameStart).toString().toLower();
    while (i < text.size() && text[i] != QLatin1Char('>')) {
        if (text[i].isSpace() || text[i] == QLatin1Char('/')) {
            ++i;
            continue;
        }
        const qsizetype attributeStart = i;
        while (i < text.size() && !text[i].isSpace() && text[i] != QLatin1Char('=') &&
               text[i] != QLatin1Char('>') && text[i] != QLatin1Char('/')) {
            ++i;
        }
        const QString name = text.mid(attributeStart, i - attributeStart).toString().toLower();
        QString value;
        // An attribute without "=" keeps an empty value. A quoted value may contain ">" without
        // ending the tag, but a quote left open within the stretch means there is no tag.
        if (i < text.size() && text[i] == QLatin1Char('=')) {
            ++i;
            if (i < text.size() && (text[i] == QLatin1Char('"') || text[i] == QLatin1Char('\''))) {
                const QChar quote = text[i];
                const qsizetype close = text.indexOf(quote, i + 1);
                if (close < 0) {
                    return std::nullopt;
                }
                value = text.mid(i + 1, close - i - 1).toString();
                i = close + 1;
            } else {
                const qsizetype valueStart = i;
                while (i < text.size() && !text[i].isSpace() && text[i] != QLatin1Char('>')) {
                    ++i;
                }
                value = text.mid(valueStart, i - valueStart).toString();
            }
        }
        if (i == attributeStart) {
            ++i; // a stray character
        }
        tag.attributes.append({name, value});
    }
    if (i >= text.size()) {
        return std::nullopt;
    }
    end = i + 1;
    return tag;
}

bool isHexDigit(QChar c) {
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

// An entity as it stands ("&amp;", "&#233;", "&#xE9;"); 0 when none starts at `at`.
qsizetype entityLength(const QString& text, qsizetype at) {
    // `at` must point to the "&". For "&#xE9;" the digits start three characters on, two are read,
    // and the result is 6. At most ten characters are read before the ";" is required, so "&;" and
    // a lone "&" give 0.
    qsizetype i = at + 1;
    const bool numeric = i < text.size() && text[i] == QLatin1Char('#');
    const bool hex = numeric && i + 1 < text.size() &&
                     (text[i + 1] == QLatin1Char('x') || text[i + 1] == QLatin1Char('X'));
    i += numeric ? (hex ? 2 : 1) : 0;
    const qsizetype start = i;
    while (i < text.size() && i - start < 10 &&
           (hex       ? isHexDigit(text[i])
            : numeric ? text[i].isDigit()
                      : text[i].isLetter())) {
        ++i;
    }
    return i > start && i < text.size() && text[i] == QLatin1Char(';') ? i + 1 - at : 0;
}

QString decodedEntity(const QString& entity) {
    static const QList<std::pair<QString, QString>> named = {{"&amp;", "&"},  {"&lt;", "<"},
                                                             {"&gt;", ">"},   {"&quot;", "\""},
                                                             {"&apos;", "'"}, {"&nbsp;", QChar(0xA0)}};
    for (const auto& [name, text] : named) {
        if (entity == name) {
            return text;
        }
    }
    if (entity.startsWith(QLatin1String("&#"))) {
        const bool hex = entity.size() > 2 && entity[2].toLower() == QLatin1Char('x');
        bool ok = false;
        // Cuts off the prefix and the ";": "&#233;" leaves "233" and "&#xE9;" leaves "E9", both
        // code 233.
        const uint code = entity.mid(hex ? 3 : 2, entity.size() - (hex ? 4 : 3)).toUInt(&ok, hex ? 16 : 10);
        const char32_t character = code;
        // Zero, overflowing, out-of-range and unprintable codes fall through, and the entity is
        // returned unchanged, as are names missing from the list above.
        if (ok && code > 0 && code <= 0x10FFFF && QChar::isPrint(character)) {
            return QString::fromUcs4(&character, 1);
        }
    }
    return entity;
}

// Walks the text's tags and text runs once, in order.
template <class OnTag, class OnText> bool walk(const QString& html, OnTag onTag, OnText onText) {
    QString skipping; // the element whose content is dropped
    for (qsizetype i = 0; i < html.size();) {
        if (html[i] == QLatin1Char('<')) {
            if (html.mid(i, 4) == QLatin1String("<!--")) {
                const qsizetype close = html.indexOf(QLatin1String("-->"), i + 4);
                // A comment that is never closed swallows the rest of the text.
                i = close < 0 ? html.size() : close + 3;
                continue;
            }
            qsizetype end = i;
            if (const auto tag = readTag(html, i, end)) {
                i = end;
                if (!skipping.isEmpty()) {
                    // Inside a skipped element every tag but its own closing one is ignored.
                    // Without that closing tag, the rest is dropped.
                    if (tag->closing && tag->name == skipping) {
                        skipping.clear();
                    }
                } else if (!tag->closing && isSkippedWithContent(tag->name)) {
                    skipping = tag->name;
                } else if (!onTag(*tag)) {
                    return false;
                }
                continue;
            }
        }
        // The search starts one past `i`, so a "<" that began no tag joins the run and the walk
        // moves on: "a < b" comes as "a " and "< b".
        const qsizetype next = html.indexOf(QLatin1Char('<'), i + 1);
        const qsizetype runEnd = next < 0 ? html.size() : next;
        if (skipping.isEmpty()) {
            onText(QStringView(html).mid(i, runEnd - i));
        }
        i = runEnd;
    }
    return true;
}

} // namespace

std::optional<QString> ProofHtml::reduced(const QString& html) {
    if (html.size() > maxLength) {
        return std::nullopt;
    }
    QString out;
    // Names of the elements written but not yet closed, outermost first; void tags never enter it.
    std::vector<QString> open;
    const auto closeTo = [&](std::size_t depth) {
        while (open.size() > depth) {
            out += QStringLiteral("</%1>").arg(open.back());
            open.pop_back();
        }
    };
    const bool whole = walk(
        html,
        [&](const Tag& tag) {
            if (!isAllowedTag(tag.name)) {
                return true; // its text stays, the tag goes
            }
            if (tag.closing) {
                // Closes the nearest open element of that name, and first those inside it:
                // "<b><i>x</b>" gives "<b><i>x</i></b>". A closing tag that matches nothing is
                // dropped.
                for (std::size_t depth = open.size(); depth > 0; --depth) {
                    if (open[depth - 1] == tag.name) {
                        closeTo(depth - 1);
                        break;
                    }
                }
                return true;
            }
            // A new item or paragraph ends the one before, as in HTML: a list of unclosed items is not deep.
            const bool endsItsSibling = tag.name == QLatin1String("li") || tag.name == QLatin1String("p");
            if (endsItsSibling && !open.empty() && open.back() == tag.name) {
                closeTo(open.size() - 1);
            }
            // Checked after the sibling was closed, so "<ul><li>a<li>b" never holds more than two
            // open elements. Too deep a nesting ends the walk, and the result is none.
            if (!isVoidTag(tag.name) && int(open.size()) >= maxDepth) {
                return false;
            }
            out += QLatin1Char('<') + tag.name;
            for (const auto& [name, value] : tag.attributes) {
                if (isAllowedAttribute(name) && isPlainStyleValue(value)) {
                    // Both arguments go in with one call, so a "%1" inside the value is not taken
                    // for a placeholder.
                    out += QStringLiteral(" %1=\"%2\"").arg(name, value.toHtmlEscaped());
                }
            }
            out += QLatin1Char('>');
            if (!isVoidTag(tag.name)) {
                open.push_back(tag.name);
            }
            return true;
        },
        [&](QStringView view) {
            const QString text = view.toString();
            for (qsizetype i = 0; i < text.size(); ++i) {
                const QChar c = text[i];
                if (c == QLatin1Char('&')) {
                    // A complete entity is copied unchanged, since escaping its "&" would show its
                    // source; any other "&" is escaped. The loop adds one itself, hence length -
                    // 1.
                    const qsizetype length = entityLength(text, i);
                    out += length > 0 ? text.mid(i, length) : QStringLiteral("&amp;");
                    i += length > 0 ? length - 1 : 0;
                } else if (c == QLatin1Char('<')) {
                    out += QStringLiteral("&lt;");
                } else if (c == QLatin1Char('>')) {
                    out += QStringLiteral("&gt;");
                } else {
                    out += c;
                }
            }
        });
    if (!whole) {
        return std::nullopt;
    }
    // Elements still open at the end are closed here, so the output is always balanced.
    closeTo(0);
    return out;
}

// "<p>a</p><p>b &amp; c</p>" gives "a", a line break, then "b & c"; the trailing break is trimmed.
// Decoding can bring back "<" and "&", so the result must be shown as text and never parsed as
// HTML.
QString ProofHtml::plainText(const QString& html) {
    QString out;
    walk(
        html,
        [&](const Tag& tag) {
            if (tag.name == QLatin1String("br") ||
                (tag.closing && (tag.name == QLatin1String("p") || tag.name == QLatin1String("div") ||
                                 tag.name == QLatin1String("li")))) {
                out += QLatin1Char('\n');
            }
            return true;
        },
        [&](QStringView text) {
            const QString run = text.toString();
            for (qsizetype i = 0; i < run.size(); ++i) {
                const qsizetype length = run[i] == QLatin1Char('&') ? entityLength(run, i) : 0;
                if (length > 0) {
                    out += decodedEntity(run.mid(i, length));
                    i += length - 1;
                } else {
                    out += run[i];
                }
            }
        });
    return out.trimmed();
}

} // namespace quorvel
