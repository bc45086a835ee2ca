// A program the real-window tests start: its output read through a pipe, its end waited for, killed if the test
// leaves it running.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace xreal {

// A child process of the test with its output in a pipe.
struct TChild {
    pid_t Pid = 0;
    int Out = -1;
    std::string Output;
    int Status = -1;

    // Runs Program with the environment changes given ("NAME=value" sets, "NAME" removes).
    TChild(const std::string& Program, const std::vector<std::string>& Env, const std::vector<std::string>& Args = {}) {
        int Pipe[2];
        EXPECT_EQ(pipe(Pipe), 0);
        Pid = fork();
        if (Pid == 0) {
            dup2(Pipe[1], 1);
            dup2(Pipe[1], 2);
            close(Pipe[0]);
            for (const std::string& E : Env) {
                const size_t Eq = E.find('=');
                if (Eq == std::string::npos) unsetenv(E.c_str());
                else setenv(E.substr(0, Eq).c_str(), E.substr(Eq + 1).c_str(), 1);
            }
            std::vector<char*> Argv{const_cast<char*>(Program.c_str())};
            for (const std::string& A : Args)
                Argv.push_back(const_cast<char*>(A.c_str()));
            Argv.push_back(nullptr);
            execv(Program.c_str(), Argv.data());
            _exit(127);
        }
        close(Pipe[1]);
        Out = Pipe[0];
    }
    ~TChild() {
        if (Pid > 0 && Status < 0) {
            kill(Pid, SIGKILL);
            waitpid(Pid, nullptr, 0);
        }
        if (Out >= 0) close(Out);
    }
    // Reads what came until Text shows or the time is up.
    bool WaitForOutput(const std::string& Text, int TimeoutMs) {
        const auto End = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
        while (Output.find(Text) == std::string::npos && std::chrono::steady_clock::now() < End) {
            pollfd P{Out, POLLIN, 0};
            if (poll(&P, 1, 20) > 0) {
                char Buf[512];
                const ssize_t N = read(Out, Buf, sizeof Buf);
                if (N <= 0) break;
                Output.append(Buf, static_cast<size_t>(N));
            }
        }
        return Output.find(Text) != std::string::npos;
    }
    // Waits for the exit; false when the child still runs after TimeoutMs.
    bool WaitForExit(int TimeoutMs) {
        const auto End = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
        while (std::chrono::steady_clock::now() < End) {
            if (waitpid(Pid, &Status, WNOHANG) == Pid) {
                WaitForOutput("\x01", 50); // what is left in the pipe
                return true;
            }
            WaitForOutput("\x01", 20);
        }
        return false;
    }
};

} // namespace xreal
