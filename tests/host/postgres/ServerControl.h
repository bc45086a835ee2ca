// The server of the test cluster stopped, paused and started again from a test, through server_ctl.sh (which
// run_with_cluster.sh names in ORV_PG_SERVER). A test leaves the server running whatever happens: the destructor
// resumes and starts it as needed.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace orvtest {

class TServerControl {
public:
    TServerControl() = default;
    TServerControl(const TServerControl&) = delete;
    TServerControl& operator=(const TServerControl&) = delete;
    ~TServerControl() {
        if (FPaused) Run("resume");
        if (FStopped) Run("start");
    }
    static bool Available() { return std::getenv("ORV_PG_SERVER") != nullptr; }

    void Stop() { FStopped = Run("stop") || FStopped; }
    void Start() { FStopped = !Run("start") && FStopped; }
    void Pause() { FPaused = Run("pause") || FPaused; }
    void Resume() { FPaused = !Run("resume") && FPaused; }
    // Stop after Ms milliseconds, from another thread: while a statement of this one is in flight.
    std::thread StopAfter(int Ms) {
        FStopped = true;
        return std::thread([Ms] {
            std::this_thread::sleep_for(std::chrono::milliseconds(Ms));
            Run("stop");
        });
    }

private:
    static bool Run(const char* What) {
        const char* Script = std::getenv("ORV_PG_SERVER");
        if (!Script) return false;
        const int Status = std::system((std::string("'") + Script + "' " + What).c_str());
        EXPECT_EQ(Status, 0) << "server_ctl.sh " << What;
        return Status == 0;
    }
    bool FStopped = false, FPaused = false;
};

} // namespace orvtest
