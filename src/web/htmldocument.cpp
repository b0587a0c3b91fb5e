#include "web/htmldocument.h"

#include <cctype>
#include <cstring>
#include <vector>

namespace orv {

// The bounded input; the walk reads it with a tokenizer that yields only the tags and attributes
// a crawl follows, which costs a small part of building a whole tree.
struct THtmlDocument::TState {
    QByteArray Input;
};

namespace {

// Elements that hold no children, or that the next of their kind closes: they do not deepen a
// page however often they are left open.
bool AddsDepth(const QByteArray& tag)
{
    static const QByteArrayList flat = {"area", "base", "br", "col", "embed", "hr", "img", "input", "link",
                                        "meta", "param", "source", "track", "wbr", "p", "li", "td", "th",
                                        "tr", "option", "optgroup", "dt", "dd", "thead", "tbody", "tfoot",
                                        "colgroup", "rp", "rt"};
    return !flat.contains(tag);
}

// Where the end tag "</tag" starts at or after from, letter case ignored; -1 when none.
qsizetype EndTagAt(const QByteArray& input, const QByteArray& tag, qsizetype from)
{
    for (qsizetype at = input.indexOf("</", from); at >= 0; at = input.indexOf("</", at + 2)) {
        const qsizetype nameEnd = at + 2 + tag.size();
        if (nameEnd <= input.size() && qstrnicmp(input.constData() + at + 2, tag.constData(), tag.size()) == 0
            && (nameEnd == input.size() || !std::isalnum(uchar(input[nameEnd]))))
            return at;
    }
    return -1;
}

bool NameIs(const char* name, qsizetype length, const char* lower)
{
    return qsizetype(std::strlen(lower)) == length && qstrnicmp(name, lower, length) == 0;
}

// The raw-text element the name is, in lower case; null for any other.
const char* RawTextName(const char* name, qsizetype length)
{
    static const char* const raw[] = {"script", "style", "textarea", "title", "xmp", "iframe", "noembed", "noframes"};
    if (length < 3 || length > 8)
        return nullptr;
    for (const char* candidate : raw)
        if (NameIs(name, length, candidate))
            return candidate;
    return nullptr;
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}
// Where the comment that starts at at ("<!--") ends, past its "-->"; "<!-->" and "<!--->" are
// empty comments. The size when it never ends.
qsizetype CommentEnd(const char* data, qsizetype size, qsizetype at)
{
    qsizetype end = at + 4;
    if (end < size && data[end] == '>')
        return end + 1;
    if (end + 1 < size && data[end] == '-' && data[end + 1] == '>')
        return end + 2;
    for (; end + 2 < size; ++end) {
        const void* dash = std::memchr(data + end, '-', size_t(size - end));
        if (!dash)
            return size;
        end = static_cast<const char*>(dash) - data;
        if (end + 2 < size && data[end + 1] == '-' && data[end + 2] == '>')
            return end + 3;
    }
    return size;
}

// Where the name of a tag that starts at from ends.
qsizetype TagNameEnd(const char* data, qsizetype size, qsizetype from)
{
    while (from < size && !IsSpace(data[from]) && data[from] != '/' && data[from] != '>')
        ++from;
    return from;
}

// The parser's scope checks walk the whole stack of open elements, so a page of deeply nested
// elements costs time by the square of its depth, and every tag costs a node: the input is cut
// where it gets too deep, too large or too full of tags. Tags are told as the walk's tokenizer
// tells them (the same comments, names and raw-text elements), so the walk never meets more
// tags than were counted, and real pages never come near the bounds. One pass, linear.
QByteArray BoundedInput(const QByteArray& html)
{
    QByteArray input = html.left(THtmlDocument::MaxBytes);
    const char* const data = input.constData();
    const qsizetype size = input.size();
    qsizetype tags = 0;
    qsizetype depth = 0;
    qsizetype i = 0;
    while ((i = input.indexOf('<', i)) >= 0 && i + 1 < size) {
        const char next = data[i + 1];
        if (i + 4 <= size && std::memcmp(data + i, "<!--", 4) == 0) {
            i = CommentEnd(data, size, i);
            continue;
        }
        if (next == '!' || next == '?') {
            const qsizetype close = input.indexOf('>', i + 2);
            if (close < 0)
                break;
            i = close + 1;
            continue;
        }
        if (next == '/') {
            if (i + 2 < size && std::isalpha(uchar(data[i + 2])))
                depth = qMax<qsizetype>(0, depth - 1);
            i += 2;
            continue;
        }
        if (!std::isalpha(uchar(next))) {
            ++i;
            continue;
        }
        const qsizetype end = TagNameEnd(data, size, i + 1);
        const char* raw = RawTextName(data + i + 1, end - i - 1);
        const QByteArray tag = input.mid(i + 1, qMin<qsizetype>(end - i - 1, 16)).toLower();
        // Only a short look ahead, so input without any ">" still scans in linear time.
        qsizetype close = end;
        while (close < size && close - end < 256 && data[close] != '>')
            ++close;
        const bool selfClosing = close < size && data[close] == '>' && data[close - 1] == '/';
        if (++tags > THtmlDocument::MaxTags
            || (AddsDepth(tag) && !raw && !selfClosing && ++depth > THtmlDocument::MaxDepth)) {
            input.truncate(i);
            break;
        }
        if (tag == "plaintext")
            break;
        if (raw) {
            const qsizetype text = EndTagAt(input, QByteArray::fromRawData(raw, qsizetype(std::strlen(raw))), end);
            if (text < 0)
                break;
            i = text + 2;
            continue;
        }
        i = end;
    }
    return input;
}


bool KindOf(const char* name, qsizetype length, THtmlElement& kind)
{
    static const struct {
        const char* Name;
        THtmlElement Kind;
    } kinds[] = {{"img", THtmlElement::Img},     {"body", THtmlElement::Body},     {"td", THtmlElement::Td},
                 {"th", THtmlElement::Th},       {"input", THtmlElement::Input},   {"frame", THtmlElement::Frame},
                 {"iframe", THtmlElement::IFrame}, {"a", THtmlElement::A},         {"area", THtmlElement::Area}};
    for (const auto& entry : kinds)
        if (NameIs(name, length, entry.Name)) {
            kind = entry.Kind;
            return true;
        }
    return false;
}

// Character references as HTML5 reads them in an attribute value: numeric ones, and the named
// ones an address may hold; a legacy name without ";" only where it cannot be the start of a
// query parameter ("?a=1&copy=2" stays). Other names are left as written.
QString DecodeAttribute(const char* data, qsizetype size)
{
    if (!std::memchr(data, '&', size_t(size)))
        return QString::fromUtf8(data, size);
    static const struct {
        const char* Name;
        char Value;
        bool Legacy;
    } named[] = {{"amp", '&', true}, {"lt", '<', true}, {"gt", '>', true}, {"quot", '"', true}, {"apos", '\'', false}};
    QByteArray out;
    out.reserve(size);
    for (qsizetype i = 0; i < size;) {
        if (data[i] != '&') {
            out += data[i++];
            continue;
        }
        if (i + 2 < size && data[i + 1] == '#') {
            const bool hex = data[i + 2] == 'x' || data[i + 2] == 'X';
            qsizetype j = i + (hex ? 3 : 2);
            const qsizetype digits = j;
            char32_t value = 0;
            while (j < size && j - digits < 8 && (hex ? std::isxdigit(uchar(data[j])) : std::isdigit(uchar(data[j])))) {
                const char c = char(std::tolower(uchar(data[j])));
                value = value * (hex ? 16 : 10) + char32_t(c <= '9' ? c - '0' : c - 'a' + 10);
                ++j;
            }
            if (j > digits) {
                if (j < size && data[j] == ';')
                    ++j;
                if (value == 0 || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff))
                    value = 0xfffd;
                out += QString::fromUcs4(&value, 1).toUtf8();
                i = j;
                continue;
            }
        }
        bool decoded = false;
        for (const auto& entry : named) {
            const qsizetype length = qsizetype(std::strlen(entry.Name));
            const qsizetype after = i + 1 + length;
            if (after > size || std::memcmp(data + i + 1, entry.Name, size_t(length)) != 0)
                continue;
            if (after < size && data[after] == ';') {
                out += entry.Value;
                i = after + 1;
                decoded = true;
            } else if (entry.Legacy && (after == size || !(std::isalnum(uchar(data[after])) || data[after] == '='))) {
                out += entry.Value;
                i = after;
                decoded = true;
            }
            break;
        }
        if (!decoded)
            out += data[i++];
    }
    return QString::fromUtf8(out);
}

// Where the ">" that ends a markup declaration or a bogus comment at from is; size when none.
qsizetype DeclarationEnd(const char* data, qsizetype size, qsizetype from)
{
    const void* close = from < size ? std::memchr(data + from, '>', size_t(size - from)) : nullptr;
    return close ? static_cast<const char*>(close) - data : size;
}

} // namespace

