// Keeps libFuzzer's -timeout close, in every target.
//
// libFuzzer checks a unit's time from a SIGALRM that setitimer sends the
// whole process every timeout/2 + 1 seconds, and counts whole seconds: a unit
// is reported only at the first alarm after it has run -timeout seconds, so
// one can run up to timeout/2 + 1 seconds longer unseen (16 s at
// -timeout=10), and a slow unit that ends before that alarm passes. And an
// alarm that a thread other than the fuzzing one takes is dropped. While a
// unit runs, a clock thread here sends SIGALRM to the fuzzing thread itself
// every second, so libFuzzer's own handler reports a unit within a second of
// its timeout, whichever thread the process's alarms go to.
//
// Every target is linked with --wrap=LLVMFuzzerTestOneInput, so that each
// unit passes through here. For the check in tools/fuzz.sh, ZUVO_FUZZ_STALL=N
// (the run's -timeout, in seconds) makes every unit, after the target's own
// work, run on past its timeout and then return, as a slow input does.
// libFuzzer's process timer is stopped first, so only the clock can report
// the unit: without the clock the unit passes and the check fails.
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <pthread.h>
#include <sys/time.h>
#include <thread>

extern "C" int __real_LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

constexpr std::chrono::seconds kClockPeriod{1};

std::atomic<bool> inUnit{false};
std::atomic<bool> clockStarted{false};
// Alarms the clock has sent since the current unit began.
std::atomic<int> unitAlarms{0};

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
    clockStarted.store(true);
    StartQuietThread([fuzzing] {
        for (;;) {
            std::this_thread::sleep_for(kClockPeriod);
            if (inUnit.load()) {
                // Counted before it is sent, so that a unit counts only
                // alarms sent after it began.
                unitAlarms.fetch_add(1);
                pthread_kill(fuzzing, SIGALRM);
            }
        }
    });
}

// The check's unit: runs until timeout seconds, one clock period and a
// margin have passed and, once the clock was started, until it has sent
// timeout + 3 alarms. Alarms come at least a period apart, so alarm
// timeout + 2 finds the unit a whole period past its timeout, however loaded
// the machine, and reports it; the next one, a period later, shows that it
// went unheard. A unit that is not reported then returns, as a slow input does.
void Stall(int timeout)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + std::chrono::seconds(timeout) + kClockPeriod +
                                  std::chrono::seconds(1);
    while (Clock::now() < end || (clockStarted.load() && unitAlarms.load() < timeout + 3)) {
    }
}

// ZUVO_FUZZ_STALL as seconds, 0 when unset or not a positive number.
int StallTimeout()
{
    const char* value = std::getenv("ZUVO_FUZZ_STALL");
    if (!value)
        return 0;
    char* end = nullptr;
    const long seconds = std::strtol(value, &end, 10);
    return end != value && *end == '\0' && seconds > 0 && seconds < 3600 ? int(seconds) : 0;
}

} // namespace

extern "C" int __wrap_LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const int stall = [] {
        const int timeout = StallTimeout();
        if (timeout > 0) {
            // libFuzzer's own alarms would report the stalled unit whenever
            // one falls after its timeout: stopped, they leave it to the clock.
            const itimerval off = {};
            setitimer(ITIMER_REAL, &off, nullptr);
        }
        StartClock();
        return timeout;
    }();
    unitAlarms.store(0);
    inUnit.store(true);
    const int result = __real_LLVMFuzzerTestOneInput(data, size);
    if (stall > 0)
        Stall(stall);
    inUnit.store(false);
    return result;
}
