#pragma once

#include <cstdio>
#include <string>

namespace quellora::probe
{

// Prints each check as it is made and keeps the tally for the closing line.
class CheckList
{
public:
    bool expect(bool holds, const std::string& what)
    {
        std::printf("%s %s\n", holds ? "ok  " : "FAIL", what.c_str());
        std::fflush(stdout);
        (holds ? passed : failed) += 1;
        return holds;
    }

    bool allHeld() const noexcept { return failed == 0 && passed > 0; }

    void printSummary() const { std::printf("%d passed, %d failed\n", passed, failed); }

private:
    int passed = 0;
    int failed = 0;
};

} // namespace quellora::probe
