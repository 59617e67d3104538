/*
 * Turns the tokens of an effect file into an EffectLayout of parameters and techniques.
 * SplitTokens lexes the text, and Parser walks the tokens with a single cursor. Top-level
 * declarations become parameters, technique blocks become techniques with passes, and functions,
 * typedefs, attributes and struct bodies are skipped. Every failure stops the scan with a message
 * naming the line and the token found. ScanEffectText resets the layout both before and after a
 * failed scan, so a caller never sees a partly filled layout.
 */
#include "platform/EffectScanner.h"

#include "platform/EffectTokens.h"
#include "platform/EffectTypeWords.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace platform {
namespace {

using namespace effect_text;

// Caps both a single array dimension and the product of all dimensions of one parameter.
constexpr int kMaxArrayElements = 65536;

// Reads the token list into parameters and techniques.
class Parser {
  public:
    // Holds references, so the token vector and the layout must outlive the parser. CollectValue
    // also keeps pointers into the token vector.
    Parser(const std::vector<Token>& tokens, EffectLayout& layout) : m_tokens(tokens), m_layout(layout) {}

    bool Run(std::string& error)
    {
        // Each TopLevel call consumes one declaration, technique, struct or stray ';'. The first
        // failure ends the scan.
        while (Peek().kind != TokenKind::End) {
            if (!TopLevel()) {
                error = m_error;
                return false;
            }
        }
        return true;
    }

  private:
    const Token& Peek(std::size_t ahead = 0) const
    {
        // The cursor is clamped to the last token, so reading past the end keeps returning it. The
        // loops rely on that token being the End token.
        return m_tokens[std::min(m_pos + ahead, m_tokens.size() - 1)];
    }
    const Token& Next()
    {
        const Token& token = Peek();
        // Never moves past the last token, so repeated Next calls at the end keep returning the
        // End token.
        if (m_pos < m_tokens.size() - 1)
            ++m_pos;
        return token;
    }
    bool IsSymbol(char c, std::size_t ahead = 0) const
    {
        const Token& t = Peek(ahead);
        // Symbols are compared by their first character only.
        return t.kind == TokenKind::Symbol && t.text[0] == c;
    }
    bool IsIdentifier(std::size_t ahead = 0) const { return Peek(ahead).kind == TokenKind::Identifier; }

    bool Fail(const std::string& message)
    {
        const Token& at = Peek();
        // For example, "expected ';' after parameter 'x', found 'float'", prefixed with the line
        // by AtLine.
        std::string found = at.kind == TokenKind::End ? "the end of the text" : "'" + at.text + "'";
        m_error = AtLine(at.line, message + ", found " + found);
        return false;
    }

    bool Expect(char symbol, const std::string& where)
    {
        if (!IsSymbol(symbol))
            return Fail(std::string("expected '") + symbol + "' " + where);
        Next();
        return true;
    }

    // The lexer checked that brackets pair up, so the closer is there.
    void SkipBalanced()
    {
        // Starts at the opener under the cursor and consumes through its matching closer. If the
        // cursor is not on an opener, only that one token is consumed.
        int depth = 0;
        do {
            const Token& t = Next();
            if (t.kind == TokenKind::Symbol && (t.text[0] == '(' || t.text[0] == '[' || t.text[0] == '{'))
                ++depth;
            else if (t.kind == TokenKind::Symbol &&
                     (t.text[0] == ')' || t.text[0] == ']' || t.text[0] == '}'))
                --depth;
        } while (depth > 0 && Peek().kind != TokenKind::End);
    }

