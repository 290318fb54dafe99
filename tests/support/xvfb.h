// A private X server for the tests that need a real one: started on a free
// display of a wide range (the server tells us through -displayfd when it is
// ready, and another number is tried when one is in use), stopped when the
// object ends. display is empty, with reason set, when it did not
// start; tests then skip with the reason.
#pragma once

#include <sys/types.h>

#include <string>

class XvfbServer {
public:
    explicit XvfbServer(const std::string& screen = "1024x768x24");
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    std::string display;  // ":N"
    std::string reason;

private:
    bool Start(const std::string& wanted, const std::string& screen);
    void Stop();

    pid_t m_pid = 0;
};

// One server, 640x480, for every test of the binary that asks for it.
class XvfbEnvironment {
public:
    static XvfbEnvironment& Get()
    {
        static XvfbEnvironment env;
        return env;
    }
    const std::string& Display() const { return m_server.display; }
    const std::string& Reason() const { return m_server.reason; }

private:
    XvfbEnvironment() : m_server("640x480x24") { }
    XvfbServer m_server;
};

#define REQUIRE_XVFB()                                                                                                 \
    do {                                                                                                               \
        if (XvfbEnvironment::Get().Display().empty())                                                                  \
            GTEST_SKIP() << XvfbEnvironment::Get().Reason();                                                           \
    } while (0)
