// Nothing of its own: the target that compiles cmake/ProductHeaders.h once.