    // Tokens up to (not including) a ';' or another of the `stops` outside brackets.
    bool CollectValue(std::vector<const Token*>& value, const char* stops, const std::string& where)
    {
        int depth = 0;
        for (;;) {
            const Token& t = Peek();
            if (t.kind == TokenKind::End)
                return Fail("expected ';' " + where);
            if (t.kind == TokenKind::Symbol) {
                char c = t.text[0];
                // The terminator is left unconsumed, so the caller can tell a ';' from a stop
                // character such as ',' or '>'.
                if (depth == 0 && (c == ';' || std::strchr(stops, c) != nullptr))
                    return true;
                if (c == '(' || c == '[' || c == '{')
                    ++depth;
                // A closer with no opener in the value means the enclosing block ended before its
                // ';'. An example is a pass statement that runs into the pass's '}'.
                if (c == ')' || c == ']' || c == '}') {
                    if (depth == 0)
                        return Fail("expected ';' " + where);
                    --depth;
                }
            }
            value.push_back(&Next());
        }
    }

    static std::string JoinTokens(const std::vector<const Token*>& value)
    {
        std::string text;
        for (const Token* t : value) {
            if (!text.empty())
                text += ' ';
            // String tokens are quoted again, and all tokens are joined by single spaces. So the
            // tokens VS, ( and ) become "VS ( )".
            text += t->kind == TokenKind::String ? "\"" + t->text + "\"" : t->text;
        }
        return text;
    }

    // The numbers of a value in order; `true` and `false` count as 1 and 0.
    bool CollectNumbers(const std::vector<const Token*>& value, std::vector<float>& numbers)
    {
        for (std::size_t i = 0; i < value.size(); ++i) {
            const Token& t = *value[i];
            if (t.kind == TokenKind::Identifier && (t.text == "true" || t.text == "false")) {
                numbers.push_back(t.text == "true" ? 1.0f : 0.0f);
                continue;
            }
            // Braces, commas and constructor names such as float4 are skipped. For example,
            // "float4(1, -2, 0.5, true)" gives 1, -2, 0.5 and 1.
            if (t.kind != TokenKind::Number)
                continue;
            float number = 0.0f;
            if (!ParseFloat(t.text, number)) {
                m_error = AtLine(t.line, "'" + t.text + "' is not a number");
                return false;
            }
            // A number is negated only when the token right before it is a '-' symbol.
            bool negative = i > 0 && value[i - 1]->kind == TokenKind::Symbol && value[i - 1]->text == "-";
            numbers.push_back(negative ? -number : number);
        }
        return true;
    }

    bool TopLevel()
    {
        if (IsSymbol(';')) {
            Next();
            return true;
        }
        // The whole bracketed attribute is skipped. The function it precedes is read on the next
        // pass of Run's loop.
        if (IsSymbol('[')) { // an attribute before a function
            SkipBalanced();
            return true;
        }
        if (!IsIdentifier())
            return Fail("expected a declaration");
        const std::string& word = Peek().text;
        if (IsTechniqueWord(word))
            return Technique();
        if (word == "struct")
            return Struct();
        if (word == "typedef") {
            std::vector<const Token*> ignored;
            // A typedef is skipped up to its ';' and defines no type. Its name is unknown to Type
            // afterwards.
            return CollectValue(ignored, "", "after typedef") && Expect(';', "after typedef");
        }
        return Declaration();
    }

    bool Annotations(std::vector<EffectAnnotation>& annotations)
    {
        Next(); // '<'
        while (!IsSymbol('>')) {
            EffectAnnotation annotation;
            if (!IsIdentifier())
                return Fail("expected an annotation type");
            annotation.typeName = Next().text;
            if (!IsIdentifier())
                return Fail("expected an annotation name");
            annotation.name = Next().text;
            if (!Expect('=', "after annotation '" + annotation.name + "'"))
                return false;
            std::vector<const Token*> value;
            // '>' also ends the value, so an annotation missing its ';' before '>' is reported
            // rather than swallowing the closing bracket.
            if (!CollectValue(value, ">", "after annotation '" + annotation.name + "'") ||
                !Expect(';', "after annotation '" + annotation.name + "'"))
                return false;
            if (!CollectNumbers(value, annotation.numbers))
                return false;
            // A lone string keeps its bare contents. Any other value keeps its tokens joined,
            // alongside the numbers found in it.
            annotation.text =
                value.size() == 1 && value[0]->kind == TokenKind::String ? value[0]->text : JoinTokens(value);
            annotations.push_back(std::move(annotation));
        }
        Next(); // '>'
        return true;
    }

