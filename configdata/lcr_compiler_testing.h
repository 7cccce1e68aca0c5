// For tests: the LCR compiler sorts the file's bytes into classes and takes
// time rows and provider checks 64 bytes at a time where the processor has
// the instructions for it, and 16 or one at a time elsewhere. Both give the
// same results; this lets a test run either.
#pragma once

// Uses the 64-byte paths from the next compile on when `on` and the processor
// has them, the portable ones otherwise. Returns whether they were in use.
bool LcrCompilerSetWide(bool on);
