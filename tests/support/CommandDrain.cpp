/*
 * Empties a script object's command queue by calling SetNextCommand until it returns false. It
 * either formats each command with its parameters joined by bars, or collects the names alone.
 */
#include "support/CommandDrain.h"

#include "core/ScriptObject.h"

std::vector<std::string> DrainCommands(CPScriptObject& script)
{
    std::vector<std::string> seen;
    while (script.SetNextCommand()) {
        std::string entry = script.GetCurrentCommandName() + "(";
        const std::vector<std::string>* params = script.GetCurrentParams();
        // A null parameter list gives "Go()"; parameters a and b give "Go(a|b)".
        for (std::size_t i = 0; params && i < params->size(); ++i)
            entry += (i ? "|" : "") + (*params)[i];
        seen.push_back(entry + ")");
    }
    return seen;
}

std::vector<std::string> DrainCommandNames(CPScriptObject& script)
{
    std::vector<std::string> names;
    while (script.SetNextCommand())
        names.push_back(script.GetCurrentCommandName());
    return names;
}
