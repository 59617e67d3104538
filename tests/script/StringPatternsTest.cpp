#include <string>
#include <vector>

#include "ScriptTestSupport.h"
#include "script/StepBudget.h"
#include "script/StringPatterns.h"

namespace {

// What the cases call on: a text of every byte, and helpers that turn a
// call's results (or its error) and a gmatch loop's rounds into one line.
const char* const kPrelude = R"lua(
    local bytes = {}
    for i = 0, 255 do bytes[#bytes + 1] = string.char(i) end
    AllBytes = table.concat(bytes)

    function Show(ok, ...)
        local parts = {ok and "ok" or "error"}
        for i = 1, select("#", ...) do
            local value = select(i, ...)
            parts[#parts + 1] = type(value) .. ":" .. tostring(value)
        end
        return table.concat(parts, " | ")
    end

    local function Rounds(iterator)
        local rounds = {}
        while #rounds < 200 do
            local values = {iterator()}
            if values[1] == nil then break end
            for i = 1, #values do values[i] = type(values[i]) .. ":" .. tostring(values[i]) end
            rounds[#rounds + 1] = table.concat(values, ",")
        end
        return table.concat(rounds, ";")
    end
    function Collect(s, p) return Rounds(string.gmatch(s, p)) end
    function CollectOld(s, p) return Rounds(string.gfind(s, p)) end
)lua";

// A plain state with the standard libraries, optionally with the bounded
// pattern functions in place of the stock ones.
class LuaState {
  public:
    explicit LuaState(bool bounded) : L(luaL_newstate())
    {
        luaL_openlibs(L);
        if (bounded)
            stringpatterns::Install(L);
        EXPECT_EQ(luaL_dostring(L, kPrelude), 0);
    }
    ~LuaState() { lua_close(L); }
    LuaState(const LuaState&) = delete;
    LuaState& operator=(const LuaState&) = delete;

    // The results of the expression, or its error, as one line.
    std::string Eval(const std::string& expression)
    {
        const std::string code = "return Show(pcall(function() return " + expression + " end))";
        if (luaL_loadbuffer(L, code.data(), code.size(), "=case") != 0 || lua_pcall(L, 0, 1, 0) != 0) {
            std::string message = lua_tostring(L, -1);
            lua_pop(L, 1);
            return "(case does not run: " + message + ")";
        }
        std::size_t size = 0;
        const char* text = lua_tolstring(L, -1, &size);
        std::string line(text, size);
        lua_pop(L, 1);
        return line;
    }

    lua_State* L;
};

// The bounded functions against the stock ones over every feature of the
// patterns, the arguments and the errors: the same results and the same
// messages.
TEST(StringPatterns, AnswerAsTheStockFunctionsDo)
{
    std::vector<std::string> cases = {
        // find: plain texts, init from either end and past it, the plain flag
        "string.find('hello world', 'o w')",
        "string.find('hello world', 'o', 6)",
        "string.find('hello', 'l', -2)",
        "string.find('hello', 'l', -100)",
        "string.find('hello', 'h', 0)",
        "string.find('abc', '', 10)",
        "string.find('abc', '', 4)",
        "string.find('abc', 'b', 1.9)",
        "string.find('abc', 'a', math.huge)",
        "string.find('abc', 'c', -math.huge)",
        "string.find('abc', 'b', '2')",
        "string.find('a.b', '.', 1, true)",
        "string.find('a+b', '+', 2, 1)",
        "string.find('a.b', '.', 1, false)",
        "string.find('', '')",
        "string.find('', 'a*')",
        "string.find('xa\\0%d', 'a\\0%d')",
        "string.find('ab\\0c', 'b\\0c', 1, true)",
        "string.match('ab', 'a\\0x')",
        "string.find(12345, 3)",
        "('hello'):find('l+')",
        // captures and position captures
        "string.find('key = value', '(%w+)%s*=%s*(%w+)')",
        "string.find('hello', '()ll()')",
        "string.match('abc', '()')",
        "string.match('x', 'x()')",
        "string.match('2024-01-05', '(%d+)-(%d+)-(%d+)')",
        "string.match('a', ('()'):rep(32))",
        "string.find('aa', '(a)*')",
        "string.match('abc', '((a)(b))c')",
        // anchors
        "string.find('hello', '^h')",
        "string.find('hello', '^e')",
        "string.find('aab', '^b', 3)",
        "string.find('hello', 'o$')",
        "string.find('hel$lo', 'l$l')",
        "string.find('a^b', 'a^b')",
        "string.find('abc', '$')",
        "string.find('a$', '$$')",
        "string.match('slot3', '^slot(%d)$')",
        "string.match('slot33', '^slot(%d)$')",
        // quantifiers
        "string.match('aaab', 'a*')",
        "string.match('aaab', 'a+b')",
        "string.match('b', 'a+b')",
        "string.match('aaab', 'a-b')",
        "string.match('ab', 'a?b')",
        "string.match('b', 'a?b')",
        "string.match('<<a>>', '<(.-)>')",
        "string.match('<<a>>', '<(.*)>')",
        "string.find('abc', 'b*')",
        "string.find('a-b', '-')",
        "string.find('a-b', 'a-')",
        "string.find('a*b', '*')",
        "string.match('  trim me  ', '^%s*(.-)%s*$')",
        "string.match('aaa', 'a-$')",
        // sets
        "string.gsub('abc-xyz]^', '[abc]', '.')",
        "string.gsub('abc-xyz]^', '[^abc]', '.')",
        "string.gsub('abc-xyz]^', '[a-c]', '.')",
        "string.gsub('abc-xyz]^', '[]]', '.')",
        "string.gsub('abc-xyz]^', '[^]]', '.')",
        "string.gsub('abc-xyz]^', '[a-]', '.')",
        "string.gsub('abc-xyz]^', '[-a]', '.')",
        "string.gsub('abc-xyz]^', '[%a-]', '.')",
        "string.gsub('abc-xyz]^', '[z-a]', '.')",
        "string.gsub('abc-xyz]^', '[%]]', '.')",
        "string.gsub('abc-xyz]^', '[%^]', '.')",
        "string.gsub('abc-xyz]^', '[^^]', '.')",
        "string.gsub('abc-xyz]^', '[a%-z]', '.')",
        "string.gsub('a_1 B', '[%d_]', '.')",
        "string.gsub('a_1 B', '[^%s%u]', '.')",
        // %b and %f
        "string.match('f(a(b)c) d', '%b()')",
        "string.find('((', '%b()')",
        "string.gsub('[x][y]', '%b[]', '#')",
        "string.match(\"'abc'd'\", \"%b''\")",
        "string.gsub('THE (quick) fox', '%f[%a]%a+', 'W')",
        "string.find('hello', '%f[%l]')",
        "string.find('ab', '%f[%z]')",
        "string.gsub('the cat concat', '%f[%w]cat%f[%W]', 'dog')",
        // back-references
        "string.match('say \"hi\" now', '([\"\\'])(.-)%1')",
        "string.find('abab', '(ab)%1')",
        "string.find('abac', '(ab)%1')",
        "string.find('aa', '()%1')",
        // malformed patterns, found only where the search reaches them
        "string.find('a', '%')",
        "string.find('a', 'a%')",
        "string.find('a', '[a')",
        "string.find('a', '[')",
        "string.find('a', '[^')",
        "string.find('a', '[a%')",
        "string.find('a', '[a%]')",
        "string.find('b', 'a[')",
        "string.find('a', 'a[')",
        "string.find('a', '(a')",
        "string.match('a', '(b')",
        "string.find('a', 'a)')",
        "string.find('a', ')')",
        "string.find('a', '%b(')",
        "string.find('a', '%b')",
        "string.find('a', '%fx')",
        "string.find('a', '%f')",
        "string.find('a', '%f[a')",
        "string.find('aa', '%1')",
        "string.find('aa', '%0')",
        "string.find('aa', '(a)%2')",
        "string.find('aa', '(a%1)')",
        "string.find('a', ('()'):rep(33))",
        "string.match('a', ('(a?)'):rep(33))",
        // gmatch (and its old name)
        "Collect('one two  three', '%a+')",
        "Collect('k1=v1, k2=v2', '(%w+)=(%w+)')",
        "Collect('abc', '')",
        "Collect('abc', '%a*')",
        "Collect('^a^a', '^a')",
        "Collect('hello', '()l')",
        "Collect('x', '(')",
        "Collect('a,b,,c', '([^,]*)')",
        "Collect(123, 2)",
        "CollectOld('one two', '%a+')",
        "string.gmatch('a')",
        // gsub: replacement texts
        "string.gsub('hello world', 'o', '0')",
        "string.gsub('hello world', '(%w+) (%w+)', '%2 %1')",
        "string.gsub('abc', '%w', '%0%0')",
        "string.gsub('abc', '%w', '%1')",
        "string.gsub('abc', '%w', '%2')",
        "string.gsub('abc', '(%w)', '%2')",
        "string.gsub('abc', '%w', '%%')",
        "string.gsub('abc', '%w', '%x')",
        "string.gsub('abc', 'b', 'x%')",
        "string.gsub('abc', '()b', '%1')",
        "string.gsub('abc', '(b', '%1')",
        "string.gsub('abc', '', '-')",
        "string.gsub('abc', 'b', 5)",
        "string.gsub('aaa', '^a', 'b')",
        "string.gsub('', '', 'x')",
        "string.gsub(('ab '):rep(20000), '%s+', '_')",
        // gsub: the count
        "string.gsub('hello world', 'o', '0', 1)",
        "string.gsub('hello world', 'o', '0', 0)",
        "string.gsub('hello world', 'o', '0', -1)",
        "string.gsub('hello world', 'l', 'L', 2.9)",
        "string.gsub('hello world', 'l', 'L', '2')",
        "string.gsub('hello world', 'l', 'L', nil)",
        "string.gsub('hello world', 'l', 'L', math.huge)",
        "string.gsub('hello world', 'l', 'L', 2^32 + 1)",
        "string.gsub('hello world', 'l', 'L', 'x')",
        // gsub: tables and functions
        "string.gsub('$name is $age', '%$(%w+)', {name = 'Ann', age = 7})",
        "string.gsub('$name is $x', '%$(%w+)', {name = false})",
        "string.gsub('$name', '%$(%w+)', {name = {}})",
        "string.gsub('$name', '%$%w+', {['$name'] = 'whole'})",
        "string.gsub('a1b2', '(%a)(%d)', function(l, d) return d .. l end)",
        "string.gsub('a1b2', '%a', function(l) return nil end)",
        "string.gsub('a1b2', '%a', function(l) return false end)",
        "string.gsub('a1b2', '%a', function(l) return 7 end)",
        "string.gsub('a1b2', '%a', function(l) return true end)",
        "string.gsub('a1b2', '()%a', function(p) return p end)",
        "string.gsub('abc', '%w', function(c) return string.gsub(c, '%w', '<%0>') end)",
        "string.gsub('abc', '%w', function(c) error('inner ' .. c) end)",
        "string.gsub('abc', '%w', true)",
        "string.gsub('abc', '%w')",
        // bad arguments
        "string.find(nil, 'a')",
        "string.find('a')",
        "string.find('a', 'a', 'x')",
        "string.match({}, 'a')",
        "string.gsub('a', {}, 'b')",
        "('abc'):gsub()",
    };
    // Every class and its complement, and a few single items, over every byte.
    for (const char* item : {"%a", "%c", "%d", "%l", "%p", "%s",    "%u",    "%w",     "%x",           "%z",
                             "%A", "%C", "%D", "%L", "%P", "%S",    "%U",    "%W",     "%X",           "%Z",
                             ".",  "%.", "%%", "%Q", "%]", "[%w_]", "[^%p]", "[%z-A]", "[\\128-\\255]"})
        cases.push_back(std::string("string.gsub(AllBytes, '") + item + "', '')");

    LuaState stock(false);
    LuaState bounded(true);
    for (const std::string& expression : cases)
        EXPECT_EQ(bounded.Eval(expression), stock.Eval(expression)) << expression;
}

// The runaway patterns the stock functions would hang on, or overflow the
// C stack with, end in an error that names the function: through the
// real path of a script object's step, with the object named in the log,
// while the others go on. A loop that catches each such error is still
// stopped, since the steps count against the step's budget.
TEST_F(ScriptTest, RunawayPatternsStopTheStepWithAnError)
{
    const struct {
        const char* name;
        const char* body;
        const char* message;
    } runaways[] = {
        {"find", "string.find(subject, runaway)", "pattern too complex for string.find"},
        {"method", "subject:match(runaway)", "pattern too complex for string.match"},
        {"gmatch", "for x in subject:gmatch(runaway) do end", "pattern too complex for string.gmatch"},
        {"gfind", "for x in string.gfind(subject, runaway) do end", "pattern too complex for string.gmatch"},
        {"gsub", "subject:gsub(runaway, '')", "pattern too complex for string.gsub"},
        {"deep", "string.find(('a'):rep(100000), ('a?'):rep(100000))", "nested more than 200 deep"},
        {"caught", "while true do pcall(string.find, subject, runaway) end",
         "instructions in one go and was stopped"},
    };
    // A smaller budget than the game's, so the caught loop ends after one call.
    stepbudget::Install(L, 1000000);
    std::string script = "subject = ('a'):rep(40)\n"
                         "runaway = ('a?'):rep(40) .. ('a'):rep(40) .. 'b'\n"
                         "steps = 0\n"
                         "CreateScriptObject('counter', '', function(self) steps = steps + 1 end)\n";
    for (const auto& runaway : runaways)
        script += std::string("CreateScriptObject('") + runaway.name + "', '', function(self) " +
                  runaway.body + " end)\n";
    ASSERT_TRUE(Run(script)) << log.Text();
    // Each runaway charges more than a frame's budget, so the frame's
    // budget spreads them over several frames.
    for (int frame = 0; frame < 20 && kernel.GetTasks().size() > 1; ++frame)
        kernel.StepTasks(0.01f);
    ASSERT_EQ(kernel.GetTasks().size(), 1u) << log.Text();
    for (const auto& runaway : runaways) {
        const std::string stopped = std::string("Script object \"") + runaway.name + "\" stopped: ";
        const std::string text = log.Text();
        const std::size_t line = text.find(stopped);
        ASSERT_NE(line, std::string::npos) << runaway.name << "\n" << text;
        EXPECT_NE(text.substr(line, text.find('\n', line) - line).find(runaway.message), std::string::npos)
            << text;
    }
    // The counter goes on stepping once a frame.
    const double steps = GlobalNumber("steps");
    EXPECT_GE(steps, 1);
    kernel.StepTasks(0.01f);
    kernel.StepTasks(0.01f);
    EXPECT_EQ(GlobalNumber("steps"), steps + 2);
    // The same patterns, made harmless, still work in the state.
    ASSERT_TRUE(Run("got = table.concat({subject:find(('a?'):rep(10) .. ('a'):rep(10))}, ',')"))
        << log.Text();
    EXPECT_EQ(GlobalString("got"), "1,20");
}

} // namespace
