// SPDX-License-Identifier: GPL-3.0-or-later
#include <iostream>

#include "cli/Commands.h"
#include "cli/InfoReport.h"
#include "cli/PacketInfoReader.h"

namespace velmora {

int InfoCommand(const std::vector<std::string>& args) {
    bool json = false;
    std::vector<std::string> operands;
    for (const auto& arg : args) {
        if (arg == "--json") {
            json = true;
        } else if (arg.rfind("--", 0) == 0 && arg.size() > 2) {
            std::cerr << "velmora-cli: unknown option " << arg << "\n" << kUsage;
            return 2;
        } else {
            operands.push_back(arg);
        }
    }
    if (operands.size() != 1) {
        std::cerr << "velmora-cli info: needs one PACKET\n" << kUsage;
        return 2;
    }

    PacketInfoReader packet;
    Status status = packet.read(operands[0]);
    if (status) {
        if (json) {
            status = WriteInfoJson(std::cout, packet);
        } else {
            WriteInfoText(std::cout, packet);
        }
    }
    std::cout << std::flush;
    if (!status) {
        std::cerr << "velmora-cli info: " << status.detail() << "\n";
        return 1;
    }
    return 0;
}

}  // namespace velmora
