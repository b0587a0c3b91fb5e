#include "web/htmldocument.h"

#include <gumbo.h>

#include <cctype>
#include <cstdlib>
#include <vector>

namespace orv {

// The parser allocates from an arena that is dropped whole: no per-node frees, and none of
// gumbo's recursive tree walk on destruction. Frees inside the parse are ignored; what they would
// return is bounded by the input, which is bounded itself.
struct THtmlDocument::TState {
    static constexpr size_t ChunkSize = 256 * 1024;
    static constexpr size_t LargeBlock = 16 * 1024;

    std::vector<void*> Chunks;
    char* Next = nullptr;
    size_t Left = 0;
    GumboOutput* Output = nullptr;

    ~TState()
    {
        for (void* chunk : Chunks)
            std::free(chunk);
    }

    void* NewChunk(size_t size)
    {
        void* chunk = std::malloc(size);
        if (!chunk)
            std::abort();   // as the parser would on a failed allocation
        Chunks.push_back(chunk);
        return chunk;
    }

    static void* Allocate(void* userData, size_t size)
    {
        TState& state = *static_cast<TState*>(userData);
        size = (size + 15) & ~size_t(15);
        if (size >= LargeBlock)
            return state.NewChunk(size);
        if (state.Left < size) {
            state.Next = static_cast<char*>(state.NewChunk(ChunkSize));
            state.Left = ChunkSize;
        }
        void* block = state.Next;
        state.Next += size;
        state.Left -= size;
        return block;
    }

    static void Free(void*, void*) {}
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

// Elements whose content is text to the tokenizer: a "<" inside them opens nothing.
bool IsRawText(const QByteArray& tag)
{
    static const QByteArrayList raw = {"script", "style", "textarea", "title", "xmp", "iframe",
                                       "noembed", "noframes", "noscript"};
    return raw.contains(tag);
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

// The parser's scope checks walk the whole stack of open elements, so a page of deeply nested
// elements costs time by the square of its depth, and every tag costs a node: the input is cut
// where it gets too deep, too large or too full of tags. Tags are told as the tokenizer tells
// them: comments, declarations and the text of scripts and styles open nothing, so real pages
// never come near the bounds. One pass, linear in the input.
QByteArray BoundedInput(const QByteArray& html)
{
    QByteArray input = html.left(THtmlDocument::MaxBytes);
    qsizetype tags = 0;
    qsizetype depth = 0;
    qsizetype i = 0;
    while ((i = input.indexOf('<', i)) >= 0 && i + 1 < input.size()) {
        const char next = input[i + 1];
        if (i + 4 <= input.size() && qstrncmp(input.constData() + i, "<!--", 4) == 0) {
            const qsizetype close = input.indexOf("-->", i + 4);
            if (close < 0)
                break;
            i = close + 3;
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
            if (i + 2 < input.size() && std::isalpha(uchar(input[i + 2])))
                depth = qMax<qsizetype>(0, depth - 1);
            i += 2;
            continue;
        }
        if (!std::isalpha(uchar(next))) {
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        while (end < input.size() && end - i <= 16 && std::isalnum(uchar(input[end])))
            ++end;
        const QByteArray tag = input.mid(i + 1, end - i - 1).toLower();
        // Only a short look ahead, so input without any ">" still scans in linear time.
        qsizetype close = end;
        while (close < input.size() && close - end < 256 && input[close] != '>')
            ++close;
        const bool selfClosing = close < input.size() && input[close] == '>' && input[close - 1] == '/';
        if (++tags > THtmlDocument::MaxTags
            || (AddsDepth(tag) && !IsRawText(tag) && !selfClosing && ++depth > THtmlDocument::MaxDepth)) {
            input.truncate(i);
            break;
        }
        if (tag == "plaintext")
            break;
        if (IsRawText(tag) && !selfClosing) {
            const qsizetype text = EndTagAt(input, tag, end);
            if (text < 0)
                break;
            i = text + 2;
            continue;
        }
        i = end;
    }
    return input;
}

bool KindOf(GumboTag tag, THtmlElement& kind)
{
    switch (tag) {
    case GUMBO_TAG_IMG: kind = THtmlElement::Img; return true;
    case GUMBO_TAG_BODY: kind = THtmlElement::Body; return true;
    case GUMBO_TAG_TD: kind = THtmlElement::Td; return true;
    case GUMBO_TAG_TH: kind = THtmlElement::Th; return true;
    case GUMBO_TAG_INPUT: kind = THtmlElement::Input; return true;
    case GUMBO_TAG_FRAME: kind = THtmlElement::Frame; return true;
    case GUMBO_TAG_IFRAME: kind = THtmlElement::IFrame; return true;
    case GUMBO_TAG_A: kind = THtmlElement::A; return true;
    case GUMBO_TAG_AREA: kind = THtmlElement::Area; return true;
    default: return false;
    }
}

QString AttributeOf(const GumboElement& element, const char* name)
{
    const GumboAttribute* attribute = gumbo_get_attribute(&element.attributes, name);
    return attribute ? QString::fromUtf8(attribute->value) : QString();
}

const GumboVector* ChildrenOf(const GumboNode* node)
{
    if (node->type == GUMBO_NODE_DOCUMENT)
        return &node->v.document.children;
    if (node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE)
        return &node->v.element.children;
    return nullptr;
}

} // namespace

THtmlDocument::THtmlDocument(const QByteArray& html)
    : FState(std::make_unique<TState>())
{
    const QByteArray input = BoundedInput(html);
    GumboOptions options = kGumboDefaultOptions;
    options.allocator = &TState::Allocate;
    options.deallocator = &TState::Free;
    options.userdata = FState.get();
    options.max_errors = 0;
    FState->Output = gumbo_parse_with_options(&options, input.constData(), size_t(input.size()));
}

THtmlDocument::~THtmlDocument() = default;

void THtmlDocument::Walk(const TVisitor& visit) const
{
    if (!FState->Output)
        return;
    struct TPending {
        const GumboNode* Node;
        QString Link;
    };
    std::vector<TPending> stack{{FState->Output->document, QString()}};
    while (!stack.empty()) {
        TPending pending = std::move(stack.back());
        stack.pop_back();
        const GumboNode* node = pending.Node;
        QString childLink = std::move(pending.Link);
        THtmlElement kind;
        if ((node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE)
            && KindOf(node->v.element.tag, kind)) {
            const GumboElement& element = node->v.element;
            THtmlElementInfo info;
            info.Kind = kind;
            info.Src = AttributeOf(element, "src");
            info.Background = AttributeOf(element, "background");
            info.HRef = AttributeOf(element, "href");
            info.OnClick = AttributeOf(element, "onclick");
            childLink = visit(info, childLink);
        }
        if (const GumboVector* children = ChildrenOf(node))
            for (unsigned i = children->length; i-- > 0;)
                stack.push_back({static_cast<const GumboNode*>(children->data[i]), childLink});
    }
}

} // namespace orv
