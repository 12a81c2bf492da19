// skyhop-predict: the propagation engine from the command line.
#include <iostream>
#include <string>
#include <vector>

#include "engine/predict_cli.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return predict_main(args, std::cout, std::cerr);
}