    bool Technique()
    {
        Next(); // the technique keyword
        EffectTechnique technique;
        if (IsIdentifier())
            technique.name = Next().text;
        if (IsSymbol('<') && !Annotations(technique.annotations))
            return false;
        std::string where = "in technique '" + technique.name + "'";
        if (!Expect('{', where))
            return false;
        while (!IsSymbol('}')) {
            // Only passes may appear inside a technique's braces.
            if (!(IsIdentifier() && Peek().text == "pass"))
                return Fail("expected 'pass' " + where);
            if (!Pass(technique))
                return false;
        }
        Next(); // '}'
        m_layout.techniques.push_back(std::move(technique));
        return true;
    }

    bool Pass(EffectTechnique& technique)
    {
        Next(); // "pass"
        EffectPass pass;
        if (IsIdentifier())
            pass.name = Next().text;
        if (IsSymbol('<') && !Annotations(pass.annotations))
            return false;
        std::string where = "in pass '" + pass.name + "' of technique '" + technique.name + "'";
        if (!Expect('{', where))
            return false;
        while (!IsSymbol('}')) {
            if (IsSymbol(';')) {
                Next();
                continue;
            }
            std::vector<const Token*> statement;
            if (!CollectValue(statement, "", where))
                return false;
            Next(); // ';'
            // A statement such as "ZEnable = true" becomes the state ("ZEnable", "true"). A
            // statement without "name =" at its start is kept whole with an empty state name.
            bool assignment = statement.size() >= 2 && statement[0]->kind == TokenKind::Identifier &&
                              statement[1]->kind == TokenKind::Symbol && statement[1]->text == "=";
            if (assignment)
                pass.states.emplace_back(statement[0]->text,
                                         JoinTokens({statement.begin() + 2, statement.end()}));
            else
                pass.states.emplace_back("", JoinTokens(statement));
        }
        Next(); // '}'
        technique.passes.push_back(std::move(pass));
        return true;
    }

    bool Struct()
    {
        Next(); // "struct"
        if (!IsIdentifier())
            return Fail("expected a structure name");
        TypeInfo info;
        info.name = Next().text;
        info.type = EffectValueType::Struct;
        // The name is recorded before the body, so later declarations of this type are recognised
        // by Type.
        m_structs.insert(info.name);
        if (!IsSymbol('{'))
            return Fail("expected '{' after struct '" + info.name + "'");
        SkipBalanced();
        // "struct S { ... };" declares only the type. Otherwise names follow, as in "struct S {
        // ... } s;", and become parameters that are neither shared nor static.
        if (IsSymbol(';')) {
            Next();
            return true;
        }
        return Declarators(info, false, false);
    }

    bool Type(TypeInfo& info)
    {
        if (!IsIdentifier())
            return Fail("expected a type");
        info.name = Next().text;
        // Struct names are checked before the built-in type words.
        if (m_structs.count(info.name) != 0) {
            info.type = EffectValueType::Struct;
            return true;
        }
        if (!ClassifyNumeric(info.name, info) && !ClassifyObject(info.name, info)) {
            // Steps back onto the type's token, so the error reports the unknown word rather than
            // the token after it.
            --m_pos;
            return Fail("unknown type");
        }
        if ((info.name == "vector" || info.name == "matrix") && IsSymbol('<'))
            return TemplateArguments(info);
        return true;
    }

