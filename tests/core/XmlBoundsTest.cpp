// The measure taken of an XML text before TinyXML may parse it: how deep
// its elements nest, how many attributes one element holds and how large
// it is, read as the parser itself reads the text.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <tinyxml.h>

#include "core/XmlBounds.h"
#include "core/XmlText.h"

namespace {

// Hands the string's bytes to CheckXmlBounds as unsigned bytes, using the game's kXmlLimits unless
// limits are given.
XmlBoundsCheck Check(const std::string& text, const XmlLimits& limits = kXmlLimits)
{
    return CheckXmlBounds(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), limits);
}

std::string Repeat(const std::string& part, std::size_t times)
{
    std::string text;
    for (std::size_t i = 0; i < times; ++i)
        text += part;
    return text;
}

// Nested(3) gives "<a><a><a></a></a></a>", a tree of depth 3.
std::string Nested(std::size_t depth) { return Repeat("<a>", depth) + Repeat("</a>", depth); }

// WithAttributes(2) gives <a k0="1" k1="1"/>. The names differ, so the parser never meets a
// repeated attribute on the element.
std::string WithAttributes(std::size_t count)
{
    std::string text = "<a";
    for (std::size_t i = 0; i < count; ++i)
        text += " k" + std::to_string(i) + "=\"1\"";
    return text + "/>";
}

// The deepest element of the parsed tree; TinyXML links every element it
// entered, also where it then stopped with an error.
std::size_t TreeDepth(const TiXmlNode& node)
{
    // The node passed in counts as level 0 and each element level adds one: a document holding
    // "<a/>" gives 1 and an empty one gives 0.
    std::size_t deepest = 0;
    for (const TiXmlElement* child = node.FirstChildElement(); child; child = child->NextSiblingElement())
        deepest = std::max(deepest, 1 + TreeDepth(*child));
    return deepest;
}

std::size_t ParsedDepth(const std::string& bytes)
{
    // The bytes go through XmlParseText first, so TinyXML sees the same text the game would give
    // it.
    const std::string text = XmlParseText(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    TiXmlDocument document;
    // Parse's result is not checked; the depth of whatever tree was linked is compared either way.
    document.Parse(text.c_str());
    return TreeDepth(document);
}

// Limits small enough to write the cases out.
constexpr XmlLimits kSmall{200, 4, 3};

// Four elements below the first, hidden from a reader that does not end
// each node where the parser does.
const char kFourDeeper[] = "<b><c><d><e/></d></c></b>";

} // namespace

// kSmall allows 200 bytes, a depth of 4 and 3 attributes per element, as the limit cases below
// show.
TEST(XmlBoundsTest, DepthAttributesAndSizeAreMeasuredAsTheParserReads)
{
    const std::string deeper = kFourDeeper;
    // A byte that leads a two-byte character in UTF-8 takes the closing
    // quote along, and the value runs on to the next quote.
    const std::string swallowed = "<a b=\"\xC3\" c=\"><!--\" d=\"-->" + deeper + "\"/>";
    struct Case {
        const char* what;
        std::string text;
        XmlExcess excess;
        std::size_t depth;
        std::size_t line;
    };
    const Case cases[] = {
        {"a car description",
         "<?xml version=\"1.0\" ?>\n"
         "<car>\n"
         "  <physics><params><wheels a=\"1\" b=\"2\" c=\"3\"/></params></physics>\n"
         "  <camera distance=\"9.0\"/>\n"
         "</car>\n",
         XmlExcess::None, 4, 0},
        {"nothing", "", XmlExcess::None, 0, 0},
        {"at the depth limit", Nested(4), XmlExcess::None, 4, 0},
        {"past the depth limit", "<a>\n<b>\n" + Nested(3), XmlExcess::Depth, 4, 3},
        {"past it in a text cut short", Repeat("<a>", 6), XmlExcess::Depth, 4, 1},
        {"cut short within the limit", "<a><b><c", XmlExcess::None, 3, 0},
        {"an end tag may hold spaces before its \">\"", "<r><a></a \n>" + deeper + "</r>", XmlExcess::Depth,
         4, 2},
        {"elements in a comment", "<a><!-- " + deeper + " --></a>", XmlExcess::None, 1, 0},
        {"elements in CDATA", "<a><![CDATA[" + deeper + "]]></a>", XmlExcess::None, 1, 0},
        {"elements in attribute values", "<a x=\"" + deeper + "\" y='" + deeper + "'/>", XmlExcess::None, 1,
         0},
        {"elements in the declaration's version",
         "<?xml version=\"1 ><!--\"?><a/>" + Repeat("<a>", 6) + "-->", XmlExcess::Depth, 4, 1},
        {"a processing instruction ends at its first \">\"", "<a><?pi ?x > " + deeper + " ?></a>",
         XmlExcess::Depth, 4, 1},
        {"a doctype's inner list ends the text at its first \">\"",
         "<!DOCTYPE a [ <!ELEMENT a ANY> ]>" + Nested(6), XmlExcess::None, 0, 0},
        {"a zero byte ends the text", std::string("<a/>\0", 5) + Repeat("<a>", 6), XmlExcess::None, 1, 0},
        {"unless a UTF-8 lead byte steps over it",
         "\xEF\xBB\xBF<a>\xF4" + std::string("\x03\0\x03", 3) + deeper, XmlExcess::Depth, 4, 1},
        {"a lead byte before a quote, read byte by byte", swallowed, XmlExcess::None, 1, 0},
        {"a lead byte before a quote, in a UTF-8 text", "<?xml version=\"1.0\"?>" + swallowed,
         XmlExcess::Depth, 4, 1},
        {"the same after a byte order mark", "\xEF\xBB\xBF" + swallowed, XmlExcess::Depth, 4, 1},
        {"the same in another encoding", "<?xml version=\"1.0\" encoding=\"latin1\"?>" + swallowed,
         XmlExcess::None, 1, 0},
        {"attributes at the limit", WithAttributes(3), XmlExcess::None, 1, 0},
        {"attributes past the limit", "<r>\n" + WithAttributes(4) + "</r>", XmlExcess::Attributes, 2, 2},
        {"attributes in a comment", "<a><!-- " + WithAttributes(9) + " --></a>", XmlExcess::None, 1, 0},
        {"at the size limit", "<a>" + std::string(200 - 7, 'x') + "</a>", XmlExcess::None, 1, 0},
        {"past the size limit", "<a>" + std::string(200 - 6, 'x') + "</a>", XmlExcess::Size, 0, 0},
    };
    for (const Case& c : cases) {
        // Labels any failing expectation with the case's description, since a single loop runs
        // every case.
        SCOPED_TRACE(c.what);
        const XmlBoundsCheck check = Check(c.text, kSmall);
        EXPECT_EQ(check.excess, c.excess);
        EXPECT_EQ(check.depth, c.depth);
        EXPECT_EQ(check.line, c.line);
    }
}

