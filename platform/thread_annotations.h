// Clang thread-safety attributes: the lock contract of objects that several
// threads share, checked at compile time by the clang build (-Wthread-safety).
// They expand to nothing on compilers without the analysis.
#pragma once

#if defined(__clang__)
#define PRAXEL_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define PRAXEL_THREAD_ANNOTATION(x)
#endif

#define CAPABILITY(x) PRAXEL_THREAD_ANNOTATION(capability(x))
#define SCOPED_CAPABILITY PRAXEL_THREAD_ANNOTATION(scoped_lockable)
#define GUARDED_BY(x) PRAXEL_THREAD_ANNOTATION(guarded_by(x))
#define PT_GUARDED_BY(x) PRAXEL_THREAD_ANNOTATION(pt_guarded_by(x))
#define ACQUIRED_BEFORE(...) PRAXEL_THREAD_ANNOTATION(acquired_before(__VA_ARGS__))
#define ACQUIRED_AFTER(...) PRAXEL_THREAD_ANNOTATION(acquired_after(__VA_ARGS__))
#define REQUIRES(...) PRAXEL_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define ACQUIRE(...) PRAXEL_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define RELEASE(...) PRAXEL_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define TRY_ACQUIRE(...) PRAXEL_THREAD_ANNOTATION(try_acquire_capability(__VA_ARGS__))
#define EXCLUDES(...) PRAXEL_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
#define ASSERT_CAPABILITY(x) PRAXEL_THREAD_ANNOTATION(assert_capability(x))
#define RETURN_CAPABILITY(x) PRAXEL_THREAD_ANNOTATION(lock_returned(x))
#define NO_THREAD_SAFETY_ANALYSIS PRAXEL_THREAD_ANNOTATION(no_thread_safety_analysis)
