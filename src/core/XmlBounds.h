#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// How much of an XML text the parser may be given. TinyXML recurses once
// for every element nested in another, so a deep enough text overflows
// the stack, and the time it takes grows with the depth times the number
// of nodes and with the square of the attributes on one element; neither
// can be limited inside it, so a text is measured first and refused when
// it passes a limit.
struct XmlLimits {
    std::size_t bytes;
    std::size_t depth;      // elements inside one another
    std::size_t attributes; // on one element
};

// The game's own descriptions are a kilobyte or two, four elements deep,
// with a dozen attributes on an element at most; these limits leave room
// for far larger ones and still keep a parse well under a second.
inline constexpr XmlLimits kXmlLimits{std::size_t{1} << 20, 256, 256};

enum class XmlExcess { None, Size, Depth, Attributes };

struct XmlBoundsCheck {
    XmlExcess excess = XmlExcess::None;
    // The deepest element the parser enters (up to the place refused).
    std::size_t depth = 0;
    // The line of the element that passed a limit (from 1); 0 for none or
    // for the size.
    std::size_t line = 0;
};

// Measures the text as TinyXML would read it, in one pass without
// recursion, up to where the parser would stop: comments, CDATA,
// declarations, other "<!" and "<?" nodes, attribute values and entities
// end where TinyXML ends them, and the encoding a declaration or a byte
// order mark gives is followed, since in UTF-8 a lead byte takes the
// character after it along (a quote or a "<" included).
XmlBoundsCheck CheckXmlBounds(const std::uint8_t* bytes, std::size_t size,
                              const XmlLimits& limits = kXmlLimits);

// What a check that found an excess says in a log line, such as "its
// elements nest deeper than 256 (line 3)".
std::string DescribeXmlExcess(const XmlBoundsCheck& check, const XmlLimits& limits = kXmlLimits);
