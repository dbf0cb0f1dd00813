/*
 * Starts a program, waits for its end and gives its exit status; peak memory comes from the same
 * start with a timing command put in front, whose report file is then read.
 */
#include "bench/BenchChild.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

extern char** environ;

int RunChild(const std::vector<std::string>& argv, const char* output)
{
    std::vector<char*> args;
    // The pointers borrow argv's strings, so argv must stay unchanged until the spawn returns.
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    // posix_spawn does not search PATH, so args[0] must be the program's path.
    const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

long PeakMemoryKiB(const std::vector<std::string>& argv, const std::string& report)
{
    std::vector<std::string> timed = {"/usr/bin/time", "-f", "%M", "-o", report};
    timed.insert(timed.end(), argv.begin(), argv.end());
    // time passes on the command's exit status, so a failing run also gives -1.
    if (RunChild(timed) != 0)
        return -1;
    FILE* file = fopen(report.c_str(), "r");
    if (!file)
        return -1;
    long kib = -1;
    if (fscanf(file, "%ld", &kib) != 1)
        kib = -1;
    fclose(file);
    return kib;
}
