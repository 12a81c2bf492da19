// skyhop-predict: the propagation engine from the command line.
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "predict/predict_cli.h"

int main(int argc, char** argv) {
    // predict_main catches what the run throws; this catches the argument list itself failing.
    try {
        // An empty argument vector (argc 0, no program name) is an empty command line.
        const std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
        return predict_main(args, std::cout, std::cerr);
    } catch (...) {
        std::fputs("skyhop-predict: out of memory\n", stderr);
        return 1;
    }
}
