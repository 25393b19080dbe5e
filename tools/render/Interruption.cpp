/*
 * Hooks termination signals so that unfinished temporary files are removed before the process dies
 * of the same signal.
 */
#include "Interruption.h"

#include "core/AtomicFileWriter.h"

#include <csignal>

namespace quellora
{

namespace
{

void onTerminatingSignal(int signalNumber)
{
    AtomicFileWriter::removeUnfinishedTemporaries();
    // The default action must be back before the raise; otherwise the raised signal would enter
    // this handler again instead of ending the process.
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

} // namespace

void removeTemporariesOnSignals()
{
#if JUCE_WINDOWS
    for (const int signalNumber : {SIGINT, SIGTERM})
        std::signal(signalNumber, onTerminatingSignal);
#else
    std::signal(SIGXFSZ, SIG_IGN);
    struct sigaction action
    {
    };
    action.sa_handler = onTerminatingSignal;
    sigfillset(&action.sa_mask); // one handler at a time
    for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signalNumber, &action, nullptr);
#endif
}

} // namespace quellora
