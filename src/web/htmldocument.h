#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

namespace orv {

/// The elements whose references a crawl follows.
enum class THtmlElement { Img, Body, Td, Th, Input, Frame, IFrame, A, Area };

/// One such element with the attributes read from it (empty when absent).
struct THtmlElementInfo {
    THtmlElement Kind = THtmlElement::A;
    QString Src;
    QString Background;
    QString HRef;
    QString OnClick;
};

/// An HTML page as a crawl reads it: HTML5 tokenizer rules (comments, raw-text elements such as
/// scripts, quoted attributes, character references), yielding only the listed elements and
/// their attributes, with the link an element is inside of as the tree builder would nest it
/// (a link ends at its end tag, at the next link or at the end of its table cell). Any bytes
/// can be read. Only the first MaxBytes, no more than MaxTags tags and no deeper than about
/// MaxDepth open elements are read, so a hostile page costs bounded time; tags are counted as
/// the tokenizer finds them, so a "<" in a script, a style or a comment counts for nothing.
class THtmlDocument {
public:
    static constexpr qsizetype MaxBytes = 4 * 1024 * 1024;
    static constexpr qsizetype MaxTags = 200000;
    static constexpr qsizetype MaxDepth = 2000;

    explicit THtmlDocument(const QByteArray& html);
    ~THtmlDocument();
    THtmlDocument(const THtmlDocument&) = delete;
    THtmlDocument& operator=(const THtmlDocument&) = delete;

    /// Answers the link that the element's children are inside of, given the one it is inside of.
    using TVisitor = std::function<QString(const THtmlElementInfo& element, const QString& link)>;

    /// Visits the listed elements in document order, a body always (first, unless the page
    /// writes its body tag later); every other element passes its link on.
    void Walk(const TVisitor& visit) const;

private:
    struct TState;
    std::unique_ptr<TState> FState;
};

} // namespace orv
