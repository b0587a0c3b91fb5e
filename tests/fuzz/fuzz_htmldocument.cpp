// The HTML walk of the crawler: any bytes give a tree, walked within the document's bounds.

#include "fuzzcheck.h"

#include "web/htmldocument.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const orv::THtmlDocument document(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    qsizetype visited = 0;
    document.Walk([&visited](const orv::THtmlElementInfo& element, const QString& link) {
        ++visited;
        return element.Kind == orv::THtmlElement::A || element.Kind == orv::THtmlElement::Area ? element.HRef : link;
    });
    ORV_FUZZ_CHECK(visited <= orv::THtmlDocument::MaxTags);
    return 0;
}