THtmlDocument::THtmlDocument(const QByteArray& html)
    : FState(std::make_unique<TState>())
{
    FState->Input = BoundedInput(html);
}

THtmlDocument::~THtmlDocument() = default;

void THtmlDocument::Walk(const TVisitor& visit) const
{
    const QByteArray& input = FState->Input;
    const char* const data = input.constData();
    const qsizetype size = input.size();

    // The open elements whose visit set the link of their children, with the link before them.
    struct TOpen {
        THtmlElement Kind;
        QString LinkBefore;
    };
    std::vector<TOpen> open;
    QString link;
    // Every document has a body, written or not, as the tree builder makes it.
    bool bodyVisited = false;
    const auto visitBody = [&](const THtmlElementInfo& info) {
        link = visit(info, link);
        bodyVisited = true;
    };
    const auto closeLast = [&](auto matches) {
        for (size_t i = open.size(); i-- > 0;)
            if (matches(open[i].Kind)) {
                link = open[i].LinkBefore;
                open.resize(i);
                return;
            }
    };
    const auto isCell = [](THtmlElement kind) { return kind == THtmlElement::Td || kind == THtmlElement::Th; };
    const auto isLink = [](THtmlElement kind) { return kind == THtmlElement::A; };

    qsizetype i = 0;
    while (i < size) {
        const void* lt = std::memchr(data + i, '<', size_t(size - i));
        if (!lt)
            break;
        i = static_cast<const char*>(lt) - data;
        if (i + 1 >= size)
            break;
        const char next = data[i + 1];
        if (next == '!') {
            if (i + 4 <= size && std::memcmp(data + i, "<!--", 4) == 0) {
                i = CommentEnd(data, size, i);
            } else {
                i = DeclarationEnd(data, size, i + 2) + 1;
            }
            continue;
        }
        if (next == '?') {
            i = DeclarationEnd(data, size, i + 2) + 1;
            continue;
        }
        if (next == '/') {
            qsizetype end = i + 2;
            while (end < size && !IsSpace(data[end]) && data[end] != '/' && data[end] != '>')
                ++end;
            const char* name = data + i + 2;
            const qsizetype length = end - (i + 2);
            if (NameIs(name, length, "a"))
                closeLast(isLink);
            else if (NameIs(name, length, "td") || NameIs(name, length, "th") || NameIs(name, length, "tr")
                     || NameIs(name, length, "table") || NameIs(name, length, "tbody")
                     || NameIs(name, length, "thead") || NameIs(name, length, "tfoot"))
                closeLast(isCell);
            i = DeclarationEnd(data, size, end) + 1;
            continue;
        }
        if (!std::isalpha(uchar(next))) {
            ++i;
            continue;
        }

        // A start tag: its name, then its attributes up to ">".
        qsizetype j = TagNameEnd(data, size, i + 1);
        const char* name = data + i + 1;
        const qsizetype nameLength = j - (i + 1);
        THtmlElement kind = THtmlElement::A;
        const bool wanted = KindOf(name, nameLength, kind);
        THtmlElementInfo info;
        info.Kind = kind;
        bool haveSrc = false, haveBackground = false, haveHRef = false, haveOnClick = false;
        bool ended = false;
        while (j < size) {
            while (j < size && (IsSpace(data[j]) || data[j] == '/'))
                ++j;
            if (j >= size)
                break;
            if (data[j] == '>') {
                ++j;
                ended = true;
                break;
            }
            const qsizetype attributeStart = j++;
            while (j < size && !IsSpace(data[j]) && data[j] != '/' && data[j] != '>' && data[j] != '=')
                ++j;
            const qsizetype attributeLength = j - attributeStart;
            while (j < size && IsSpace(data[j]))
                ++j;
            qsizetype valueStart = j;
            qsizetype valueEnd = j;
            if (j < size && data[j] == '=') {
                ++j;
                while (j < size && IsSpace(data[j]))
                    ++j;
                if (j < size && (data[j] == '"' || data[j] == '\'')) {
                    const void* quote = std::memchr(data + j + 1, data[j], size_t(size - j - 1));
                    if (!quote) {
                        j = size;
                        break;
                    }
                    valueStart = j + 1;
                    valueEnd = static_cast<const char*>(quote) - data;
                    j = valueEnd + 1;
                } else {
                    valueStart = j;
                    while (j < size && !IsSpace(data[j]) && data[j] != '>')
                        ++j;
                    valueEnd = j;
                }
            }
            if (!wanted)
                continue;
            // The first of a repeated attribute counts.
            const char* attribute = data + attributeStart;
            const auto take = [&](bool& have, QString& target) {
                if (!have) {
                    have = true;
                    target = DecodeAttribute(data + valueStart, valueEnd - valueStart);
                }
            };
            if (NameIs(attribute, attributeLength, "src"))
                take(haveSrc, info.Src);
            else if (NameIs(attribute, attributeLength, "href"))
                take(haveHRef, info.HRef);
            else if (NameIs(attribute, attributeLength, "background"))
                take(haveBackground, info.Background);
            else if (NameIs(attribute, attributeLength, "onclick"))
                take(haveOnClick, info.OnClick);
        }
        // A tag cut off by the end of the input is no tag.
        if (!ended)
            break;
        i = j;

        if (wanted) {
            if (kind == THtmlElement::Body) {
                visitBody(info);
            } else {
                if (!bodyVisited)
                    visitBody(THtmlElementInfo{THtmlElement::Body, {}, {}, {}, {}});
                if (kind == THtmlElement::A || isCell(kind)) {
                    // A new link ends the one open, a new cell the cell open.
                    closeLast(kind == THtmlElement::A ? +isLink : +isCell);
                    open.push_back({kind, link});
                    link = visit(info, link);
                } else {
                    visit(info, link);
                }
            }
        }
        if (NameIs(name, nameLength, "plaintext"))
            break;
        if (const char* raw = RawTextName(name, nameLength)) {
            const qsizetype text = EndTagAt(input, QByteArray::fromRawData(raw, qsizetype(std::strlen(raw))), i);
            if (text < 0)
                break;
            i = text;
        }
    }
    if (!bodyVisited)
        visitBody(THtmlElementInfo{THtmlElement::Body, {}, {}, {}, {}});
}

} // namespace orv