// The game's limits, read off these cases and messages, are 256 levels, 256 attributes and 1048576
// bytes.
TEST(XmlBoundsTest, TheGamesLimitsLeaveRoomForFarLargerDescriptions)
{
    struct Case {
        std::string text;
        XmlExcess excess;
    };
    // Nested(40000) is far past the depth limit and is still measured without failing, unlike a
    // parse that recursed per level.
    const Case cases[] = {
        {Nested(256), XmlExcess::None},
        {Nested(257), XmlExcess::Depth},
        {Nested(40000), XmlExcess::Depth},
        {WithAttributes(256), XmlExcess::None},
        {WithAttributes(257), XmlExcess::Attributes},
        {"<a>" + std::string((1u << 20) - 7, 'x') + "</a>", XmlExcess::None},
        {"<a>" + std::string((1u << 20) - 6, 'x') + "</a>", XmlExcess::Size},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        EXPECT_EQ(Check(c.text).excess, c.excess);
    }
    EXPECT_EQ(DescribeXmlExcess(Check(Nested(300))), "its elements nest deeper than 256 (line 1)");
    EXPECT_EQ(DescribeXmlExcess(Check("<r>\n" + WithAttributes(300) + "</r>")),
              "an element holds more than 256 attributes (line 2)");
    // 2 << 20 spaces is 2097152 bytes; a size excess gives no line in the message.
    EXPECT_EQ(DescribeXmlExcess(Check(std::string(2u << 20, ' '))), "it is larger than 1048576 bytes");
}

