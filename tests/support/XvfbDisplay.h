#pragma once

#include <string>
#include <sys/types.h>

namespace kelm::test
{
/** Gives the process an X display for real windows. With DISPLAY already set the
    existing server is used; otherwise a private Xvfb is started (2560 × 1440, 24 bit,
    no TCP) and DISPLAY points at it until this object goes. */
class XvfbDisplay
{
public:
    XvfbDisplay();
    ~XvfbDisplay();

    XvfbDisplay (const XvfbDisplay&) = delete;
    XvfbDisplay& operator= (const XvfbDisplay&) = delete;

    /** False when no display was given and Xvfb could not be started. */
    bool isAvailable() const noexcept { return available; }
    const std::string& getError() const noexcept { return error; }

private:
    pid_t server = -1;
    bool available = false;
    std::string error;
};

/** Installs an X error handler for the process, as a plug-in host does: a protocol error
    is written to stderr and counted instead of ending the process (Xlib's default).
    A JUCE plug-in leaves X error handling to its host. */
void installHostXErrorHandler();

/** The number of X protocol errors seen since the handler was installed. */
int getXErrorCount();

/** Points HOME (and the XDG folders that would override it) at a fresh temporary
    folder for the life of this object, so preferences never touch the real ones. */
class TemporaryHome
{
public:
    TemporaryHome();
    ~TemporaryHome();

    TemporaryHome (const TemporaryHome&) = delete;
    TemporaryHome& operator= (const TemporaryHome&) = delete;

    const std::string& path() const noexcept { return folder; }

private:
    std::string folder;
};
} // namespace kelm::test
