// forced_inline.h - FLEXFIT_FORCED_INLINE, the attribute that makes the state-space kernels one
// function each, every loop written out, with the double-double and lane arithmetic inside them.
// (Left to GCC, a file that holds the kernels of one type alone reaches its budget for growth by
// inlining and calls some of that arithmetic: the double-double smoother ran 5 to 14 % slower.)
//
// Only optimized builds force it: there it is what makes the kernels fast, while under the
// address and undefined-behaviour sanitizers such a function costs about eight times its normal
// compile (the build defines FLEXFIT_NO_FORCED_INLINE), and an unoptimized build would gain
// nothing. Inlining changes no result: the operations and their order are the same.
#pragma once

#if defined(__OPTIMIZE__) && !defined(FLEXFIT_NO_FORCED_INLINE)
#define FLEXFIT_FORCED_INLINE __attribute__((always_inline))
#else
#define FLEXFIT_FORCED_INLINE
#endif