    // vector<float, 3> and matrix<float, 3, 4>.
    bool TemplateArguments(TypeInfo& info)
    {
        Next(); // '<'
        TypeInfo element;
        // The element must be a scalar type, so vector<float4, 2> is refused.
        if (!IsIdentifier() || !ClassifyNumeric(Peek().text, element) || element.columns != 1)
            return Fail("expected a scalar type in '" + info.name + "<...>'");
        info.type = element.type;
        Next();
        std::vector<int> sizes;
        while (IsSymbol(',')) {
            Next();
            float size = 0.0f;
            if (Peek().kind != TokenKind::Number || !ParseFloat(Peek().text, size) || size < 1.0f ||
                size > 4.0f)
                return Fail("expected a size of 1 to 4 in '" + info.name + "<...>'");
            // The size is truncated to a whole number.
            sizes.push_back(static_cast<int>(size));
            Next();
        }
        if (info.name == "vector" && sizes.size() == 1) {
            info.columns = sizes[0];
        } else if (info.name == "matrix" && sizes.size() == 2) {
            info.rows = sizes[0];
            info.columns = sizes[1];
        } else {
            return Fail("wrong number of sizes in '" + info.name + "<...>'");
        }
        // The recorded type name becomes "vector<...>" or "matrix<...>" for every size.
        info.name += "<...>";
        return Expect('>', "after the sizes of '" + info.name + "'");
    }

    bool Declaration()
    {
        bool shared = false;
        bool isStatic = false;
        // Any number of qualifiers may come in any order. Only shared and static change what is
        // recorded.
        while (IsIdentifier() && IsQualifier(Peek().text)) {
            shared = shared || Peek().text == "shared";
            isStatic = isStatic || Peek().text == "static";
            Next();
        }
        TypeInfo info;
        if (!Type(info))
            return false;
        return Declarators(info, shared, isStatic);
    }

    bool Declarators(const TypeInfo& info, bool shared, bool isStatic)
    {
        for (;;) {
            if (!IsIdentifier())
                return Fail("expected a name after the type '" + info.name + "'");
            const Token& nameToken = Next();
            // A '(' after the name makes this a function. It is skipped through Function, and no
            // parameter is recorded for it.
            if (IsSymbol('('))
                return Function();
            EffectParameter parameter;
            parameter.typeName = info.name;
            parameter.type = info.type;
            parameter.rows = info.rows;
            parameter.columns = info.columns;
            parameter.name = nameToken.text;
            parameter.shared = shared;
            if (!Parameter(parameter))
                return false;
            // Static variables are the shader's own constants, not parameters.
            if (!isStatic)
                m_layout.parameters.push_back(std::move(parameter));
            // In "float a, b = 1;" each name gets its own parameter of the same type.
            if (IsSymbol(',')) {
                Next();
                continue;
            }
            return Expect(';', "after parameter '" + nameToken.text + "'");
        }
    }

    // A function: its parameter list, a return semantic and a body or ';'.
    bool Function()
    {
        SkipBalanced();
        while (IsSymbol(':')) {
            Next();
            if (!IsIdentifier())
                return Fail("expected a semantic");
            Next();
            // Covers semantics with arguments, such as register(c0).
            if (IsSymbol('('))
                SkipBalanced();
        }
        if (IsSymbol(';')) {
            Next();
            return true;
        }
        if (!IsSymbol('{'))
            return Fail("expected a function body");
        SkipBalanced();
        return true;
    }

