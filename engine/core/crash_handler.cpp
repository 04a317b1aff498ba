#include "engine/core/crash_handler.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <backward.hpp>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>

namespace vt {
namespace {

char gLogFile[4096];
constexpr int kSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

void WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

// Best effort by nature: the process is already broken, so the report is built with ordinary
// calls and the signal is raised again afterwards with its default action.
void OnFatalSignal(int signal, siginfo_t* info, void* context) {
  backward::StackTrace trace;
#if defined(__x86_64__)
  auto* uc = static_cast<ucontext_t*>(context);
  trace.load_from(reinterpret_cast<void*>(uc->uc_mcontext.gregs[REG_RIP]), 64, context, info->si_addr);
#else
  (void)context;
  trace.load_here(64);
#endif
  std::ostringstream text;
  text << "vantorra: fatal signal " << signal << " (" << strsignal(signal) << ")";
  if (signal == SIGSEGV || signal == SIGBUS) text << " at address " << info->si_addr;
  text << "\n";
  backward::Printer printer;
  printer.address = true;
  printer.object = true;
  printer.print(trace, text);
  const std::string report = text.str();
  WriteAll(STDERR_FILENO, report);
  if (gLogFile[0]) {
    const int fd = open(gLogFile, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0) {
      WriteAll(fd, report);
      close(fd);
    }
  }
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(signal, &dfl, nullptr);
  raise(signal);
}

}  // namespace

void CrashHandler::Install(const std::filesystem::path& logFile) {
  std::snprintf(gLogFile, sizeof gLogFile, "%s", logFile.c_str());
  // A stack overflow leaves no stack to report on; the handler runs on a stack of its own.
  static char altStack[1 << 16];
  stack_t ss{};
  ss.ss_sp = altStack;
  ss.ss_size = sizeof altStack;
  sigaltstack(&ss, nullptr);
  struct sigaction sa {};
  sa.sa_sigaction = &OnFatalSignal;
  sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
  sigemptyset(&sa.sa_mask);
  for (int s : kSignals) sigaction(s, &sa, nullptr);
}

}  // namespace vt
