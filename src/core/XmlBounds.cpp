#include "core/XmlBounds.h"

#include <algorithm>
#include <cstring>
#include <vector>

// The scanner below follows TinyXML's parser step for step in where each
// node ends, without building anything; only elements nest, and their
// nesting is kept on a stack of names. Where TinyXML would stop with an
// error, the scanner stops too: it reports the limits only, and the
// parser reports the rest itself.

namespace {

// Where the parser gives up (its null pointer).
constexpr std::size_t kStop = static_cast<std::size_t>(-1);

// TinyXML reads bytes one at a time until a declaration says the text is
// UTF-8 (or a byte order mark opens it); a later declaration changes
// nothing once one has been read.
enum class Encoding { Unknown, Utf8, Legacy };

enum class Node { Declaration, Comment, Cdata, Other, Element };

bool IsSpace(std::uint8_t c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool IsLetter(std::uint8_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Any byte from 127 up counts as a letter.
bool IsNameStart(std::uint8_t c) { return c >= 127 || IsLetter(c) || c == '_'; }

bool IsNameByte(std::uint8_t c)
{
    return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == ':';
}

// The bytes one character takes in UTF-8, by its lead byte, as the parser
// steps over it (whatever the bytes after it are).
std::size_t Utf8Length(std::uint8_t lead)
{
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 1;
}

int DigitValue(std::uint8_t c, bool hex)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (!hex)
        return -1;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Only the start of a declaration's encoding decides; a zero byte that an
// entity gives ends it, as it ends the parser's string.
constexpr std::size_t kEncodingKept = 8;

void Keep(std::string* text, char c)
{
    if (text && text->size() < kEncodingKept)
        text->push_back(c);
}

bool NamesUtf8(const std::string& encoding)
{
    const std::string name = encoding.substr(0, encoding.find('\0'));
    auto startsWith = [&name](const char* prefix) {
        const std::size_t length = std::strlen(prefix);
        if (name.size() < length)
            return false;
        for (std::size_t i = 0; i < length; ++i)
            if (Lower(name[i]) != prefix[i])
                return false;
        return true;
    };
    return name.empty() || startsWith("utf-8") || startsWith("utf8");
}

const struct {
    const char* text;
    char value;
} kEntities[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};

class Scanner {
  public:
    Scanner(const std::uint8_t* bytes, std::size_t size, const XmlLimits& limits)
        : m_bytes(bytes), m_size(size), m_limits(limits)
    {
    }

    XmlBoundsCheck Run();

  private:
    struct Name {
        std::size_t start;
        std::size_t length;
    };

    // Past the end every byte reads as zero, as in the padded text the
    // parser is given. A zero byte ends the parser's string only where it
    // is read as a character: a UTF-8 lead byte steps over it.
    std::uint8_t At(std::size_t p) const { return p < m_size ? m_bytes[p] : 0; }
    bool Matches(std::size_t p, const char* text, bool anyCase = false) const;
    std::size_t SkipSpace(std::size_t p) const;
    std::size_t Character(std::size_t p, std::string* decoded) const;
    std::size_t Entity(std::size_t p, std::string* decoded) const;
    std::size_t ReadText(std::size_t p, const char* end, std::string* decoded) const;
    std::size_t ReadName(std::size_t p) const;
    std::size_t Attribute(std::size_t p, std::string* value) const;
    Node Identify(std::size_t p) const;
    std::size_t Declaration(std::size_t p, std::string* encoding) const;
    std::size_t Leaf(Node node, std::size_t p) const;
    std::size_t Text(std::size_t p) const;
    std::size_t Content(std::size_t p) const;
    std::size_t EndTag(std::size_t p) const;
    std::size_t StartTag(std::size_t p, bool& open);
    std::size_t Element(std::size_t p);
    std::size_t Refuse(XmlExcess excess, std::size_t at);

    const std::uint8_t* m_bytes;
    std::size_t m_size;
    XmlLimits m_limits;
    Encoding m_encoding = Encoding::Unknown;
    std::vector<Name> m_open;
    XmlBoundsCheck m_check;
};

bool Scanner::Matches(std::size_t p, const char* text, bool anyCase) const
{
    for (std::size_t i = 0; text[i]; ++i) {
        const char c = static_cast<char>(At(p + i));
        if (c == 0 || (anyCase ? Lower(c) != Lower(text[i]) : c != text[i]))
            return false;
    }
    return true;
}

// Also steps over the three-byte marks that UTF-8 texts may hold.
std::size_t Scanner::SkipSpace(std::size_t p) const
{
    if (p == kStop || !At(p))
        return kStop;
    for (;;) {
        if (m_encoding == Encoding::Utf8 && At(p) == 0xEF &&
            ((At(p + 1) == 0xBB && At(p + 2) == 0xBF) ||
             (At(p + 1) == 0xBF && (At(p + 2) == 0xBE || At(p + 2) == 0xBF)))) {
            p += 3;
            continue;
        }
        if (!IsSpace(At(p)))
            return p;
        ++p;
    }
}

std::size_t Scanner::Character(std::size_t p, std::string* decoded) const
{
    const std::size_t length = m_encoding == Encoding::Utf8 ? Utf8Length(At(p)) : 1;
    if (length > 1)
        return p + length;
    if (At(p) == '&')
        return Entity(p, decoded);
    Keep(decoded, static_cast<char>(At(p)));
    return p + 1;
}

// A character reference runs to the next ";" however far it is, and is
// read back from there; a digit that does not belong stops the parser.
std::size_t Scanner::Entity(std::size_t p, std::string* decoded) const
{
    if (At(p + 1) == '#' && At(p + 2)) {
        const bool hex = At(p + 2) == 'x';
        if (hex && !At(p + 3))
            return kStop;
        // Looked for as in a C string, up to a zero byte.
        std::size_t semicolon = p + (hex ? 3 : 2);
        while (At(semicolon) && At(semicolon) != ';')
            ++semicolon;
        if (!At(semicolon))
            return kStop;
        std::uint64_t code = 0;
        std::uint32_t weight = 1;
        for (std::size_t q = semicolon - 1; At(q) != (hex ? 'x' : '#'); --q) {
            const int digit = DigitValue(At(q), hex);
            if (digit < 0)
                return kStop;
            code += weight * static_cast<std::uint32_t>(digit);
            weight *= hex ? 16 : 10;
        }
        Keep(decoded, static_cast<char>(code));
        return semicolon + 1;
    }
    for (const auto& entity : kEntities) {
        if (Matches(p, entity.text)) {
            Keep(decoded, entity.value);
            return p + std::strlen(entity.text);
        }
    }
    // An "&" that starts no entity is dropped.
    return p + 1;
}

// Text up to its end mark, and past it; the text must not end there.
std::size_t Scanner::ReadText(std::size_t p, const char* end, std::string* decoded) const
{
    while (p != kStop && At(p) && !Matches(p, end))
        p = Character(p, decoded);
    if (p == kStop || !At(p))
        return kStop;
    p += std::strlen(end);
    return At(p) ? p : kStop;
}

std::size_t Scanner::ReadName(std::size_t p) const
{
    if (p == kStop || !IsNameStart(At(p)))
        return kStop;
    while (IsNameByte(At(p)))
        ++p;
    return p;
}

// name = value, the value in quotes or up to a space, "/" or ">".
std::size_t Scanner::Attribute(std::size_t p, std::string* value) const
{
    p = SkipSpace(p);
    if (p == kStop || !At(p))
        return kStop;
    p = ReadName(p);
    if (p == kStop || !At(p))
        return kStop;
    p = SkipSpace(p);
    if (p == kStop || At(p) != '=')
        return kStop;
    p = SkipSpace(p + 1);
    if (p == kStop || !At(p))
        return kStop;
    if (value)
        value->clear();
    if (At(p) == '"')
        return ReadText(p + 1, "\"", value);
    if (At(p) == '\'')
        return ReadText(p + 1, "'", value);
    while (At(p) && !IsSpace(At(p)) && At(p) != '/' && At(p) != '>') {
        if (At(p) == '"' || At(p) == '\'')
            return kStop;
        Keep(value, static_cast<char>(At(p)));
        ++p;
    }
    return p;
}

// What the node at a "<" is.
Node Scanner::Identify(std::size_t p) const
{
    if (Matches(p, "<?xml", true))
        return Node::Declaration;
    if (Matches(p, "<!--"))
        return Node::Comment;
    if (Matches(p, "<![CDATA["))
        return Node::Cdata;
    if (Matches(p, "<!"))
        return Node::Other;
    return IsNameStart(At(p + 1)) ? Node::Element : Node::Other;
}

// Only "version", "encoding" and "standalone" are read as attributes (in
// quotes that may hold a ">"); anything else runs to a space or a ">".
std::size_t Scanner::Declaration(std::size_t p, std::string* encoding) const
{
    p += 5;
    while (p != kStop && At(p)) {
        if (At(p) == '>')
            return p + 1;
        p = SkipSpace(p);
        if (Matches(p, "version", true) || Matches(p, "standalone", true)) {
            p = Attribute(p, nullptr);
        } else if (Matches(p, "encoding", true)) {
            p = Attribute(p, encoding);
        } else {
            while (At(p) && At(p) != '>' && !IsSpace(At(p)))
                ++p;
        }
    }
    return kStop;
}

// A node that holds no other: comments end at "-->", CDATA at "]]>", and
// any other "<!" or "<?" node at the first ">".
std::size_t Scanner::Leaf(Node node, std::size_t p) const
{
    switch (node) {
    case Node::Declaration:
        return Declaration(p, nullptr);
    case Node::Comment:
        p += 4;
        while (At(p) && !Matches(p, "-->"))
            ++p;
        return At(p) ? p + 3 : p;
    case Node::Cdata:
        p += 9;
        while (At(p) && !Matches(p, "]]>"))
            ++p;
        return ReadText(p, "]]>", nullptr);
    default:
        ++p;
        while (At(p) && At(p) != '>')
            ++p;
        return At(p) == '>' ? p + 1 : p;
    }
}

// Text runs to the next "<" that starts a character.
std::size_t Scanner::Text(std::size_t p) const
{
    p = ReadText(p, "<", nullptr);
    return p == kStop ? kStop : p - 1;
}

// Reads the content of the innermost open element up to the "<" of a child
// element or of an end tag; kStop when the text ends first or the parser
// stops.
std::size_t Scanner::Content(std::size_t p) const
{
    p = SkipSpace(p);
    while (p != kStop && At(p)) {
        if (At(p) != '<') {
            p = Text(p);
        } else if (Matches(p, "</")) {
            return p;
        } else {
            const Node node = Identify(p);
            if (node == Node::Element)
                return p;
            p = Leaf(node, p);
        }
        p = SkipSpace(p);
    }
    return kStop;
}

// The end tag at p names the innermost element, then may hold spaces before
// its ">": the place after it, or kStop.
std::size_t Scanner::EndTag(std::size_t p) const
{
    const Name& name = m_open.back();
    for (std::size_t i = 0; i < name.length; ++i)
        if (At(p + 2 + i) != m_bytes[name.start + i])
            return kStop;
    p = SkipSpace(p + 2 + name.length);
    return p != kStop && At(p) == '>' ? p + 1 : kStop;
}

// The start tag at p: its name and attributes, then "/>" or ">" (which
// opens the element).
std::size_t Scanner::StartTag(std::size_t p, bool& open)
{
    open = false;
    p = SkipSpace(p + 1);
    const std::size_t name = p;
    p = ReadName(p);
    if (p == kStop || !At(p))
        return kStop;
    const std::size_t nameLength = p - name;
    std::size_t attributes = 0;
    for (;;) {
        p = SkipSpace(p);
        if (p == kStop || !At(p))
            return kStop;
        if (At(p) == '/')
            return At(p + 1) == '>' ? p + 2 : kStop;
        if (At(p) == '>') {
            m_open.push_back({name, nameLength});
            open = true;
            return p + 1;
        }
        if (++attributes > m_limits.attributes)
            return Refuse(XmlExcess::Attributes, p);
        p = Attribute(p, nullptr);
        if (p == kStop || !At(p))
            return kStop;
    }
}

// An element and all it holds, from the "<" of its start tag: the place
// after its end tag, or kStop.
std::size_t Scanner::Element(std::size_t p)
{
    for (;;) {
        // At the "<" of a start tag inside the open elements.
        const std::size_t depth = m_open.size() + 1;
        if (depth > m_limits.depth)
            return Refuse(XmlExcess::Depth, p);
        m_check.depth = std::max(m_check.depth, depth);
        bool open = false;
        p = StartTag(p, open);
        if (p == kStop || (!open && m_open.empty()))
            return p;
        for (;;) {
            p = Content(p);
            if (p == kStop || !Matches(p, "</"))
                break;
            p = EndTag(p);
            if (p == kStop)
                return kStop;
            m_open.pop_back();
            if (m_open.empty())
                return p;
        }
        if (p == kStop)
            return kStop;
    }
}

std::size_t Scanner::Refuse(XmlExcess excess, std::size_t at)
{
    m_check.excess = excess;
    const std::uint8_t* until = m_bytes + std::min(at, m_size);
    m_check.line = 1 + static_cast<std::size_t>(std::count(m_bytes, until, '\n'));
    return kStop;
}

XmlBoundsCheck Scanner::Run()
{
    if (m_size > m_limits.bytes) {
        m_check.excess = XmlExcess::Size;
        return m_check;
    }
    if (At(0) == 0xEF && At(1) == 0xBB && At(2) == 0xBF)
        m_encoding = Encoding::Utf8;
    std::size_t p = SkipSpace(0);
    // Nodes one after the other, until something that is not one.
    while (p != kStop && At(p) == '<') {
        const Node node = Identify(p);
        if (node == Node::Element) {
            p = Element(p);
        } else if (node == Node::Declaration && m_encoding == Encoding::Unknown) {
            std::string encoding;
            p = Declaration(p, &encoding);
            m_encoding = NamesUtf8(encoding) ? Encoding::Utf8 : Encoding::Legacy;
        } else {
            p = Leaf(node, p);
        }
        p = SkipSpace(p);
    }
    return m_check;
}

} // namespace

XmlBoundsCheck CheckXmlBounds(const std::uint8_t* bytes, std::size_t size, const XmlLimits& limits)
{
    return Scanner(bytes, size, limits).Run();
}

std::string DescribeXmlExcess(const XmlBoundsCheck& check, const XmlLimits& limits)
{
    const std::string line = " (line " + std::to_string(check.line) + ")";
    switch (check.excess) {
    case XmlExcess::Size:
        return "it is larger than " + std::to_string(limits.bytes) + " bytes";
    case XmlExcess::Depth:
        return "its elements nest deeper than " + std::to_string(limits.depth) + line;
    case XmlExcess::Attributes:
        return "an element holds more than " + std::to_string(limits.attributes) + " attributes" + line;
    default:
        return "it is within the limits";
    }
}