    bool Parameter(EffectParameter& parameter)
    {
        std::string where = "after parameter '" + parameter.name + "'";
        while (IsSymbol('[')) {
            Next();
            float count = 0.0f;
            if (Peek().kind != TokenKind::Number || !ParseFloat(Peek().text, count) || count < 1.0f ||
                count > kMaxArrayElements)
                return Fail("array size of '" + parameter.name + "' must be 1 to " +
                            std::to_string(kMaxArrayElements));
            Next();
            // Dimensions multiply: "float a[4][8]" gives 32 elements. The product is checked
            // against the cap separately, so two dimensions within range can still be refused
            // together.
            int elements = std::max(parameter.elements, 1) * static_cast<int>(count);
            if (elements > kMaxArrayElements)
                return Fail("array '" + parameter.name + "' is too large");
            parameter.elements = elements;
            if (!Expect(']', where))
                return false;
        }
        while (IsSymbol(':')) {
            Next();
            if (!IsIdentifier())
                return Fail("expected a semantic " + where);
            const std::string& word = Next().text;
            // Register bindings are skipped. Among the other semantics, the last one written is
            // kept.
            if (word == "register" && IsSymbol('('))
                SkipBalanced();
            else
                parameter.semantic = word;
        }
        if (IsSymbol('<') && !Annotations(parameter.annotations))
            return false;
        if (parameter.IsNumeric()) {
            // Numeric values are sized and zeroed here, before any initialiser. A parameter
            // without "= ..." therefore holds zeros, one element counting as 1.
            std::size_t count =
                static_cast<std::size_t>(parameter.ElementSize() * std::max(parameter.elements, 1));
            parameter.values.assign(count, 0.0f);
        }
        if (!IsSymbol('='))
            return true;
        Next();
        std::vector<const Token*> value;
        // ',' also ends the value, so the next declarator of the same list follows.
        if (!CollectValue(value, ",", where))
            return false;
        return Initialise(parameter, value);
    }

    bool Initialise(EffectParameter& parameter, const std::vector<const Token*>& value)
    {
        if (parameter.type == EffectValueType::String) {
            // Any string initialiser other than one string token leaves the text empty.
            if (value.size() == 1 && value[0]->kind == TokenKind::String)
                parameter.text = value[0]->text;
            return true;
        }
        if (parameter.type == EffectValueType::Sampler) {
            // sampler_state { Texture = <tex0>; ... } names the sampled texture.
            for (std::size_t i = 0; i + 2 < value.size(); ++i) {
                if (Lower(value[i]->text) != "texture" || value[i + 1]->text != "=")
                    continue;
                std::size_t at = i + 2;
                // Both "Texture = <tex0>" and "Texture = (tex0)" give tex0. The state name is
                // compared without case.
                if (value[at]->text == "<" || value[at]->text == "(")
                    ++at;
                if (at < value.size() && value[at]->kind == TokenKind::Identifier)
                    parameter.samplerTexture = value[at]->text;
            }
            return true;
        }
        // Textures and other object types keep no initial value.
        if (!parameter.IsNumeric())
            return true;
        std::vector<float> numbers;
        if (!CollectNumbers(value, numbers))
            return false;
        // A single number fills every component, as in "float4 c = 0.5;".
        if (numbers.size() == 1)
            std::fill(parameter.values.begin(), parameter.values.end(), numbers[0]);
        else
            std::copy_n(numbers.begin(), std::min(numbers.size(), parameter.values.size()),
                        parameter.values.begin());
        return true;
    }

    const std::vector<Token>& m_tokens;
    EffectLayout& m_layout;
    std::size_t m_pos = 0;
    std::set<std::string> m_structs;
    std::string m_error;
};

} // namespace

const EffectAnnotation* FindAnnotation(const std::vector<EffectAnnotation>& annotations,
                                       std::string_view name)
{
    // Names compare exactly, case included, and the first annotation with the name is returned.
    for (const EffectAnnotation& annotation : annotations)
        if (annotation.name == name)
            return &annotation;
    return nullptr;
}

bool ScanEffectText(const char* text, std::size_t size, EffectLayout& layout, std::string* error)
{
    // Cleared first, so a layout reused from an earlier scan holds nothing stale.
    layout = EffectLayout();
    std::string message;
    std::vector<Token> tokens;
    // The parser runs only when lexing succeeds. Both write their message into the same string.
    bool ok = SplitTokens(text, size, tokens, message) && Parser(tokens, layout).Run(message);
    if (!ok) {
        layout = EffectLayout();
        if (error)
            *error = "effect text " + message;
    }
    return ok;
}

} // namespace platform
