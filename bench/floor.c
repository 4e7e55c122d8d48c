// SPDX-License-Identifier: GPL-3.0-or-later
// The floor of a run: read every input once, write the result's bytes once, fsync the result.
// No tool that rebuilds a packet archive can do less I/O than this.
//   floor OUTPUT SIZE INPUT...
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

enum { BufferBytes = 1 << 20 };  // reads and writes of 1 MiB, as a copy tool would make

static int fail(const char *what, const char *path) {
    fprintf(stderr, "floor: %s %s: %s\n", what, path, strerror(errno));
    return 1;
}

static int write_all(int fd, const char *bytes, size_t n, const char *path) {
    while (n > 0) {
        ssize_t done = write(fd, bytes, n);
        if (done < 0) {
            if (errno == EINTR) continue;
            return fail("cannot write", path);
        }
        bytes += done;
        n -= (size_t)done;
    }
    return 0;
}

int main(int argc, char **argv) {
    if (argc < 4) {
        fprintf(stderr, "usage: floor OUTPUT SIZE INPUT...\n");
        return 2;
    }
    const char *output = argv[1];
    unsigned long long left = strtoull(argv[2], NULL, 10);
    static char buffer[BufferBytes];
    int out = open(output, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0) return fail("cannot create", output);
    for (int i = 3; i < argc; ++i) {
        int in = open(argv[i], O_RDONLY);
        if (in < 0) return fail("cannot open", argv[i]);
        for (;;) {
            ssize_t got = read(in, buffer, sizeof buffer);
            if (got < 0) {
                if (errno == EINTR) continue;
                return fail("cannot read", argv[i]);
            }
            if (got == 0) break;
            size_t n = (unsigned long long)got < left ? (size_t)got : (size_t)left;
            if (n > 0 && write_all(out, buffer, n, output)) return 1;
            left -= n;
        }
        close(in);
    }
    memset(buffer, 0, sizeof buffer);  // a result bigger than its inputs: the rest as zeros
    while (left > 0) {
        size_t n = left < sizeof buffer ? (size_t)left : sizeof buffer;
        if (write_all(out, buffer, n, output)) return 1;
        left -= n;
    }
    if (fsync(out) != 0) return fail("cannot fsync", output);
    if (close(out) != 0) return fail("cannot close", output);
    return 0;
}
