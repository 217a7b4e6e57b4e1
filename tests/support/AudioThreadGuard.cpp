/*
 * Counts, per thread, the heap and blocking calls made while an AudioThreadGuard lives. It does
 * this by defining malloc and its relatives, operator new and delete, and several pthread,
 * semaphore, sleep and yield functions in the test binary. Each hook bumps a thread_local counter
 * only while its thread's flag is set, then forwards the call. Allocation hooks go straight to
 * glibc's __libc_ entry points; the others go to the next definition found with dlsym(RTLD_NEXT).
 * The guard's constructor zeroes both counters and sets the flag, and its destructor clears the
 * flag.
 */
#include "AudioThreadGuard.h"

#include <dlfcn.h>
#include <pthread.h>
#include <semaphore.h>

#include <cstdlib>
#include <ctime>
#include <new>

extern "C"
{
    // Calling these glibc entry points directly keeps the allocation hooks from reaching their own
    // interposed names again.
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);
    void __libc_free (void*);
}

namespace
{
// These are per thread, so calls on any other thread are never counted. A second guard on the same
// thread zeroes the counts, and whichever guard is destroyed first stops counting for both.
thread_local bool watching = false;
thread_local int allocationCount = 0;
thread_local int lockCount = 0;

// Frees come through here too, so a malloc and its free count as two allocations.
void noteAllocation()
{
    if (watching)
        ++allocationCount;
}

void noteLock()
{
    if (watching)
        ++lockCount;
}

template <typename Fn>
Fn next (const char* name)
{
    // RTLD_NEXT skips this binary's definition, so the returned function is the library's rather
    // than the hook, and calling it does not recurse.
    return reinterpret_cast<Fn> (dlsym (RTLD_NEXT, name));
}
} // namespace

namespace kelm::test
{
AudioThreadGuard::AudioThreadGuard()
{
    allocationCount = lockCount = 0;
    watching = true;
}

AudioThreadGuard::~AudioThreadGuard()
{
    watching = false;
}

int AudioThreadGuard::allocations() const
{
    return allocationCount;
}

int AudioThreadGuard::locks() const
{
    return lockCount;
}
} // namespace kelm::test

extern "C"
{
    void* malloc (size_t n)
    {
        noteAllocation();
        return __libc_malloc (n);
    }

    void* calloc (size_t count, size_t n)
    {
        noteAllocation();
        return __libc_calloc (count, n);
    }

    void* realloc (void* p, size_t n)
    {
        noteAllocation();
        return __libc_realloc (p, n);
    }

    void free (void* p)
    {
        if (p != nullptr) // freeing nothing is no call into the allocator
            noteAllocation();
        __libc_free (p);
    }

    int posix_memalign (void** out, size_t alignment, size_t n)
    {
        noteAllocation();
        *out = __libc_memalign (alignment, n);
        return *out != nullptr ? 0 : 12;
    }

    void* aligned_alloc (size_t alignment, size_t n)
    {
        noteAllocation();
        return __libc_memalign (alignment, n);
    }

    int pthread_mutex_lock (pthread_mutex_t* m)
    {
        noteLock();
        // The lookup is done once, on the first call, and kept in a function-local static.
        // noteLock runs before it, so that first call is counted too.
        static const auto real = next<int (*) (pthread_mutex_t*)> ("pthread_mutex_lock");
        return real (m);
    }

    int pthread_mutex_trylock (pthread_mutex_t* m)
    {
        noteLock();
        static const auto real = next<int (*) (pthread_mutex_t*)> ("pthread_mutex_trylock");
        return real (m);
    }

    int pthread_rwlock_rdlock (pthread_rwlock_t* l)
    {
        noteLock();
        static const auto real = next<int (*) (pthread_rwlock_t*)> ("pthread_rwlock_rdlock");
        return real (l);
    }

    int pthread_rwlock_wrlock (pthread_rwlock_t* l)
    {
        noteLock();
        static const auto real = next<int (*) (pthread_rwlock_t*)> ("pthread_rwlock_wrlock");
        return real (l);
    }

    int pthread_cond_wait (pthread_cond_t* c, pthread_mutex_t* m)
    {
        noteLock();
        static const auto real = next<int (*) (pthread_cond_t*, pthread_mutex_t*)> ("pthread_cond_wait");
        return real (c, m);
    }

    int sem_wait (sem_t* s)
    {
        noteLock();
        static const auto real = next<int (*) (sem_t*)> ("sem_wait");
        return real (s);
    }

    int nanosleep (const timespec* req, timespec* rem)
    {
        // Sleeps and yields are counted by locks() alongside the lock and wait calls.
        noteLock();
        static const auto real = next<int (*) (const timespec*, timespec*)> ("nanosleep");
        return real (req, rem);
    }

    int sched_yield()
    {
        noteLock();
        static const auto real = next<int (*)()> ("sched_yield");
        return real();
    }
}

// operator new and delete end in malloc and free above, but count them here too in
// case the C++ runtime was built to bypass the interposed symbols.
void* operator new (size_t n)
{
    noteAllocation();
    // A zero-byte request is rounded up to one so new still returns a distinct non-null pointer.
    // Using __libc_malloc instead of malloc counts each new once, not twice.
    if (void* p = __libc_malloc (n == 0 ? 1 : n))
        return p;
    throw std::bad_alloc();
}

void* operator new[] (size_t n)
{
    return operator new (n);
}

void operator delete (void* p) noexcept
{
    if (p != nullptr)
        noteAllocation();
    __libc_free (p);
}

void operator delete[] (void* p) noexcept
{
    operator delete (p);
}

void operator delete (void* p, size_t) noexcept
{
    operator delete (p);
}

void operator delete[] (void* p, size_t) noexcept
{
    operator delete (p);
}
