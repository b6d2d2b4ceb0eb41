// Keeps libFuzzer's -timeout close, in every target.
//
// libFuzzer checks a unit's time from a SIGALRM that setitimer sends the
// whole process every timeout/2 + 1 seconds, and counts whole seconds: a unit
// is reported only at the first alarm after it has run -timeout seconds, so
// one can run half as long again unseen (38 s at -timeout=25). And an alarm
// that a thread other than the fuzzing one takes is dropped. While a unit
// runs, a clock thread here sends SIGALRM to the fuzzing thread itself every
// second, so libFuzzer's own handler reports a unit within a second of its
// timeout, whichever thread the process's alarms go to.
//
// Every target is linked with --wrap=LLVMFuzzerTestOneInput, so that each
// unit passes through here. For the check in tools/fuzz.sh, ZUVO_FUZZ_STALL=1
// makes every unit, after the target's own work, spin until libFuzzer ends it,
// with two other threads spinning too.
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <pthread.h>
#include <thread>

extern "C" int __real_LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

std::atomic<bool> inUnit{false};

// True when libFuzzer handles SIGALRM: it does so only with a -timeout.
bool AlarmHandled()
{
    struct sigaction action = {};
    if (sigaction(SIGALRM, nullptr, &action) != 0)
        return false;
    return (action.sa_flags & SA_SIGINFO)
               ? action.sa_sigaction != nullptr
               : action.sa_handler != SIG_DFL && action.sa_handler != SIG_IGN;
}

// Starts a thread with every signal blocked, so that it never takes one meant
// for the process.
template <typename F> void StartQuietThread(F run)
{
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &old);
    std::thread(run).detach();
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

// Called on the fuzzing thread by its first unit, once libFuzzer has set its
// handlers up.
void StartClock()
{
    if (!AlarmHandled())
        return;
    const pthread_t fuzzing = pthread_self();
    StartQuietThread([fuzzing] {
        for (;;) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            if (inUnit.load())
                pthread_kill(fuzzing, SIGALRM);
        }
    });
}

[[noreturn]] void Stall()
{
    std::atomic<bool> never{false};
    for (int i = 0; i < 2; ++i) {
        std::thread([&never] {
            while (!never.load()) {
            }
        }).detach();
    }
    while (!never.load()) {
    }
    std::abort();
}

} // namespace

extern "C" int __wrap_LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool stall = [] {
        StartClock();
        const char* value = std::getenv("ZUVO_FUZZ_STALL");
        return value && value[0] == '1';
    }();
    inUnit.store(true);
    const int result = __real_LLVMFuzzerTestOneInput(data, size);
    if (stall)
        Stall();
    inUnit.store(false);
    return result;
}
