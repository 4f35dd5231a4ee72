// Holds the precompiled test headers of a test folder (CommonHeaders.h); compiles nothing of its own.
