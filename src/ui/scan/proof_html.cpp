#include "ui/scan/proof_html.h"

#include <QList>
#include <QSet>
#include <QStringView>

#include <algorithm>
#include <iterator>
#include <utility>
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

bool isAllowedAttribute(QStringView name) {
    static const QLatin1String names[] = {QLatin1String("style"), QLatin1String("color"),
                                          QLatin1String("align")};
    return std::any_of(std::begin(names), std::end(names), [name](QLatin1String allowed) {
        return name.size() == allowed.size() && name.compare(allowed, Qt::CaseInsensitive) == 0;
    });
}

constexpr qsizetype maxStyleValueLength = 200;

// Colours, sizes, weights and alignments: no address, so nothing to load and nothing to escape from.
bool isPlainStyleValue(const QString& value) {
    if (value.contains(QLatin1String("url"), Qt::CaseInsensitive) || value.size() > maxStyleValueLength) {
        return false;
    }
    for (const QChar c : value) {
        if (!(c.isLetterOrNumber() || QStringLiteral(" #:;.,%()-").contains(c))) {
            return false;
        }
    }
    return true;
}

struct Tag {
    QString name; // lower case
    bool closing = false;
    qsizetype length = 0; // characters of the source
    // Only the attributes a proof may keep: a picture's data is never copied.
    QList<std::pair<QString, QString>> attributes;
};

// A tag is first looked for within this stretch, so that a text full of "<" costs in proportion to its
// length. A longer one (a picture pasted with its data) is read once more with its quoted values whole and
// the rest within the stretch; once such a reading fails, a longer tag is read as text.
constexpr qsizetype maxTagLength = 512;

enum class TagRead { tag, text, unfinished };

// A "<" followed by a name, or by "/" and a name.
bool startsTag(QStringView text, qsizetype at) {
    const qsizetype name = at + 1 < text.size() && text[at + 1] == QLatin1Char('/') ? at + 2 : at + 1;
    return name < text.size() && text[name].isLetterOrNumber();
}

// Reads the tag that starts at `at` (a "<") within `text`: `text` when none starts there or it is longer than
// maxTagLength outside its quoted values, `unfinished` when `text` ends before it does. `end` is past its
// ">".
TagRead readTag(QStringView text, qsizetype at, qsizetype& end, Tag& tag) {
    qsizetype i = at + 1;
    qsizetype quoted = 0;
    if (i < text.size() && text[i] == QLatin1Char('/')) {
        tag.closing = true;
        ++i;
    }
    const qsizetype nameStart = i;
    while (i < text.size() && text[i].isLetterOrNumber()) {
        ++i;
    }
    if (i == nameStart) {
        return i < text.size() ? TagRead::text : TagRead::unfinished;
    }
    tag.name = text.mid(nameStart, i - nameStart).toString().toLower();
    while (i < text.size() && text[i] != QLatin1Char('>')) {
        if (i - at - quoted > maxTagLength) {
            return TagRead::text;
        }
        if (text[i].isSpace() || text[i] == QLatin1Char('/')) {
            ++i;
            continue;
        }
        const qsizetype attributeStart = i;
        while (i < text.size() && !text[i].isSpace() && text[i] != QLatin1Char('=') &&
               text[i] != QLatin1Char('>') && text[i] != QLatin1Char('/')) {
            ++i;
        }
        const QStringView name = text.mid(attributeStart, i - attributeStart);
        QStringView value;
        if (i < text.size() && text[i] == QLatin1Char('=')) {
            ++i;
            if (i < text.size() && (text[i] == QLatin1Char('"') || text[i] == QLatin1Char('\''))) {
                const qsizetype close = text.indexOf(text[i], i + 1);
                if (close < 0) {
                    return TagRead::unfinished;
                }
                value = text.mid(i + 1, close - i - 1);
                quoted += value.size();
                i = close + 1;
            } else {
                const qsizetype valueStart = i;
                while (i < text.size() && !text[i].isSpace() && text[i] != QLatin1Char('>')) {
                    ++i;
                }
                value = text.mid(valueStart, i - valueStart);
            }
        }
        if (i == attributeStart) {
            ++i; // a stray character
        }
        if (isAllowedAttribute(name) && value.size() <= maxStyleValueLength) {
            tag.attributes.append({name.toString().toLower(), value.toString()});
        }
    }
    if (i >= text.size()) {
        return TagRead::unfinished;
    }
    end = i + 1;
    tag.length = end - at;
    return TagRead::tag;
}

bool isHexDigit(QChar c) {
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

// An entity as it stands ("&amp;", "&#233;", "&#xE9;"); 0 when none starts at `at`.
qsizetype entityLength(QStringView text, qsizetype at) {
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
        const uint code = entity.mid(hex ? 3 : 2, entity.size() - (hex ? 4 : 3)).toUInt(&ok, hex ? 16 : 10);
        const char32_t character = code;
        if (ok && code > 0 && code <= 0x10FFFF && QChar::isPrint(character)) {
            return QString::fromUcs4(&character, 1);
        }
    }
    return entity;
}

// Far more than a proof has; each tag read costs, whatever it holds.
constexpr int maxTags = 10'000;

