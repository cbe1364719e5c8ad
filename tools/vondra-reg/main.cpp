// vondra-reg: reads and writes the settings store that VondraTV and Sigwake share.

#include "tools/vondra-reg/RegCommand.h"

#include <fcntl.h>
#include <iostream>
#include <unistd.h>

int main(int argc, char** argv) {
    // A standard stream that is closed gets /dev/null, so no file this run opens (the store's
    // lock, an export) can become descriptor 0, 1 or 2 and receive what is meant for it. What
    // is written to a closed standard output is lost, which the commands are told of: their
    // stream then fails every write.
    bool outClosed = false;
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1)
            continue;
        outClosed = outClosed || fd == 1;
        const int null = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (null >= 0 && null != fd) {
            ::dup2(null, fd);
            ::close(null);
        }
    }
    std::ostream closed(nullptr); // every write fails
    return regtool::RunCommand(std::vector<std::string>(argv + 1, argv + argc),
                               outClosed ? closed : std::cout, std::cerr);
}
