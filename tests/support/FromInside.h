#pragma once

#include <QTimer>

#include <functional>

// Runs command() and, when inside is set, runs inside() once from the first
// event loop the command runs (a question waiting for the service, say), so a
// test changes things while the command is under way however fast or slow the
// machine is. Nothing runs inside when the command runs no loop. GUI thread.
inline void RunFromInside(const std::function<void()>& command,
                          const std::function<void()>& inside)
{
    bool running = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!running)
            return;
        poll.stop();
        inside();
    });
    if (inside)
        poll.start();
    running = true;
    command();
    running = false;
}