// Walks the tags and text runs of the text's first maxSourceLength characters once, in order. Answers false
// when a callback stops it or the text holds more than maxTags tags and comments.
template <class OnTag, class OnText> bool walk(const QString& html, OnTag onTag, OnText onText) {
    const QStringView source = QStringView(html).left(ProofHtml::maxSourceLength);
    bool readsLongTags = true;
    // The first ">" at or after the last "<" looked at; -1 once there is none, -2 before the first look.
    qsizetype tagEnd = -2;
    int tags = 0;
    QString skipping; // the element whose content is dropped
    for (qsizetype i = 0; i < source.size();) {
        if (source[i] == QLatin1Char('<')) {
            if (source.mid(i, 4) == QLatin1String("<!--")) {
                if (++tags > maxTags) {
                    return false;
                }
                const qsizetype close = source.indexOf(QLatin1String("-->"), i + 4);
                i = close < 0 ? source.size() : close + 3;
                continue;
            }
            if (tagEnd == -2 || (tagEnd >= 0 && tagEnd < i)) {
                tagEnd = source.indexOf(QLatin1Char('>'), i);
            }
            Tag tag;
            qsizetype end = i;
            // No tag ends within the stretch without a ">" in it: a text full of "<" is not read over again.
            auto read = tagEnd >= 0 && tagEnd < i + maxTagLength
                            ? readTag(source.left(std::min(source.size(), i + maxTagLength)), i, end, tag)
                            : TagRead::unfinished;
            if (read == TagRead::unfinished && readsLongTags && startsTag(source, i) &&
                i + maxTagLength < source.size()) {
                tag = {};
                read = readTag(source, i, end, tag);
                readsLongTags = read == TagRead::tag;
                if (read == TagRead::unfinished && source.size() < html.size()) {
                    return true; // a tag the bound cuts: what follows is not read
                }
            }
            if (read == TagRead::tag) {
                if (++tags > maxTags) {
                    return false;
                }
                i = end;
                if (!skipping.isEmpty()) {
                    if (tag.closing && tag.name == skipping) {
                        skipping.clear();
                    }
                } else if (!tag.closing && isSkippedWithContent(tag.name)) {
                    skipping = tag.name;
                } else if (!onTag(tag)) {
                    return false;
                }
                continue;
            }
        }
        const qsizetype next = source.indexOf(QLatin1Char('<'), i + 1);
        const qsizetype runEnd = next < 0 ? source.size() : next;
        if (skipping.isEmpty() && !onText(source.mid(i, runEnd - i))) {
            return false;
        }
        i = runEnd;
    }
    return true;
}

} // namespace

std::optional<QString> ProofHtml::reduced(const QString& html) {
    // The length is that of the source's text and of the tags kept: what the tags that go held costs nothing
    // to lay out.
    qsizetype kept = 0;
    QString out;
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
            kept += tag.length;
            if (kept > maxLength) {
                return false;
            }
            if (tag.closing) {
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
            if (!isVoidTag(tag.name) && int(open.size()) >= maxDepth) {
                return false;
            }
            out += QLatin1Char('<') + tag.name;
            for (const auto& [name, value] : tag.attributes) {
                if (isPlainStyleValue(value)) {
                    out += QStringLiteral(" %1=\"%2\"").arg(name, value.toHtmlEscaped());
                }
            }
            out += QLatin1Char('>');
            if (!isVoidTag(tag.name)) {
                open.push_back(tag.name);
            }
            return true;
        },
        [&](QStringView text) {
            kept += text.size();
            if (kept > maxLength) {
                return false;
            }
            for (qsizetype i = 0; i < text.size(); ++i) {
                const QChar c = text[i];
                if (c == QLatin1Char('&')) {
                    const qsizetype length = entityLength(text, i);
                    out += length > 0 ? text.mid(i, length) : QStringView(u"&amp;");
                    i += length > 0 ? length - 1 : 0;
                } else if (c == QLatin1Char('<')) {
                    out += QStringLiteral("&lt;");
                } else if (c == QLatin1Char('>')) {
                    out += QStringLiteral("&gt;");
                } else {
                    out += c;
                }
            }
            return true;
        });
    if (!whole) {
        return std::nullopt;
    }
    closeTo(0);
    return out;
}

QString ProofHtml::plainText(const QString& html) {
    QString out;
    const bool whole = walk(
        html,
        [&](const Tag& tag) {
            if (tag.name == QLatin1String("br") ||
                (tag.closing && (tag.name == QLatin1String("p") || tag.name == QLatin1String("div") ||
                                 tag.name == QLatin1String("li")))) {
                out += QLatin1Char('\n');
            }
            return out.size() <= maxPlainLength;
        },
        [&](QStringView run) {
            for (qsizetype i = 0; i < run.size() && out.size() <= maxPlainLength; ++i) {
                const qsizetype length = run[i] == QLatin1Char('&') ? entityLength(run, i) : 0;
                if (length > 0) {
                    out += decodedEntity(run.mid(i, length).toString());
                    i += length - 1;
                } else {
                    out += run[i];
                }
            }
            return out.size() <= maxPlainLength;
        });
    if (!whole) {
        // Cut at the limit, never inside a character; the mark says that the proof goes on.
        if (out.size() > maxPlainLength) {
            out.truncate(out[maxPlainLength - 1].isHighSurrogate() ? maxPlainLength - 1 : maxPlainLength);
        }
        out += QChar(0x2026);
    }
    return out.trimmed();
}

} // namespace quorvel
