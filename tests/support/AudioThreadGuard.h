#pragma once

namespace kelm::test
{
/** While one of these lives, heap allocations and lock or wait calls made on the
    creating thread are counted (the test binary interposes malloc, operator new,
    pthread mutexes, condition variables, semaphores and sleeps). Freeing a null pointer
    does nothing and is not counted. The plug-ins a test loads with dlopen call the same
    interposed functions. */
class AudioThreadGuard
{
public:
    AudioThreadGuard();
    ~AudioThreadGuard();

    int allocations() const;
    int locks() const;
};
} // namespace kelm::test