// Texts made of the pieces that make the parser and a simple reader part
// ways (quotes, comments, CDATA, declarations, entities, UTF-8 lead bytes
// and marks, zero bytes, stray "<" and ">") and sometimes cut short: the depth
// measured is the depth of the tree the parser builds. Attribute names are
// never repeated on an element, where the parser stops and the measure
// reads on.
TEST(XmlBoundsTest, TheDepthMeasuredIsTheDepthTheParserReaches)
{
    // The fixed seed makes every run build the same 3000 texts, so a failing text printed below
    // can be reproduced.
    std::mt19937 random(42);
    // pick(count) gives 0 to count - 1 and must not be given 0.
    auto pick = [&random](std::size_t count) { return static_cast<std::size_t>(random() % count); };
    const std::vector<std::string> noise = {"<",
                                            ">",
                                            "/",
                                            "\"",
                                            "'",
                                            "=",
                                            "&",
                                            "&#x41;",
                                            "&#6;",
                                            "&#x;",
                                            "&#;",
                                            "&lt;",
                                            "-->",
                                            "<!--",
                                            "]]>",
                                            "<![CDATA[",
                                            "?>",
                                            "<?x ",
                                            "<?xml ",
                                            "<!D ",
                                            "\xC3",
                                            "\xE2\x82",
                                            "\xF0",
                                            "\xEF\xBB\xBF",
                                            "\xEF\xBF\xBE",
                                            "\x7F",
                                            " ",
                                            "\n",
                                            "\r",
                                            "</a>",
                                            "</b>",
                                            "<a>",
                                            "<b>",
                                            "<a ",
                                            "a",
                                            std::string(1, '\0')};
    // One counter for the whole run keeps attribute names unique on every element.
    int attribute = 0;
    // One call in three yields a random noise piece, the rest nothing.
    auto sometimesNoise = [&]() { return pick(3) == 0 ? noise[pick(noise.size())] : std::string(); };
    // A value has 0 to 3 pieces, each either "v" or a noise piece.
    auto value = [&]() {
        std::string text;
        for (std::size_t i = pick(4); i > 0; --i)
            text += pick(2) ? std::string("v") : noise[pick(noise.size())];
        return text;
    };
    auto attributes = [&]() {
        std::string text;
        for (std::size_t i = pick(3); i > 0; --i) {
            // z0, z1 and so on. One time in five the "=" has spaces around it, and a third of the
            // values are the bare, unquoted u.
            text += " z" + std::to_string(attribute++) + (pick(5) ? "=" : " = ");
            const std::size_t quote = pick(3);
            text += quote == 0 ? "\"" + value() + "\"" : quote == 1 ? "'" + value() + "'" : "u";
            text += sometimesNoise();
        }
        return text;
    };
    // Elements nest as a stack, not by recursion, so that the generator
    // itself never runs deep.
    auto element = [&]() {
        std::string text;
        std::vector<std::string> open;
        // children holds, for each open level, how many children are still to be written. It
        // starts as {1} with nothing open, which yields the one root element.
        std::vector<std::size_t> children{1};
        while (!children.empty()) {
            // When a level's count runs out, its element is closed with an end tag; the outermost
            // entry has no open element to close.
            if (children.back() == 0) {
                children.pop_back();
                if (!open.empty()) {
                    text += sometimesNoise() + "</" + open.back() + ">";
                    open.pop_back();
                }
                continue;
            }
            --children.back();
            // With nothing open the kind is always 0, so the root is an element; kinds 0 to 2 make
            // elements, 3 text, 4 a comment and 5 CDATA.
            const std::size_t kind = open.empty() ? 0 : pick(6);
            if (kind == 3) {
                text += "text" + sometimesNoise();
            } else if (kind == 4) {
                text += "<!--" + value() + "-->";
            } else if (kind == 5) {
                text += "<![CDATA[" + value() + "]]>";
            } else {
                const std::string name = pick(2) ? "a" : "b";
                text += "<" + name + attributes() + sometimesNoise();
                // An element opens only while at most 8 are open, so up to 9 can be open. Children
                // at that depth are self-closing, which caps a text at 10 levels.
                if (open.size() > 8 || pick(4) == 0) {
                    text += "/>" + sometimesNoise();
                } else {
                    text += ">" + sometimesNoise();
                    open.push_back(name);
                    // The new level gets 0 to 3 children.
                    children.push_back(pick(4));
                }
            }
        }
        return text;
    };
    // The empty opening is listed twice, so no opening at all is chosen twice as often as any one
    // of the others.
    const std::vector<std::string> openings = {"",
                                               "",
                                               "<?xml version=\"1.0\"?>\n",
                                               "<?xml version='1.0' encoding='latin1'?>",
                                               "\xEF\xBB\xBF",
                                               "<?XML encoding=\"&#x55;TF-8\"?>",
                                               "<?xml encoding='x' encoding=\"utf8\"?>"};
    // Every limit set to its largest value, so no excess cuts the measure short and its full depth
    // is compared.
    const XmlLimits unlimited{std::size_t(-1), std::size_t(-1), std::size_t(-1)};
    std::size_t nested = 0;
    for (int i = 0; i < 3000; ++i) {
        std::string text = openings[pick(openings.size())] + sometimesNoise() + element() + sometimesNoise();
        // One text in five is cut to a random shorter length; element() never returns an empty
        // text, so pick gets a nonzero count here.
        if (pick(5) == 0)
            text.resize(pick(text.size()));
        const std::size_t parsed = ParsedDepth(text);
        // Counts texts whose parsed tree nests, which the closing check uses to show the
        // comparison was not made only on flat texts.
        nested += parsed > 1 ? 1 : 0;
        // ASSERT stops at the first text whose measured depth differs from the parsed one, and
        // prints it.
        ASSERT_EQ(Check(text, unlimited).depth, parsed) << text;
    }
    // Most texts hold elements inside others.
    EXPECT_GT(nested, 300u);
}
