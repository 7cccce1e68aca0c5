// For tests: the LCR compiler takes lines, time rows and provider checks 64
// bytes at a time where the processor has the instructions for it, and one by
// one elsewhere. Both give the same results; this lets a test run either.
#pragma once

// Uses the 64-byte paths from the next compile on when `on` and the processor
// has them, the portable ones otherwise. Returns whether they were in use.
bool LcrCompilerSetWide(bool on);
