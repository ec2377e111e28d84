// Starts a command once and prints its wall time and CPU time (user + system) in seconds and its
// exit status. A small starter: the figures hold the command's own start, not the copying of a
// large parent such as Python's interpreter.
//   run_once STDIN_FILE|- COMMAND [ARGUMENT...]
#include <chrono>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("usage: run_once STDIN_FILE|- COMMAND [ARGUMENT...]\n", stderr);
        return 2;
    }
    const int in = ::open(std::strcmp(argv[1], "-") == 0 ? "/dev/null" : argv[1], O_RDONLY);
    const int null = ::open("/dev/null", O_WRONLY);
    if (in < 0 || null < 0) {
        std::perror("run_once");
        return 2;
    }
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, in, 0);
    posix_spawn_file_actions_adddup2(&files, null, 1);
    posix_spawn_file_actions_adddup2(&files, null, 2);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (const int e = posix_spawnp(&pid, argv[2], &files, nullptr, argv + 2, environ); e != 0) {
        std::fprintf(stderr, "run_once: %s: %s\n", argv[2], std::strerror(e));
        return 2;
    }
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
    std::printf("%.6f %.6f %d\n", wall, seconds(usage.ru_utime) + seconds(usage.ru_stime),
                WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    return 0;
}
