// cdstool: a command-line companion over the record store (see README.md, section cdstool).
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "Commands.h"

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    cdstool::Request request;
    try {
        request = cdstool::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const cdstool::UsageError& e) {
        std::cerr << "cdstool: " << e.what() << "\n" << cdstool::kUsage;
        return 2;
    }
    try {
        db::EngineLoader engine;
        const int status = cdstool::Run(request, engine, std::cout, std::cerr);
        std::cout.flush();
        if (!std::cout) {
            std::cerr << "cdstool: cannot write to standard output\n";
            return 1;
        }
        return status;
    } catch (const std::exception& e) {
        // The store's own message, exactly as the editor would show it.
        std::cerr << e.what() << "\n";
        return 1;
    }
}
