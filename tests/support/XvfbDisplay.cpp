#include "XvfbDisplay.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <X11/Xlib.h>
#include <atomic>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kelm::test
{
namespace
{
constexpr int serverStartTimeoutMs = 20000;
constexpr const char* screenGeometry = "2560x1440x24";
constexpr int firstDisplayNumber = 100;
constexpr int displayNumberSpread = 800;
constexpr int displayAttempts = 20;

/** Reads the display number Xvfb writes to `fd` once it accepts connections. */
bool readDisplayNumber (int fd, std::string& number)
{
    char buffer[32];
    size_t used = 0;

    while (used < sizeof (buffer) - 1)
    {
        pollfd waitFor{ fd, POLLIN, 0 };
        if (poll (&waitFor, 1, serverStartTimeoutMs) <= 0)
            return false;

        const auto got = read (fd, buffer + used, sizeof (buffer) - 1 - used);
        if (got <= 0)
            return false;

        used += static_cast<size_t> (got);
        if (std::memchr (buffer, '\n', used) != nullptr)
            break;
    }

    buffer[used] = '\0';
    number.assign (buffer, std::strcspn (buffer, "\n"));
    return ! number.empty();
}
std::atomic<int> xErrors{ 0 };

int logXError (Display* display, XErrorEvent* event)
{
    // Without a window manager (a bare Xvfb) the window-manager atoms JUCE looks up do
    // not exist, so its property requests name atom None; that is expected here.
    if (event->error_code == BadAtom && event->resourceid == None)
        return 0;

    char text[128] = {};
    XGetErrorText (display, event->error_code, text, sizeof (text));
    std::fprintf (stderr, "X error: %s (request %d.%d, resource 0x%lx)\n", text, event->request_code,
                  event->minor_code, event->resourceid);
    ++xErrors;
    return 0;
}
/** Starts Xvfb on display `displayNumber`; returns its process id once it accepts
    connections, or -1 when it did not start (the number may be in use). */
pid_t startServer (int displayNumber, std::string& number)
{
    int pipeFds[2];
    if (pipe (pipeFds) != 0)
        return -1;

    const auto pid = fork();
    if (pid == 0)
    {
        // The server goes with the test program, even when that is killed or crashes.
        prctl (PR_SET_PDEATHSIG, SIGTERM);
        close (pipeFds[0]);
        const auto displayText = ":" + std::to_string (displayNumber);
        const auto fdText = std::to_string (pipeFds[1]);
        const int devNull = open ("/dev/null", O_WRONLY);
        if (devNull >= 0)
        {
            dup2 (devNull, STDOUT_FILENO);
            dup2 (devNull, STDERR_FILENO);
        }
        execlp ("Xvfb", "Xvfb", displayText.c_str(), "-displayfd", fdText.c_str(), "-screen", "0",
                screenGeometry, "-nolisten", "tcp", static_cast<char*> (nullptr));
        _exit (127);
    }

    close (pipeFds[1]);

    if (pid < 0)
    {
        close (pipeFds[0]);
        return -1;
    }

    const bool started = readDisplayNumber (pipeFds[0], number);
    close (pipeFds[0]);

    if (! started)
    {
        kill (pid, SIGTERM);
        waitpid (pid, nullptr, 0);
        return -1;
    }

    return pid;
}
} // namespace

void installHostXErrorHandler()
{
    XSetErrorHandler (logXError);
}

int getXErrorCount()
{
    return xErrors.load();
}

XvfbDisplay::XvfbDisplay()
{
    if (const auto* display = std::getenv ("DISPLAY"); display != nullptr && *display != '\0')
    {
        available = true;
        return;
    }

    // Away from :0 and the low numbers a desktop or another X server may hold; a
    // number already in use makes Xvfb exit at once, and the next one is tried.
    const auto first = firstDisplayNumber + static_cast<int> (getpid() % displayNumberSpread);
    std::string number;

    for (int attempt = 0; attempt < displayAttempts && server <= 0; ++attempt)
        server = startServer (first + attempt, number);

    if (server <= 0)
    {
        error = "Xvfb did not start (is the xvfb package installed?)";
        server = -1;
        return;
    }

    setenv ("DISPLAY", (":" + number).c_str(), 1);
    available = true;
}

XvfbDisplay::~XvfbDisplay()
{
    if (server > 0)
    {
        kill (server, SIGTERM);
        waitpid (server, nullptr, 0);
        unsetenv ("DISPLAY");
    }
}

TemporaryHome::TemporaryHome()
{
    char pattern[] = "/tmp/kelm-test-home-XXXXXX";

    if (mkdtemp (pattern) == nullptr)
    {
        std::perror ("cannot create a temporary home folder");
        std::abort();
    }

    folder = pattern;
    setenv ("HOME", folder.c_str(), 1);

    for (const auto* variable : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_DOCUMENTS_DIR" })
        unsetenv (variable);
}

TemporaryHome::~TemporaryHome()
{
    std::error_code ignored;
    std::filesystem::remove_all (folder, ignored);
}
} // namespace kelm::test
