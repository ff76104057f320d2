// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A program run with its arguments as bytes (a QStringList cannot carry a name that is not UTF-8),
// in a folder, with a few variables added to the environment; its output and errors kept whole.

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace lumetra::test {

struct RunResult {
    int status = -1; // -1: ended by a signal
    std::string out, err;
};

inline std::string readAll(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// scratch: a folder for the two output files. stdoutPath, when given, is standard output instead.
inline RunResult runProgram(const std::string& program, std::vector<std::string> args,
    const std::string& scratch, const std::string& folder = {}, const std::vector<std::string>& env = {},
    const std::string& stdoutPath = {})
{
    args.insert(args.begin(), program);
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> vars(env);
    for (char** e = environ; *e; ++e)
        vars.emplace_back(*e); // the first of a name wins
    std::vector<char*> envp;
    for (std::string& v : vars)
        envp.push_back(v.data());
    envp.push_back(nullptr);
    const std::string out = stdoutPath.empty() ? scratch + "/.out" : stdoutPath, err = scratch + "/.err";
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (o < 0 || e < 0 || ::dup2(o, 1) < 0 || ::dup2(e, 2) < 0
            || (!folder.empty() && ::chdir(folder.c_str()) != 0))
            ::_exit(127);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    RunResult r;
    int status = 0;
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        r.status = WEXITSTATUS(status);
    r.out = stdoutPath.empty() ? readAll(out) : std::string();
    r.err = readAll(err);
    return r;
}

} // namespace lumetra::test
