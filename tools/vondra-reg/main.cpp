// vondra-reg: reads and writes the settings store that VondraTV and Sigwake share.

#include "tools/vondra-reg/RegCommand.h"

#include <iostream>

int main(int argc, char** argv) {
    return regtool::RunCommand(std::vector<std::string>(argv + 1, argv + argc), std::cout,
                               std::cerr);
}
