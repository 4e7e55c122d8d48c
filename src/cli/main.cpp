// velmora-cli: the Merge and the Purge from the command line.

#include <iostream>
#include <string_view>

int main(int argc, char** argv) {
    if (argc >= 2 && std::string_view(argv[1]) == "--help") {
        std::cout << "usage: velmora-cli COMMAND ...\n";
        return 0;
    }
    std::cerr << "usage: velmora-cli COMMAND ... (see --help)\n";
    return 2;
}
